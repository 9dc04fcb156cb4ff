/*
 * Runs predict and evaluate when the network given is a model file. Both refuse options meant for
 * hvs and sgm files, load the model, read the rows and pass them one at a time through a
 * ModelEvaluator. The model has to be loaded before the rows, since its feature count is part of
 * the request to the reader. Predict collects its answers as text and as JSON and writes one of
 * them; evaluate matches labels to classes, fills a confusion matrix and a ProbabilityScores, and
 * prints at the end. Classes are handled throughout by their position in model.classes.
 */
#include "cli/model_commands.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

#include "cli/class_rows.h"
#include "cli/json_output.h"
#include "cli/row_input.h"
#include "common/number_text.h"
#include "evaluation/roc.h"
#include "evaluation/classification_metrics.h"
#include "model/model_file.h"

namespace lumora::cli {
namespace {

// A label that is a number goes out unquoted, as 3 rather than "3", by parsing its own text.
// Json::parse throws on text that is not JSON, so such a label must be written the way JSON writes
// numbers.
Json labelJson(const ClassLabel& label) { return label.number ? Json::parse(label.text) : Json(label.text); }

// The class texts as "a, b, c", for the message about a label the model does not know.
std::string classList(const Model& model) {
    std::string text;
    for (const auto& c : model.classes) text += (text.empty() ? "" : ", ") + c.text;
    return text;
}

// The reader's request: the model's feature count, so that a row of another
// width is refused with its line.
InputRequest requestOf(const Model& model, LabelNeed labels, BadRowPolicy badRows) {
    // The width comes from the model; the callers choose only whether labels are needed and what a
    // bad row does.
    return InputRequest{labels, model.featureCount, badRows};
}

}  // namespace

// The text is turned into a ClassLabel first, so the comparison is between labels and not raw
// strings. The result is an index into model.classes, usable for the confusion matrix and the
// probabilities alike.
std::optional<int> classOfText(const Model& model, std::string_view text) {
    const ClassLabel label = labelFromText(text);
    for (std::size_t k = 0; k < model.classes.size(); ++k)
        if (model.classes[k] == label) return static_cast<int>(k);
    return std::nullopt;
}

// For "-" this looks at the same C stream that loadModel reads the model from, so it has to be
// asked before loadModel runs.
bool namesModelFile(const std::filesystem::path& network) {
    // Standard input is told by its content, as every other input.
    return isStandardStream(network) ? startsLikeModelText(stdin) : looksLikeModelFile(network);
}

// The reason for a failure is printed here, so a caller that gets nothing back just returns
// kFailure and prints no second message.
std::optional<Model> loadModel(const std::filesystem::path& path, const CommandRun& run) {
    ModelRead read = isStandardStream(path) ? readModelFrom(stdin, "standard input") : readModelFile(path);
    if (!read.model) {
        failure(run.err, read.problem);
        return std::nullopt;
    }
    return std::move(read.model);
}

// A row far outside the training range that the model's scaling carries
// beyond single precision: its outputs are those of the largest floats.
// Said even with -q: the answer is not what the row asked.
void warnScalingOverflow(const CommandRun& run, int line, const std::filesystem::path& file) {
    printMessage(run.err, "Warning: line " + std::to_string(line) + " of " + pathText(file) +
                              " lies beyond single precision once scaled by the model's scaling (far outside the "
                              "training range); its values were held at the largest float.");
}

// Text and JSON are built side by side in one pass over the rows, and the choice between them is
// made at the end. Nothing is written to the output until all rows are decided.
int runPredictWithModel(const PredictOptions& options, const CommandRun& run) {
    if (options.kind != KindChoice::FromExtension)
        return run.usageError("--pnn and --snn choose how an hvs or sgm file is evaluated; a model file "
                                   "decides by its own networks");
    // Checked before the model and the rows are read, so a clash of paths costs no work.
    if (const auto problem = sameFileProblem({options.network, options.input}, {options.output}); !problem.empty())
        return run.usageError(problem);
    const auto model = loadModel(options.network, run);
    if (!model) return kFailure;
    // With emptyForMissing a bad row is kept and marked unusable; without it a bad row is a
    // failure. The reader reports wrong options and failed input in separate fields, which lead to
    // different exits below.
    const InputRows input = readInputRows(
        options.input, options.choice, run.symbols,
        requestOf(*model, LabelNeed::Optional, options.emptyForMissing ? BadRowPolicy::KeepAsEmpty : BadRowPolicy::Fail));
    if (!input.usage.empty()) return run.usageError(input.usage);
    if (!input.failure.empty()) return failure(run.err, input.failure);
    printNotes(input, run);

    const ModelEvaluator evaluator(*model);
    Json labels = Json::array();
    Json probabilities = Json::array();
    Json lines = Json::array();
    std::string text;
    // The probabilities follow the label in the order of the model's
    // classes: a header line names them.
    if (options.proba) {
        text = "label";
        for (const auto& c : model->classes) text += " " + c.text;
        text += "\n";
    }
    std::optional<int> beyond;  // the first line the scaling carries beyond single precision
    for (std::size_t i = 0; i < input.size(); ++i) {
        lines.push_back(input.lines[i]);
        // An unusable row still takes its place: null in both JSON arrays and an empty line in the
        // text. Of three rows with the second unusable, the labels are [a, null, b], so answers
        // can be matched to rows by position.
        if (!input.usable[i]) {
            labels.push_back(nullptr);
            probabilities.push_back(nullptr);
            text += "\n";
            continue;
        }
        const ModelDecision decision = evaluator.decide(input.row(i));
        // Only the first such line is kept, so many overflowing rows give a single warning.
        if (decision.scalingOverflow && !beyond) beyond = input.lines[i];
        const ClassLabel& label = model->classes[static_cast<std::size_t>(decision.label)];
        labels.push_back(labelJson(label));
        text += label.text;
        Json row = Json::array();
        // The JSON row is filled whether or not probabilities were asked for, and is left out
        // further down if they were not. The text gets them only with the option: a row decided as
        // a with 0.98768 and 0.01232 reads "a 0.9877 0.0123".
        for (const double p : decision.probabilities) {
            row.push_back(fixedJson(p, 4));
            if (!options.proba) continue;
            text += ' ';
            text += formatFixed(p, 4, DecimalSymbol::Point);  // read by scripts, as CSV and JSON are
        }
        probabilities.push_back(std::move(row));
        text += "\n";
    }
    Json classes = Json::array();
    for (const auto& c : model->classes) classes.push_back(labelJson(c));
    // Pairs that begin with a string make this list an object, not an array. Keys keep the order
    // they are added in, so the probabilities, when asked for, come between labels and lines.
    Json json{{"classes", classes}, {"labels", labels}};
    if (options.proba) json["probabilities"] = probabilities;
    json["lines"] = lines;
    // The warning goes to the error stream, apart from the answers.
    if (beyond) warnScalingOverflow(run, *beyond, options.input);
    const std::string content = options.json ? jsonLine(json) : text;
    const auto written = writeOutput(options.output, content, run.out);
    if (!written) return failure(run.err, saveFailure(options.output, written));
    return kSuccess;
}

namespace {

// The probabilities of the rows against their labels: the log-loss (each
// probability held to at least 1e-15) and the area under the ROC curve of
// the positive class's probability (two classes), or the mean over the
// classes of each one's against the rest.
class ProbabilityScores {
public:
    // The number of classes is fixed here; each call of add must bring a truth below it and at
    // least that many probabilities.
    explicit ProbabilityScores(std::size_t classes) : ofClass_(classes) {}

    void add(int truth, const std::vector<double>& probabilities) {
        // A true class given probability 0.5 adds about 0.693. One given 0 is raised to 1e-15 and
        // adds about 34.5, where the bare logarithm would make the whole sum infinite.
        loss_ -= std::log(std::max(probabilities[static_cast<std::size_t>(truth)], 1e-15));
        ++rows_;
        // Each class collects its own probability from every row, split by whether the row belongs
        // to it. For truth 1 and probabilities 0.2, 0.7, 0.1, the 0.7 goes to own of class 1, and
        // 0.2 and 0.1 go to other of classes 0 and 2.
        for (std::size_t k = 0; k < ofClass_.size(); ++k)
            (static_cast<int>(k) == truth ? ofClass_[k].own : ofClass_[k].other).push_back(probabilities[k]);
    }
    std::optional<double> logLoss() const {
        // Without rows there is no mean; an empty result also avoids dividing zero by zero.
        if (rows_ == 0) return std::nullopt;
        return loss_ / static_cast<double>(rows_);
    }
    std::optional<double> auc() const {
        // With two classes the loop takes class 1 alone and divides by 1; with three it starts at
        // 0 and divides by 3.
        const std::size_t first = ofClass_.size() == 2 ? 1 : 0;
        double sum = 0;
        for (std::size_t k = first; k < ofClass_.size(); ++k) {
            const double area = rocArea(ofClass_[k].own, ofClass_[k].other);
            // One class without a defined area leaves the mean undefined, rather than a mean over
            // fewer classes.
            if (std::isnan(area)) return std::nullopt;
            sum += area;
        }
        return sum / static_cast<double>(ofClass_.size() - first);
    }

private:
    struct Scores {
        std::vector<double> own;    // of the rows of this class
        std::vector<double> other;  // of the other rows
    };
    std::vector<Scores> ofClass_;
    // The sum over the rows so far; logLoss divides it by rows_.
    double loss_ = 0;
    std::size_t rows_ = 0;
};

// A default-made Json is null, so an undefined score stays in the output as a key with null.
Json optionalJson(const std::optional<double>& value) { return value ? fixedJson(*value, 4) : Json(); }

// Rows the labels, columns the predictions.
using ConfusionMatrix = std::vector<std::vector<int>>;

// Class k against the others: its precision, recall and F1.
ClassificationScores classScores(const ConfusionMatrix& confusion, std::size_t k) {
    // Folds the matrix into two by two, with class k as 1 and the other classes as 0; n is
    // followed by the label and a by the prediction. For rows {5, 1} and {2, 4} and k = 1: n1a1 =
    // 4, n1a0 = 2, n0a1 = 1, n0a0 = 5.
    Confusion c;
    for (std::size_t t = 0; t < confusion.size(); ++t)
        for (std::size_t p = 0; p < confusion.size(); ++p) {
            const int n = confusion[t][p];
            if (t == k) (p == k ? c.n1a1 : c.n1a0) += n;
            else (p == k ? c.n0a1 : c.n0a0) += n;
        }
    return scoresOf(c);
}

// The sum of a matrix row, so the rows labelled k whatever was predicted for them.
int rowsOf(const ConfusionMatrix& confusion, std::size_t k) {
    int n = 0;
    for (const int v : confusion[k]) n += v;
    return n;
}

void printModelEvaluationJson(std::ostream& out, const EvaluateOptions& options, const Model& model,
                              const ConfusionMatrix& confusion, const ProbabilityScores& scores, std::size_t rows,
                              int correct) {
    Json classes = Json::array();
    Json perClass = Json::array();
    for (std::size_t k = 0; k < model.classes.size(); ++k) {
        classes.push_back(labelJson(model.classes[k]));
        // Inside the loop this name hides the ProbabilityScores parameter; the log-loss and the
        // area below are read from the parameter.
        const auto scores = classScores(confusion, k);
        // A ratio that is not a number is written by nlohmann-json as null.
        perClass.push_back(Json{{"class", labelJson(model.classes[k])},
                                {"precision", scores.precision},
                                {"recall", scores.recall},
                                {"f1", scores.f1},
                                {"rows", rowsOf(confusion, k)}});
    }
    // Zero rows give an accuracy of 0 instead of a division by zero. The value is a fraction: 9
    // correct of 12 is 0.75.
    const double accuracy = rows ? static_cast<double>(correct) / static_cast<double>(rows) : 0.0;
    out << jsonLine(Json{{"model", pathText(options.network)},
                         {"test", pathText(options.test)},
                         {"multi_class", multiClassName(model.multiClass)},
                         {"classes", classes},
                         {"rows", rows},
                         {"correct", correct},
                         {"accuracy", accuracy},
                         {"confusion", confusion},
                         {"log_loss", optionalJson(scores.logLoss())},
                         {"auc", optionalJson(scores.auc())},
                         {"per_class", perClass},
                         {"rows_not_read", false}});
}

// A fraction as a percentage, "-" where it is undefined.
std::string percentText(double value, DecimalSymbol d) {
    return std::isnan(value) ? std::string("-") : formatPercentage(100 * value, d) + "%";
}

void printModelEvaluationText(std::ostream& out, const EvaluateOptions& options, const Model& model,
                              const ConfusionMatrix& confusion, const ProbabilityScores& scores, std::size_t rows,
                              int correct, DecimalSymbol d) {
    const auto count = model.classes.size();
    const double accuracy = rows ? static_cast<double>(correct) / static_cast<double>(rows) : 0.0;
    // Columns are at least 9 wide, or 2 more than the longest class text: a text of 12 characters
    // makes them 14, so neighbouring names stay apart.
    std::size_t width = 9;
    for (const auto& c : model.classes) width = std::max(width, c.text.size() + 2);
    const auto w = static_cast<int>(width);
    // Built in a stream of its own, so no formatting state is left on the caller's stream, which
    // gets the finished text at once.
    std::ostringstream table;
    table << "Evaluated the model " << pathText(options.network) << " on " << pathText(options.test) << ": " << rows
          << " rows, " << count << " classes\n"
          << "  accuracy " << correct << "/" << rows << " " << formatPercentage(100 * accuracy, d) << "%\n";
    if (const auto loss = scores.logLoss()) table << "  log-loss " << formatFixed(*loss, 4, d) << "\n";
    if (const auto area = scores.auc()) table << "  ROC AUC " << formatFixed(*area, 4, d) << "\n";
    // The empty padded field fills the corner above the row labels. A width holds for the next
    // item only, so it is set again for each cell.
    table << "  rows: the label; columns: the prediction\n  " << std::setw(w) << "";
    for (const auto& c : model.classes) table << std::setw(w) << c.text;
    table << "\n";
    for (std::size_t t = 0; t < count; ++t) {
        table << "  " << std::setw(w) << model.classes[t].text;
        for (std::size_t p = 0; p < count; ++p) table << std::setw(w) << confusion[t][p];
        table << "\n";
    }
    table << "  " << std::setw(w) << "" << std::setw(11) << "precision" << std::setw(9) << "recall" << std::setw(9)
          << "F1" << std::setw(7) << "rows" << "\n";
    for (std::size_t k = 0; k < count; ++k) {
        const auto scores = classScores(confusion, k);
        table << "  " << std::setw(w) << model.classes[k].text << std::setw(11) << percentText(scores.precision, d)
              << std::setw(9) << percentText(scores.recall, d) << std::setw(9) << percentText(scores.f1, d)
              << std::setw(7) << rowsOf(confusion, k) << "\n";
    }
    out << table.str();
}

}  // namespace

// The printing waits until all rows are scored, so a label the model does not know ends the run
// without a partial result.
int runEvaluateWithModel(const EvaluateOptions& options, const CommandRun& run) {
    if (options.kind != KindChoice::FromExtension || options.cutoff1 || options.cutoff0 || options.eva)
        return run.usageError("--pnn, --snn, --cutoff1, --cutoff0 and -o belong to an hvs or sgm network; a "
                              "model file is scored by its labels");
    const auto model = loadModel(options.network, run);
    if (!model) return kFailure;
    const InputRows input = readInputRows(options.test, options.choice, run.symbols,
                                          requestOf(*model, LabelNeed::Required, BadRowPolicy::Fail));
    if (!input.usage.empty()) return run.usageError(input.usage);
    if (!input.failure.empty()) return failure(run.err, input.failure);
    printNotes(input, run);

    const auto count = model->classes.size();
    ConfusionMatrix confusion(count, std::vector<int>(count, 0));
    const ModelEvaluator evaluator(*model);
    int correct = 0;
    ProbabilityScores scores(count);
    std::optional<int> beyond;
    for (std::size_t i = 0; i < input.size(); ++i) {
        // Labels are matched to classes here and not by the reader, so the message can give the
        // line, the label and the classes the model has.
        const auto truth = classOfText(*model, input.labels[i].value_or(""));
        if (!truth)
            return failure(run.err, "Line " + std::to_string(input.lines[i]) + " of " + pathText(options.test) +
                                        ": the label '" + input.labels[i].value_or("") +
                                        "' is none of the model's classes (" + classList(*model) + ").");
        const ModelDecision decision = evaluator.decide(input.row(i));
        if (decision.scalingOverflow && !beyond) beyond = input.lines[i];
        const int predicted = decision.label;
        // The scores take the probabilities as they are, unrounded; the matrix beside them records
        // only which class was chosen.
        scores.add(*truth, decision.probabilities);
        ++confusion[static_cast<std::size_t>(*truth)][static_cast<std::size_t>(predicted)];
        // The comparison counts as 1 or 0, so this ends as the sum of the matrix diagonal.
        correct += predicted == *truth;
    }
    if (beyond) warnScalingOverflow(run, *beyond, options.test);
    if (options.json) printModelEvaluationJson(run.out, options, *model, confusion, scores, input.size(), correct);
    else printModelEvaluationText(run.out, options, *model, confusion, scores, input.size(), correct, run.symbols.decimal);
    return kSuccess;
}

}  // namespace lumora::cli
