// lumora-cli scale: min-max scaling, its parameters saved or restored.  The
// rows come out as they went in: every row, its label and its place, in the
// format it was read in (CSV in, CSV out; sparse in, sparse out).
#include <charconv>
#include <cmath>

#include "cli/command_parser.h"
#include "cli/row_input.h"
#include "cli/scale_command.h"
#include "data/line_source.h"
#include "data/min_max_scaling.h"
#include "data/row_vectors.h"

namespace lumora::cli {
namespace {

// `error` serves both ways: openForReading and readScalingFile leave their reason in it, and the
// file's name is then put in front, so that runScale can print it as it stands.
std::optional<ScalingParameters> readParameters(const std::filesystem::path& path, std::string& error) {
    const std::string name = isStandardStream(path) ? std::string("standard input") : pathText(path);
    FileHandle owned;
    std::FILE* file = stdin;
    if (!isStandardStream(path)) {
        owned = openForReading(path, error);
        if (!owned) {
            error = "Could not open " + name + ": " + error;
            return std::nullopt;
        }
        file = owned.get();
    }
    auto parameters = readScalingFile(file, error);
    if (!parameters) error = name + ": " + error;
    return parameters;
}

// A CSV field as read back: quoted when it holds a separator, a quote or a
// line end.
std::string csvField(const std::string& text) {
    // A semicolon or tab forces quotes too, although joined puts commas between CSV fields. A
    // quote inside the text is doubled: a"b becomes "a""b".
    if (text.find_first_of(",;\t\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Where a dense row's label goes among its fields, as --label-column read it.
std::size_t labelIndex(const InputChoice& choice, std::size_t fields) {
    // `fields` counts the label itself, so it must be at least 1. labelColumn is 1-based: column 3
    // of 5 gives index 2, while column 9 of 5 is held to index 4. With neither choice made the
    // label goes last.
    if (choice.labelFirst) return 0;
    if (choice.labelColumn) return std::min(static_cast<std::size_t>(*choice.labelColumn - 1), fields - 1);
    return fields - 1;
}

// The fields of one dense row: its values with its label back in its column.
std::vector<std::string> denseFields(std::span<const float> values, const std::optional<std::string>& label,
                                     const InputChoice& choice) {
    std::vector<std::string> fields;
    for (const float v : values) fields.push_back(exactComponentText(v, DecimalSymbol::Point));
    // The size plus one counts the label that is not yet inserted: with three values and label
    // column 2 the index is min(1, 3) = 1, giving value, label, value, value. A row without a
    // label stays one field shorter.
    if (label) fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(labelIndex(choice, fields.size() + 1)), *label);
    return fields;
}

std::string joined(const std::vector<std::string>& fields, char separator, bool quote) {
    std::string line;
    for (std::size_t k = 0; k < fields.size(); ++k) {
        if (k) line += separator;
        line += quote ? csvField(fields[k]) : fields[k];
    }
    return line + "\n";
}

// "label index:value ..." with the zeros left out, as sparse files keep them.
std::string sparseLine(std::span<const float> values, const std::optional<std::string>& label) {
    std::string line = label.value_or("");
    for (std::size_t k = 0; k < values.size(); ++k) {
        // The test is on scaled values: an input zero that scaling moved off zero is written, and
        // a value scaled to zero is dropped. Indices start at 1, so the values 0, 0.5, 0, 1 yield
        // entries 2 and 4.
        if (values[k] == 0.0f) continue;
        if (!line.empty()) line += ' ';
        line += std::to_string(k + 1) + ":" + exactComponentText(values[k], DecimalSymbol::Point);
    }
    return line + "\n";
}

// The scaled rows in the format of their file.
std::string scaledText(const InputRows& input, const std::vector<float>& values, const InputChoice& choice,
                       Symbols symbols) {
    const auto n = static_cast<std::size_t>(input.dimension);
    const auto row = [&](std::size_t i) { return std::span(values).subspan(i * n, n); };
    // No table format means a vpo file: its labels become 1 for the text "1" and 0 for other text,
    // and a missing label stays missing.
    if (!input.format) {
        RowVectors rows;
        rows.dimension = input.dimension;
        rows.values = values;
        for (const auto& label : input.labels)
            rows.outputs.push_back(label ? std::optional<std::int8_t>(*label == "1") : std::nullopt);
        return vpoFileText(rows, symbols.decimal);
    }
    std::string text;
    const bool csv = *input.format == TableFormat::Csv;
    if (!input.header.empty()) text += joined(input.header, csv ? ',' : ' ', csv);
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (*input.format == TableFormat::Libsvm) text += sparseLine(row(i), input.labels[i]);
        else text += joined(denseFields(row(i), input.labels[i], choice), csv ? ',' : ' ', csv);
    }
    return text;
}

// LOW:HIGH, two finite numbers with "." and LOW below HIGH.
std::optional<std::pair<float, float>> parseRange(const std::string& value) {
    // The search starts at 1 so that LOW has at least one character: ":5" finds no colon. "-1:1"
    // splits at index 2, and "0:1:2" fails because HIGH, "1:2", is not consumed to its end.
    const auto colon = value.find(':', 1);
    if (colon == std::string::npos) return std::nullopt;
    const auto number = [](std::string_view text) -> std::optional<float> {
        float v = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
        // from_chars ignores the locale, takes no leading blank or plus sign and may stop early,
        // hence the comparison with the end. It also reads "inf" and "nan", which isfinite turns
        // away.
        if (text.empty() || error != std::errc{} || end != text.data() + text.size() || !std::isfinite(v))
            return std::nullopt;
        return v;
    };
    const auto low = number(std::string_view(value).substr(0, colon));
    const auto high = number(std::string_view(value).substr(colon + 1));
    if (!low || !high || !(*low < *high)) return std::nullopt;
    return std::pair{*low, *high};
}

}  // namespace

// Checks, reads and scales before the first writeOutput, so that a usage error, an unreadable file
// or a value out of range ends the run with no file written.
int runScale(const ScaleOptions& options, const CommandRun& run) {
    std::vector<std::filesystem::path> inputs{options.input};
    std::vector<std::filesystem::path> outputs{options.output};
    if (options.restore) inputs.push_back(*options.restore);
    if (options.save) outputs.push_back(*options.save);
    if (const auto problem = standardInputProblem(inputs); !problem.empty()) return run.usageError(problem);
    if (const auto problem = sameFileProblem(inputs, outputs); !problem.empty()) return run.usageError(problem);

    std::optional<ScalingParameters> parameters;
    // Fitting leaves the dimension open. Restored parameters hold one minimum per component, so
    // their count takes its place in the request below.
    InputRequest request{LabelNeed::Required, std::nullopt, BadRowPolicy::Fail};
    if (options.restore) {
        std::string error;
        parameters = readParameters(*options.restore, error);
        if (!parameters) return failure(run.err, error);
        // New rows may come without their labels.
        request = {LabelNeed::Optional, static_cast<int>(parameters->minimum.size()), BadRowPolicy::Fail};
    }
    // Every row is kept, with its label as it is: no --positive is needed.
    const InputRows input = readInputRows(options.input, options.choice, run.symbols, request);
    if (!input.usage.empty()) return run.usageError(input.usage);
    if (!input.failure.empty()) return failure(run.err, input.failure);
    printNotes(input, run);
    if (input.vpo && input.dimension < 2)
        return failure(run.err, "Rows of " + pathText(options.input) + " hold " + std::to_string(input.dimension) +
                                    " components; a vpo file needs at least 2.");
    RowVectors rows;
    rows.dimension = input.dimension;
    rows.values = input.values;
    // Scaling gets no labels: they stay in input.labels, where scaledText picks them up by row
    // number, so the rows must keep their order and count from here on.
    rows.outputs.assign(input.size(), std::nullopt);
    // low and high enter only through this fit; restored parameters are used as they were read.
    if (!parameters) parameters = fitScaling(rows, options.low, options.high);
    // Scales rows.values in place; an index comes back only when a row's value overflowed, and
    // input.lines turns it into the line number in the file.
    if (const auto beyond = applyScaling(rows, *parameters))
        return failure(run.err, pathText(options.input) + ", line " + std::to_string(input.lines[*beyond]) +
                                    ": a scaled value lies beyond the range of single precision; the parameters of " +
                                    pathText(options.restore.value_or("the file")) + " do not fit these rows");

    // The parameters go out before the rows: if saving them fails no rows are written, and if the
    // rows fail afterwards the message says that the parameters were saved.
    if (options.save) {
        const auto saved = writeOutput(*options.save, scalingFileText(*parameters), run.out);
        if (!saved) return failure(run.err, saveFailure(*options.save, saved));
    }
    const auto written = writeOutput(options.output, scaledText(input, rows.values, options.choice, run.symbols), run.out);
    if (!written) {
        std::string message = saveFailure(options.output, written);
        if (options.save) message += "\nThe parameters were saved to " + pathText(*options.save) + ".";
        return failure(run.err, message);
    }
    return kSuccess;
}

void setup_scale(CommandParser& parser) {
    auto declared = parser.add<ScaleOptions>("scale", "min-max scaling of each component", runScale);
    auto& o = declared.options;
    auto& problems = declared.problems;
    auto* c = &declared.command;
    addPositional(*c, "INPUT", o.input, "the rows to scale (vpo, CSV, libsvm or table), kept with their labels");
    valued(*c, problems, "-o", "the file to write, in the format of INPUT (default: standard output)",
           pathInto(o.output));
    addInputChoice(*c, problems, o.choice);
    valued(*c, problems, "--range", "LOW:HIGH, the range of each component (default 0:1; -1:1, 0:100, ...)",
           [&o](const std::string& value) -> std::optional<std::string> {
               // low and high are set together, and only from a range that parsed; returning
               // nullopt reports no problem.
               const auto range = parseRange(value);
               if (!range) return badValue("--range", value, "LOW:HIGH, two numbers with LOW less than HIGH");
               std::tie(o.low, o.high) = *range;
               return std::nullopt;
           });
    auto* save = valued(*c, problems, "--save", "write the scaling parameters to this file", optionalPathInto(o.save));
    auto* restore = valued(*c, problems, "--restore", "scale with the parameters of this file instead",
                           optionalPathInto(o.restore));
    // Restored parameters are not fitted again, so saving them would only write the same
    // parameters once more.
    save->excludes(restore);
}

}  // namespace lumora::cli
