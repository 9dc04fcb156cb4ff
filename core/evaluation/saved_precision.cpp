/*
 * Checks whether a saved network still answers like the one in memory. It evaluates the selected
 * training vectors with the built network, reads the file text back through the weight reader,
 * evaluates the same vectors again and compares the two runs row by row. The resulting counts feed
 * the warning text. The scaling of a network by layer gains stands apart from that path.
 */
#include "evaluation/saved_precision.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>

#include "common/file_handle.h"
#include "evaluation/evaluation_run.h"
#include "weights/weight_reader.h"

namespace lumora {
namespace {

// The selected vectors alone, numbered as rows 0 to ones + zeros - 1.
VectorSet selectedVectors(const VectorSet& training, Selection selection) {
    // Limits the selection to the vectors that exist, so the copies below stay inside the arrays;
    // a negative count becomes 0.
    selection.ones = std::clamp<std::int16_t>(selection.ones, 0, training.numEx);
    selection.zeros = std::clamp<std::int16_t>(selection.zeros, 0, training.numXx);
    VectorSet set;
    set.dimension = training.dimension;
    set.numEx = selection.ones;
    set.numXx = selection.zeros;
    const auto width = static_cast<std::size_t>(training.dimension);
    // Takes the leading vectors of the class; the factor width turns a count of vectors into a
    // count of components.
    set.ex.assign(training.ex.begin(), training.ex.begin() + static_cast<std::ptrdiff_t>(width * selection.ones));
    set.xx.assign(training.xx.begin(), training.xx.begin() + static_cast<std::ptrdiff_t>(width * selection.zeros));
    for (std::int16_t k = 0; k < selection.ones; ++k) set.exRows.push_back(k);
    // The 0-vecs are numbered on from the 1-vecs: with 3 ones, the zeros take rows 3, 4 and so on,
    // and no row is used twice.
    for (std::int16_t k = 0; k < selection.zeros; ++k) set.xxRows.push_back(static_cast<std::int16_t>(selection.ones + k));
    return set;
}

std::optional<NetworkWeights> readBack(std::string_view fileText, DecimalSymbol decimal) {
    // fmemopen takes a writable buffer and reads from it directly, so the text is copied. It is
    // declared before the file handle and hence outlives it.
    std::string text(fileText);
#if defined(_WIN32)
    const FileHandle file(std::tmpfile());
    if (file) {
        std::fwrite(text.data(), 1, text.size(), file.get());
        // Back to the start, as the reader would otherwise begin at the end of what was just
        // written.
        std::rewind(file.get());
    }
#else
    const FileHandle file(::fmemopen(text.data(), text.size(), "rb"));
#endif
    if (!file) return std::nullopt;
    // The grouping symbol must differ from the decimal one, or the numbers would be ambiguous.
    const GroupingSymbol grouping = decimal == DecimalSymbol::Point ? GroupingSymbol::Comma : GroupingSymbol::Point;
    return ReadWeightFile(file.get(), "the saved file", decimal, grouping).network;
}

std::optional<EvaluationRun> evaluate(const NetworkWeights& network, NetworkKind kind, const VectorSet& vectors,
                                      DecimalSymbol decimal) {
    return kind == NetworkKind::PNN ? runPnnEvaluation(network, vectors, decimal)
                                    : runSnnEvaluation(network, vectors, decimal);
}

int rightOf(const EvaluationRun& run) { return run.counters.n1a1 + run.counters.n0a0; }

}  // namespace

SavedAnswers compareSavedAnswers(const NetworkWeights& inMemory, std::string_view fileText, NetworkKind kind,
                                 const VectorSet& training, Selection selection, DecimalSymbol decimal) {
    const VectorSet vectors = selectedVectors(training, selection);
    SavedAnswers answers;
    answers.vectors = vectors.numEx + vectors.numXx;
    const auto built = evaluate(inMemory, kind, vectors, decimal);
    if (!built) return answers;  // nothing to compare against
    answers.rightAsBuilt = rightOf(*built);
    const auto saved = readBack(fileText, decimal);
    // A file that cannot be read and a network that does not fit the vectors' dimension both end
    // up empty here, and both count as not read back.
    const auto asSaved = saved ? evaluate(*saved, kind, vectors, decimal) : std::nullopt;
    if (!asSaved) {
        answers.readBack = false;
        return answers;
    }
    answers.rightAsSaved = rightOf(*asSaved);
    // Both runs number their rows alike, and within a class the colour says right or wrong, so a
    // new colour means a changed answer. One answer gained and one lost make two changes, although
    // the number of right answers stays the same.
    for (std::size_t row = 0; row < built->cells.size(); ++row)
        if (built->cells[row].colour != asSaved->cells[row].colour) ++answers.changed;
    return answers;
}

NetworkWeights scaledNetwork(const NetworkWeights& network, const LayerGains& gains) {
    NetworkWeights scaled = network;
    // Gains are numbered from 1 and layers are indexed from 0.
    for (int k = 1; k <= kLayerCount; ++k)
        for (float& value : scaled.layers[static_cast<std::size_t>(k - 1)].values) value = gains.forLayer(k) * value;
    return scaled;
}

std::string savedPrecisionWarning(const SavedAnswers& answers, std::string_view file) {
    const std::string name(file);
    // Tested first because without a second run there are no counts to report.
    if (!answers.readBack)
        return "The network was saved to " + name + ", but the file does not read back as the same network.";
    return "The network was saved to " + name + ", but the file keeps only four decimals of every weight. With "
           "them, the saved network answers " + std::to_string(answers.changed) + " of the " +
           std::to_string(answers.vectors) + " training vectors differently from the network as built: " +
           std::to_string(answers.rightAsSaved) + " instead of " + std::to_string(answers.rightAsBuilt) +
           " are right. This happens when 1-vecs and 0-vecs lie very close together (closer than about 0.0001).";
}

}  // namespace lumora
