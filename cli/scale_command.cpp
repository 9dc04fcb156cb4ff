// lumora-cli scale: min-max scaling, its parameters saved or restored.
#include "cli/scale_command.h"
#include "cli/command_parser.h"
#include "data/line_source.h"
#include "data/min_max_scaling.h"
#include "cli/row_input.h"

namespace lumora::cli {
namespace {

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

}  // namespace

int runScale(const ScaleOptions& options, const CommandRun& run) {
    std::vector<std::filesystem::path> inputs{options.input};
    std::vector<std::filesystem::path> outputs{options.output};
    if (options.restore) inputs.push_back(*options.restore);
    if (options.save) outputs.push_back(*options.save);
    if (const auto problem = standardInputProblem(inputs); !problem.empty()) return run.usageError(problem);
    if (const auto problem = sameFileProblem(inputs, outputs); !problem.empty()) return run.usageError(problem);

    std::optional<ScalingParameters> parameters;
    RowInput input;
    if (options.restore) {
        std::string error;
        parameters = readParameters(*options.restore, error);
        if (!parameters) return failure(run.err, error);
        input = readRowsOfDimension(options.input, options.choice, run.symbols,
                                    static_cast<int>(parameters->minimum.size()));
    } else {
        input = readLabelledRows(options.input, options.choice, run.symbols);
    }
    if (!input.usage.empty()) return run.usageError(input.usage);
    if (!input.failure.empty()) return failure(run.err, input.failure);
    printNotes(input, run);
    RowVectors rows = input.rows;
    if (rows.dimension < 2)
        return failure(run.err, "Rows of " + pathText(options.input) + " hold " + std::to_string(rows.dimension) +
                                    " components; a vpo file needs at least 2.");
    if (!parameters) {
        const bool symmetric = options.range == ScaleRange::MinusOneToOne;
        parameters = fitScaling(rows, symmetric ? -1.0f : 0.0f, 1.0f);
    }
    if (const auto beyond = applyScaling(rows, *parameters))
        return failure(run.err, pathText(options.input) + ", line " + std::to_string(input.lines[*beyond]) +
                                    ": a scaled value lies beyond the range of single precision; the parameters of " +
                                    pathText(options.restore.value_or("the file")) + " do not fit these rows");

    if (options.save) {
        const auto saved = writeOutput(*options.save, scalingFileText(*parameters), run.out);
        if (!saved) return failure(run.err, saveFailure(*options.save, saved));
    }
    const auto written = writeOutput(options.output, vpoFileText(rows, run.symbols.decimal), run.out);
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
    addPositional(*c, "INPUT", o.input, "the rows to scale (vpo, CSV, libsvm or table)");
    valued(*c, problems, "-o", "the vpo file to write (default: standard output)", pathInto(o.output));
    addInputChoice(*c, problems, o.choice);
    valued(*c, problems, "--range", "0:1 (default) or -1:1", [&o](const std::string& value) -> std::optional<std::string> {
        if (value == "0:1") o.range = ScaleRange::ZeroToOne;
        else if (value == "-1:1") o.range = ScaleRange::MinusOneToOne;
        else return badValue("--range", value, "0:1 or -1:1");
        return std::nullopt;
    });
    auto* save = valued(*c, problems, "--save", "write the scaling parameters to this file", optionalPathInto(o.save));
    auto* restore = valued(*c, problems, "--restore", "scale with the parameters of this file instead",
                           optionalPathInto(o.restore));
    save->excludes(restore);
}

}  // namespace lumora::cli
