// lumora-cli predict: a network's output for each row, in input order.
#include <algorithm>

#include "cli/predict_command.h"
#include "cli/command_parser.h"
#include "cli/json_output.h"
#include "cli/model_commands.h"
#include "evaluation/network_evaluation.h"
#include "cli/network_kind_choice.h"
#include "common/number_text.h"
#include "cli/row_input.h"

namespace lumora::cli {

// The checks run from the command line to the network and then to the rows, so a wrong option is
// reported before any row is read. For a network, writeOutput is called once, after the last row
// has been evaluated, so a refusal on the way writes no partial result.
int runPredict(const PredictOptions& options, const CommandRun& run) {
    if (const auto problem = standardInputProblem({options.network, options.input}); !problem.empty())
        return run.usageError(problem);
    // A model file takes its own path from here. The refusal of --proba and the choice between the
    // two network kinds below therefore concern network files alone.
    if (namesModelFile(options.network)) return runPredictWithModel(options, run);
    if (options.proba) return run.usageError("--proba needs a model file: an hvs or sgm network knows no classes");
    const auto decision = decideKind(options.kind, options.network);
    if (!decision.error.empty()) return run.usageError(decision.error);
    if (const auto problem = sameFileProblem({options.network, options.input}, {options.output}); !problem.empty())
        return run.usageError(problem);
    const auto weights = readNetworkInput(options.network, run.symbols);
    if (!weights.loaded()) return failure(run.err, networkLoadFailure(options.network, weights));
    // A reference into `weights`, which must stay alive until the loop below has ended.
    const NetworkWeights& network = *weights.network;
    // Labels are not needed: rows with or without a label column are taken
    // as they come, and every row gets its output in its place.
    const InputRequest request{LabelNeed::Optional, weights.inputDimension,
                               options.emptyForMissing ? BadRowPolicy::KeepAsEmpty : BadRowPolicy::Fail};
    const InputRows input = readInputRows(options.input, options.choice, run.symbols, request);
    if (!input.usage.empty()) return run.usageError(input.usage);
    if (!input.failure.empty()) return failure(run.err, input.failure);
    printNotes(input, run);
    if (!canEvaluate(network, weights.inputDimension))
        return failure(run.err, networkNotEvaluable(options.network));

    // `outputs`, `lines` and `text` grow together, one entry per row. Both forms are built, and
    // --json decides at the end which one is written.
    Json outputs = Json::array();
    Json lines = Json::array();
    std::string text;
    for (std::size_t i = 0; i < input.size(); ++i) {
        // Pushed before the test for a usable row, so that `lines` and `outputs` keep the same
        // length and entry i of both means the same row.
        lines.push_back(input.lines[i]);
        // A row kept as empty holds zeros as its values. Evaluating it would give an output that
        // looks real, so it gets null and an empty line instead.
        if (!input.usable[i]) {
            outputs.push_back(nullptr);
            text += "\n";
            continue;
        }
        if (decision.kind == NetworkKind::PNN) {
            const int output = pnnOutput(network, input.row(i));
            outputs.push_back(output);
            text += output ? "1\n" : "0\n";
        } else {
            // As the evaluation shows it: a sigmoid is never 0, so at least 0.0001.
            const int tenThousandths = std::max<int>(snnOutputTenThousandths(network, input.row(i)), 1);
            // For example, 7312 becomes 0.7312, and a result of 0 was raised to 1 above and
            // becomes 0.0001.
            const double output = tenThousandths / 10000.0;
            outputs.push_back(fixedJson(output, 4));
            // Read by scripts, as --proba's probabilities are: '.' in every locale.
            text += formatFixed(output, 4, DecimalSymbol::Point) + "\n";
        }
    }
    // With --empty-for-missing and an unusable second row of three, a PNN may give the text "1",
    // an empty line and "0", or in JSON the outputs [1, null, 0].
    const std::string content = options.json ? jsonLine(Json{{"outputs", outputs}, {"lines", lines}}) : text;
    const auto written = writeOutput(options.output, content, run.out);
    if (!written) return failure(run.err, saveFailure(options.output, written));
    return kSuccess;
}

// The options are tied to the fields of the PredictOptions registered together with runPredict, so
// a new option needs a field there and its use in runPredict.
void setup_predict(CommandParser& parser) {
    auto declared = parser.add<PredictOptions>("predict", "the output or label of a network or a model for each row of a file", runPredict);
    auto& o = declared.options;
    auto& problems = declared.problems;
    auto* c = &declared.command;
    addPositional(*c, "NET", o.network, "the network, an hvs or sgm file, or a model file (labels printed)");
    addPositional(*c, "INPUT", o.input, "rows of the network's input dimension (vpo, CSV, libsvm or table)");
    c->add_flag("--proba", o.proba, "with a model file: each class's probability after the label");
    addKindFlags(*c, o.kind);
    valued(*c, problems, "-o", "where the outputs go (default: standard output)", pathInto(o.output));
    addInputChoice(*c, problems, o.choice);
    c->add_flag("--json", o.json, "print {\"outputs\": [...], \"lines\": [...]} instead");
    c->add_flag("--empty-for-missing", o.emptyForMissing,
                "a row that cannot be predicted (a missing value, another width) gets an empty output (null "
                "in JSON) in its place, so that the outputs still line up with the rows (default: such a row "
                "is an error)");
}

}  // namespace lumora::cli
