// lumora-cli convert: CSV, sparse and table files to vpo files.
#include "cli/convert_command.h"
#include "cli/command_parser.h"
#include "cli/row_input.h"
#include "data/vpo_reader.h"

namespace lumora::cli {

// Each refusal returns before writeOutput is called, so an input that cannot become a vpo file
// leaves an existing output as it was.
int runConvert(const ConvertOptions& options, const CommandRun& run) {
    if (const auto problem = sameFileProblem({options.input}, {options.output}); !problem.empty())
        return run.usageError(problem);
    const RowInput input = readLabelledRows(options.input, options.choice, run.symbols);
    if (!input.usage.empty()) return run.usageError(input.usage);
    if (!input.failure.empty()) return failure(run.err, input.failure);
    printNotes(input, run);

    const auto& rows = input.rows;
    if (rows.dimension < 2)
        return failure(run.err, "Rows of " + pathText(options.input) + " hold " + std::to_string(rows.dimension) +
                                    " components; a vpo file needs at least 2.");
    const auto ones = std::count(rows.outputs.begin(), rows.outputs.end(), std::optional<std::int8_t>(1));
    // With 40 rows, a count of 0 or of 40 is refused, as one kind of vector is then missing.
    if (ones == 0 || ones == static_cast<std::ptrdiff_t>(rows.size()))
        return failure(run.err, "A vpo file needs 1-vecs and 0-vecs; " + pathText(options.input) + " gives only " +
                                    (ones == 0 ? "0-vecs." : "1-vecs."));
    // This is only a note: the rows past kMaxDataRows are still written below.
    if (rows.size() > static_cast<std::size_t>(kMaxDataRows))
        run.note("the window reads only the first " + std::to_string(kMaxDataRows) + " of these " +
                 std::to_string(rows.size()) + " rows (lumora-cli reads them all)");
    const auto written = writeOutput(options.output, vpoFileText(rows, run.symbols.decimal), run.out);
    if (!written) return failure(run.err, saveFailure(options.output, written));
    // With - the rows themselves went to run.out, and there is no file name to report.
    if (!isStandardStream(options.output))
        run.note("wrote " + std::to_string(rows.size()) + " rows of " + std::to_string(rows.dimension) +
                 " components to " + pathText(options.output));
    return kSuccess;
}

void setup_convert(CommandParser& parser) {
    // The parser's closure shares ownership of the options, so the references taken here stay
    // valid when the line is parsed, after this function has returned.
    auto declared = parser.add<ConvertOptions>("convert", "turn a CSV, libsvm or whitespace table file into a vpo file", runConvert);
    auto& o = declared.options;
    auto& problems = declared.problems;
    auto* c = &declared.command;
    addPositional(*c, "INPUT", o.input, "the file to read, - for standard input");
    // No value is required, since ConvertOptions starts output at -.
    valued(*c, problems, "-o", "the vpo file to write (default: standard output)", pathInto(o.output));
    addInputChoice(*c, problems, o.choice);
}

}  // namespace lumora::cli
