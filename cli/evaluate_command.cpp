// lumora-cli evaluate: the window's Evaluate PNN / SNN and Save eva file.
#include <iomanip>
#include <string>
#include <vector>

#include "evaluation/classification_metrics.h"
#include "cli/evaluate_command.h"
#include "cli/command_parser.h"
#include "evaluation/eva_file.h"
#include "evaluation/evaluation_in_parts.h"
#include "evaluation/evaluation_run.h"
#include "cli/row_input.h"
#include "cli/json_output.h"
#include "cli/model_commands.h"
#include "weights/network_file_name.h"
#include "cli/network_kind_choice.h"
#include "evaluation/roc.h"
#include "data/vector_grid.h"

namespace lumora::cli {
namespace {

// One row of the text report. The figures are already formatted text from the evaluation, so the
// printer only aligns them.
struct CounterLine {
    std::string caption;
    std::string count;
    std::string percentage;
};

// Builds the six rows in reading order: right for 1-vecs, right for 0-vecs, both together, then
// the same three for the wrong answers. A PNN has fixed captions; an SNN takes its captions from
// the run's cutoff labels, the success and failure captions of one cutoff going to the same class
// of vectors.
std::vector<CounterLine> counterLines(const PartedEvaluation& run) {
    const auto& l = run.labels;
    const bool pnn = run.kind == NetworkKind::PNN;
    return {
        {pnn ? std::string(kPnnCaption1a1) : run.cutoff1Labels.successCaption, l.label1a1, l.porc1a1},
        {pnn ? std::string(kPnnCaption0a0) : run.cutoff0Labels.successCaption, l.label0a0, l.porc0a0},
        {"succeed", l.num1a1o0a0, l.porc0a0o1a1},
        {pnn ? std::string(kPnnCaption1a0) : run.cutoff1Labels.failureCaption, l.label1a0, l.porc1a0},
        {pnn ? std::string(kPnnCaption0a1) : run.cutoff0Labels.failureCaption, l.label0a1, l.porc0a1},
        {"fail", l.num1a0o0a1, l.porc1a0o0a1},
    };
}

void printEvaluationText(std::ostream& out, const EvaluateOptions& options, const PartedEvaluation& run) {
    const auto& t = run.totals;
    out << "Evaluated " << networkKindText(run.kind) << " " << pathText(options.network) << " on "
        << pathText(options.test) << ": " << t.ones + t.zeros << " vectors, " << t.ones << " 1-vecs, " << t.zeros
        << " 0-vecs\n";
    // The widths make a row of 2 + 18 + 13 + 9 = 42 columns. setw is a minimum that holds for one
    // field only, so it is repeated for each, and a longer caption pushes the figures right
    // instead of being cut.
    for (const auto& line : counterLines(run)) {
        out << "  " << std::left << std::setw(18) << line.caption << std::right << std::setw(13) << line.count
            << std::setw(9) << line.percentage << "\n";
    }
    if (options.eva) out << "Saved evaluation table to " << pathText(*options.eva) << "\n";
}

// The area under the ROC curve of an SNN run's outputs.
double snnRocArea(const PartedEvaluation& run, const RowVectors& rows) {
    std::vector<double> ones;
    std::vector<double> zeros;
    // Output i belongs to row i, so the rows must be the very ones that were evaluated, in the
    // same order. A row labelled 1 goes to the ones and any other label to the zeros.
    for (std::size_t i = 0; i < rows.size(); ++i)
        (rows.outputs[i] == std::int8_t{1} ? ones : zeros).push_back(run.actualOutputs[i]);
    return rocArea(ones, zeros);
}

void printEvaluationJson(std::ostream& out, const EvaluateOptions& options, const PartedEvaluation& run,
                         const RowVectors& rows, bool notRead) {
    const auto& c = run.totals;
    const auto count = [](std::int64_t n) { return static_cast<int>(n); };
    // The order is 1a1, 1a0, 0a1, 0a0, the same as the matrix under "confusion". With 8, 2, 1 and
    // 9 the matrix reads [[8,2],[1,9]] and the accuracy is 17 of 20, 0.85. The flat fields below
    // put n0a0 before n0a1, so the two orders must not be mixed up.
    const Confusion confusion{count(c.n1a1), count(c.n1a0), count(c.n0a1), count(c.n0a0)};
    const auto scores = scoresOf(confusion);
    Json json{{"kind", networkKindText(run.kind)},
              {"network", pathText(options.network)},
              {"test", pathText(options.test)},
              {"ones", c.ones},
              {"zeros", c.zeros},
              {"n1a1", c.n1a1},
              {"n1a0", c.n1a0},
              {"n0a0", c.n0a0},
              {"n0a1", c.n0a1}};
    // The cutoffs come from the run and not from the options, where the user may have given none.
    if (run.kind == NetworkKind::SNN) {
        json["cutoff1"] = fixedJson(run.cutoff1, 2);
        json["cutoff0"] = fixedJson(run.cutoff0, 2);
    }
    json["accuracy"] = scores.accuracy;
    json["precision"] = scores.precision;
    json["recall"] = scores.recall;
    json["f1"] = scores.f1;
    json["confusion"] = Json::array({Json::array({c.n1a1, c.n1a0}), Json::array({c.n0a1, c.n0a0})});
    // Only here are the rows needed: their labels split the outputs for the curve.
    if (run.kind == NetworkKind::SNN) json["auc"] = snnRocArea(run, rows);
    if (options.eva) json["eva"] = pathText(*options.eva);
    json["rows_not_read"] = notRead;
    out << jsonLine(json);
}

// An eva file is the window's test grid written out, so it holds no more
// vectors than that grid; the report has no such limit.
std::string evaTooLarge(const std::filesystem::path& test, std::size_t rows) {
    return "-o: " + pathText(test) + " has " + std::to_string(rows) + " vectors, and an eva file holds at most " +
           std::to_string(kMostEvaVectors) +
           " (a row of the window's test grid for each, counted in 16 bits); nothing was evaluated or written. "
           "Without -o the report (text or --json) gives the counts of every vector.";
}

}  // namespace

// Runs from cheap to costly: the command line is checked before a file is read, the network is
// read before the rows, and the table is saved before the report is printed. Each step returns at
// its first problem, as a usage error or as a failure.
int runEvaluate(const EvaluateOptions& options, const CommandRun& run) {
    if (const auto problem = standardInputProblem({options.network, options.test}); !problem.empty())
        return run.usageError(problem);
    // A model file leaves here, before the kind and cutoff checks below, which therefore don't
    // apply to it.
    if (namesModelFile(options.network)) return runEvaluateWithModel(options, run);
    const auto decision = decideKind(options.kind, options.network);
    if (!decision.error.empty()) return run.usageError(decision.error);
    // Giving a cutoff at all is refused for a PNN, even one equal to the default.
    if (decision.kind == NetworkKind::PNN && (options.cutoff1 || options.cutoff0))
        return run.usageError("--cutoff1 and --cutoff0 apply to an SNN evaluation only");
    // Must come before anything is written, or the saved table could replace the network or the
    // test rows.
    if (options.eva) {
        if (const auto problem = sameFileProblem({options.network, options.test}, {*options.eva}); !problem.empty())
            return run.usageError(problem);
    }

    const auto weights = readNetworkInput(options.network, run.symbols);
    if (!weights.loaded()) return failure(run.err, networkLoadFailure(options.network, weights));
    // Needs the network's input dimension, hence the order of the two reads.
    const TestInput load = readTestRows(options.test, options.choice, run.symbols, weights.inputDimension);
    if (!load.usage.empty()) return run.usageError(load.usage);
    if (!load.failure.empty()) return failure(run.err, load.failure);
    // Stands before the evaluation and the save, since its message says that nothing was evaluated
    // or written.
    if (options.eva && load.rows.size() > kMostEvaVectors)
        return failure(run.err, evaTooLarge(options.test, load.rows.size()));
    printNotes(load.notes, run);
    const bool notRead = false;
    const auto d = run.symbols.decimal;
    const auto evaluation =
        evaluateInParts(*weights.network, decision.kind, load.rows, options.cutoff1, options.cutoff0, d);
    if (!evaluation) return failure(run.err, networkNotEvaluable(options.network));

    // A failed save returns before the report, so "Saved evaluation table" is printed only for a
    // table that was written.
    if (options.eva) {
        WriteOutcome saved;
        const VectorSet test = vectorSetOfRows(load.rows, 0, load.rows.size());
        // For standard output the table is built as text and sent to run.out; otherwise it goes to
        // the named file. Both ways use the same vectors, cells and decimal symbol.
        if (isStandardStream(*options.eva)) {
            GridTexts grid = testGridTexts(test, d);
            setActualOutputs(grid, evaluation->cells);
            saved = writeOutput(*options.eva, evaFileText(grid), run.out);
        } else {
            saved = WriteEvaFile(*options.eva, test, evaluation->cells, d);
        }
        if (!saved) return failure(run.err, saveFailure(*options.eva, saved));
    }
    // An eva table on standard output takes it: the report goes to standard error.
    const bool toStandardOutput = options.eva && isStandardStream(*options.eva);
    // Quiet drops the report only when the table has taken standard output; elsewhere the report
    // is the result and is still printed.
    if (toStandardOutput && run.quiet) return kSuccess;
    std::ostream& reportStream = toStandardOutput ? run.err : run.out;
    if (options.json) {
        printEvaluationJson(reportStream, options, *evaluation, load.rows, notRead);
    } else {
        printEvaluationText(reportStream, options, *evaluation);
    }
    return kSuccess;
}

// Binds the arguments to the fields of EvaluateOptions that runEvaluate reads. The positionals are
// declared in the order they are typed, network first.
void setup_evaluate(CommandParser& parser) {
    auto declared = parser.add<EvaluateOptions>("evaluate", "evaluate a network or a model on labelled rows (vpo, CSV or sparse)", runEvaluate);
    auto& o = declared.options;
    auto& problems = declared.problems;
    auto* c = &declared.command;
    addPositional(*c, "NET", o.network, "the network, an hvs or sgm file, or a model file (accuracy over its classes)");
    addPositional(*c, "TEST", o.test, "the labelled test rows (vpo, CSV, libsvm or table), - for standard input");
    addInputChoice(*c, problems, o.choice);
    addKindFlags(*c, o.kind);
    // The default appears in the help text only. Storing it in the option would make runEvaluate
    // take it for a cutoff the user gave and refuse every PNN.
    valued(*c, problems, "--cutoff1", "SNN 1-vec cutoff, 0.50 to 0.99 (default " + defaultCutoffText(kInitialCutoff1) + ")",
           unitsInto("--cutoff1", 2, kLeastCutoff1, kMostCutoff1, std::string(kCutoff1RangeText), o.cutoff1));
    valued(*c, problems, "--cutoff0", "SNN 0-vec cutoff, 0.01 to 0.49 (default " + defaultCutoffText(kInitialCutoff0) + ")",
           unitsInto("--cutoff0", 2, kLeastCutoff0, kMostCutoff0, std::string(kCutoff0RangeText), o.cutoff0));
    valued(*c, problems, "-o", "save the evaluation table as an eva file", optionalPathInto(o.eva));
    c->add_flag("--json", o.json, "print one JSON object instead, with accuracy, precision, recall, F1, the "
                                  "confusion matrix and, for an SNN, the ROC area");
}

}  // namespace lumora::cli
