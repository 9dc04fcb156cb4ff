// The C interface over the core: every call catches what the C++ below it
// may throw, and turns a returned problem into a status and its message.
#include "lumora_core.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "common/number_text.h"
#include "common/replace_file.h"
#include "data/foreign_table.h"
#include "data/line_source.h"
#include "data/min_max_scaling.h"
#include "data/row_vectors.h"
#include "data/vpo_rows.h"
#include "evaluation/batch_evaluation.h"
#include "evaluation/classification_metrics.h"
#include "fit/fit.h"
#include "model/model_file.h"
#include "weights/layer_gains.h"
#include "weights/weight_reader.h"
#include "weights/weight_writer.h"

#ifndef LUMORA_VERSION
// A build that does not define the version still compiles, and lumora_core_version then answers
// with this text.
#define LUMORA_VERSION "unknown"
#endif

// A model with its networks' batch evaluators (Heaviside on the layers as
// built, sigmoid on the layers times their gains), made once.
struct lumora_model {
    explicit lumora_model(lumora::Model m) : model(std::move(m)) {
        // The loop reads the member, since `m` has been moved from by now. Evaluator k in both
        // lists belongs to network k of the model, and lumora_model_predict relies on that shared
        // index.
        for (const auto& n : model.networks) {
            pnn.emplace_back(n.weights);
            snn.emplace_back(lumora::sigmoidLayers(n.weights, n.gains));
        }
    }
    lumora::Model model;
    std::vector<lumora::BatchEvaluator> pnn;
    std::vector<lumora::BatchEvaluator> snn;
    // Filled by lumora_fit alone; a model that was read, parsed or made by lumora_build has none.
    std::vector<lumora::ConflictGroup> conflicts;  // a fit's resolved conflicts
};

// A single network outside any model, with both evaluators made once at construction. The weights
// and gains are kept beside them because the layer, shape and text calls read those and not the
// evaluators. The evaluators are made from the constructor's arguments, so they do not depend on
// the order of the members.
struct lumora_network {
    lumora_network(const lumora::NetworkWeights& w, const lumora::LayerGains& g)
        : weights(w), gains(g), pnn(w), snn(lumora::sigmoidLayers(w, g)) {}
    lumora::NetworkWeights weights;
    lumora::LayerGains gains;
    lumora::BatchEvaluator pnn;
    lumora::BatchEvaluator snn;
};

namespace {

// The copy comes from malloc because lumora_free hands it to std::free. The extra byte carries the
// terminating zero. Null means there was no memory, which each caller has to allow for.
char* ownedText(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy != nullptr) std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// Gives the caller a message to release with lumora_free. The status is returned even when the
// message could not be copied, in which case *problem is null, so callers should go by the status.
lumora_status fail(char** problem, lumora_status status, const std::string& text) {
    if (problem != nullptr) *problem = ownedText(text);
    return status;
}

// Clears *problem, so that a caller may pass an uninitialised pointer and still free it after a
// success.
lumora_status succeed(char** problem) {
    if (problem != nullptr) *problem = nullptr;
    return LUMORA_CORE_OK;
}

// Runs `body`, turning an exception into a status: no C++ exception crosses
// the C interface.
template <typename Body>
lumora_status guarded(char** problem, Body&& body) {
    // std::bad_alloc derives from std::exception, so its handler has to come first, or a lack of
    // memory would be reported as an invalid argument.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return fail(problem, LUMORA_CORE_OUT_OF_MEMORY, "not enough memory");
    } catch (const std::exception& e) {
        return fail(problem, LUMORA_CORE_INVALID, e.what());
    } catch (...) {
        return fail(problem, LUMORA_CORE_INVALID, "an unknown failure");
    }
}

// Which network failed, and how, for a caller that asked to know.
void describeFailure(const lumora::FitOutcome& outcome, lumora_fit_failure* failure) {
    if (failure == nullptr) return;
    // The row fields are written only when the fit knows the two rows. Otherwise they keep the -1
    // that lumora_fit and lumora_build put there before doing anything else.
    failure->network = outcome.failedNetwork;
    failure->engine_result = outcome.engineResult;
    if (outcome.repeatedRows) {
        failure->first_row = static_cast<int64_t>(outcome.repeatedRows->first);
        failure->second_row = static_cast<int64_t>(outcome.repeatedRows->second);
    }
}

// Both callers ask only for a code other than 0; a code outside 1 to 4 counts as invalid.
lumora_status statusOfEngine(int32_t result) {
    switch (result) {
        case 1: return LUMORA_CORE_INCONSISTENT;
        case 2: return LUMORA_CORE_NO_PROGRESS;
        case 3: return LUMORA_CORE_OUT_OF_MEMORY;
        case 4: return LUMORA_CORE_TOO_LARGE;
        default: return LUMORA_CORE_INVALID;
    }
}

// The members of a caller's parameters that its `size` covers, over the defaults.
lumora_fit_parameters knownParameters(const lumora_fit_parameters* given) {
    lumora_fit_parameters p;
    lumora_fit_defaults(&p);
    // Copies the leading bytes that both sides know. A caller built with a shorter struct keeps
    // the defaults for the members after its end, and a larger size is cut to this struct's, so
    // the copy stays inside `p`. This works only while new members are added at the end, and it
    // needs the caller to have set `size`. A null pointer means all defaults.
    if (given != nullptr) std::memcpy(&p, given, std::min(given->size, sizeof p));
    // The copy may have brought the caller's size along; from here on `p` is a complete struct.
    p.size = sizeof p;
    return p;
}

int scaleCode(lumora::FitScale scale) {
    switch (scale) {
    case lumora::FitScale::ZeroToOne: return LUMORA_SCALE_ZERO_TO_ONE;
    case lumora::FitScale::MinusOneToOne: return LUMORA_SCALE_MINUS_ONE_TO_ONE;
    // None leaves the switch and shares the return below with any value outside the enumeration.
    case lumora::FitScale::None: break;
    }
    return LUMORA_SCALE_NONE;
}

// Translates the C struct without judging it. Unknown codes are folded into a valid value here (a
// scale of 7 would become None), so cParametersProblem tests the codes before it converts, and the
// build calls convert only after that check has passed.
lumora::FitParameters fitParametersOf(const lumora_fit_parameters& c) {
    lumora::FitParameters p;
    p.strip1 = c.strip1;
    p.strip0 = c.strip0;
    // 0 stands for no adjustment error: errorUnits stays empty and the engine's g3 is kept.
    if (c.error_units != 0) p.errorUnits = c.error_units;
    p.multiClass = c.multi_class == LUMORA_ONE_VS_REST  ? lumora::MultiClass::OneVsRest
                   : c.multi_class == LUMORA_ONE_VS_ONE ? lumora::MultiClass::OneVsOne
                                                        : lumora::MultiClass::Binary;  // refused by the check
    p.scale = c.scale == LUMORA_SCALE_ZERO_TO_ONE        ? lumora::FitScale::ZeroToOne
              : c.scale == LUMORA_SCALE_MINUS_ONE_TO_ONE ? lumora::FitScale::MinusOneToOne
                                                          : lumora::FitScale::None;
    // -1 leaves `positive` empty, which lets the fit take the second class for the 1-vecs.
    if (c.positive >= 0) p.positive = c.positive;
    p.threads = c.threads;
    // The C member says the opposite of the C++ one, so that a zeroed field means dropping
    // repeats, which is the default on both sides.
    p.dropRepeats = c.keep_repeats == 0;
    p.onConflict = c.on_conflict == LUMORA_CONFLICT_DROP       ? lumora::ConflictRule::Drop
                   : c.on_conflict == LUMORA_CONFLICT_MAJORITY ? lumora::ConflictRule::Majority
                                                               : lumora::ConflictRule::Error;
    p.probability = c.probability != 0;
    p.zerosInside = c.zeros_inside;
    p.onesUncovered = c.ones_uncovered;
    p.candidates = c.candidates;
    // Filled by position, so this line must follow the order of the members in Generalisation.
    p.generalisation = {c.edit_neighbours, c.prototypes, c.centre_thresholds != 0};
    p.bothDirections = c.directions == 2;
    p.bags = c.bags;
    p.bagRows = c.bag_rows;
    p.seed = c.seed;
    if (c.program != nullptr) p.program = c.program;
    if (c.progress != nullptr) {
        // The function and its data pointer are copied into the lambda, so it does not refer to
        // `c`. What the data pointer leads to is the caller's and must last as long as the fit.
        const lumora_progress_fn callback = c.progress;
        void* data = c.progress_data;
        p.progress = [callback, data](int k, int networks, const lumora::ProgressEvent& e) {
            // The report lives on the stack for one call: a callback that wants to keep it must
            // copy it. It is filled by position, in the order of the struct's members.
            const lumora_progress report{k,        networks,   static_cast<int>(e.kind), e.ones,  e.zeros, e.threads,
                                         e.covered, e.excluded, e.neurons,               e.cells, e.result};
            callback(&report, data);
        };
    }
    return p;
}

// Gives the first problem found, or an empty text. The codes and the 0-or-1 switches are tested
// here, because fitParametersOf would turn a wrong one into a valid setting unnoticed. The numeric
// ranges are left to fitParametersProblem, which then sees the converted values.
std::string cParametersProblem(const lumora_fit_parameters& c) {
    if (c.multi_class != LUMORA_ONE_VS_ONE && c.multi_class != LUMORA_ONE_VS_REST)
        return "multi_class takes one-vs-one or one-vs-rest, not " + std::to_string(c.multi_class);
    if (c.scale < LUMORA_SCALE_NONE || c.scale > LUMORA_SCALE_MINUS_ONE_TO_ONE)
        return "scale takes none, [0, 1] or [-1, 1], not " + std::to_string(c.scale);
    if (c.on_conflict < LUMORA_CONFLICT_ERROR || c.on_conflict > LUMORA_CONFLICT_MAJORITY)
        return "on_conflict takes error, drop or majority, not " + std::to_string(c.on_conflict);
    if (c.probability != 0 && c.probability != 1) return "probability takes 0 or 1, not " + std::to_string(c.probability);
    if (c.centre_thresholds != 0 && c.centre_thresholds != 1)
        return "centre_thresholds takes 0 or 1, not " + std::to_string(c.centre_thresholds);
    if (c.directions != 1 && c.directions != 2) return "directions takes 1 or 2, not " + std::to_string(c.directions);
    // A class index of 1 at most: the choice of the 1-vecs' class exists for two classes only. -1
    // leaves it open.
    if (c.positive < -1 || c.positive > 1) return "positive takes class 0 or 1, or -1, not " + std::to_string(c.positive);
    return lumora::fitParametersProblem(fitParametersOf(c));
}

// An ensemble decides by the cell margins of its networks, one row at a time.
lumora_status predictEnsemble(const lumora::Model& m, const float* rows, std::size_t count, int32_t* labels,
                              double* probabilities, double* scores, int64_t* overflow_row, char** problem) {
    const lumora::ModelEvaluator evaluator(m);
    const auto n = static_cast<std::size_t>(m.featureCount);
    const std::size_t classes = m.classes.size();
    // Fixes the step from row to row in `scores`: one number for a binary model, else one per
    // class. `probabilities` has one per class in both cases. For a binary model row 2 thus has
    // its score at index 2 and its probabilities from index 4.
    const std::size_t scoreCount = m.multiClass == lumora::MultiClass::Binary ? 1 : classes;
    for (std::size_t row = 0; row < count; ++row) {
        const lumora::ModelDecision d = evaluator.decide(std::span<const float>(rows + row * n, n));
        // Only the first such row is kept. The test for a negative value needs the -1 that
        // lumora_model_predict stores before it comes here.
        if (d.scalingOverflow && overflow_row != nullptr && *overflow_row < 0) *overflow_row = static_cast<int64_t>(row);
        // Each of the three output arrays may be null when the caller does not want it.
        if (labels != nullptr) labels[row] = d.label;
        if (probabilities != nullptr) std::copy(d.probabilities.begin(), d.probabilities.end(), probabilities + row * classes);
        if (scores != nullptr) std::copy(d.scores.begin(), d.scores.end(), scores + row * scoreCount);
    }
    return succeed(problem);
}

// Turns a null model or an index outside the networks into null, so that the calls below have one
// test to make. The pointer belongs to the model.
const lumora::ModelNetwork* networkAt(const lumora_model* model, int network) {
    if (model == nullptr || network < 0 || network >= static_cast<int>(model->model.networks.size())) return nullptr;
    return &model->model.networks[static_cast<std::size_t>(network)];
}

}  // namespace

extern "C" {

LUMORA_CORE_API int lumora_core_interface(void) { return LUMORA_CORE_INTERFACE; }
LUMORA_CORE_API const char* lumora_core_version(void) { return LUMORA_VERSION; }
// The texts come from malloc inside this library and have to go back to the same C runtime's free,
// which a caller linked to another runtime could not reach by itself. Null is allowed. Models,
// networks, rows, tables and scalings have release calls of their own.
LUMORA_CORE_API void lumora_free(void* text) { std::free(text); }

LUMORA_CORE_API void lumora_fit_defaults(lumora_fit_parameters* parameters) {
    if (parameters == nullptr) return;
    // Numbers are read from a default-made FitParameters, so the two interfaces cannot drift
    // apart. The scaling is the exception: it comes from kDefaultModelScale, because FitParameters
    // itself says None.
    const lumora::FitParameters defaults;
    *parameters = lumora_fit_parameters{};
    // Set here so that the struct can go straight back into lumora_fit, where knownParameters
    // reads it. The members not named below, such as the callback and the program, stay null.
    parameters->size = sizeof *parameters;
    parameters->strip1 = defaults.strip1;
    parameters->strip0 = defaults.strip0;
    parameters->error_units = 0;
    parameters->multi_class = LUMORA_ONE_VS_ONE;
    parameters->scale = scaleCode(lumora::kDefaultModelScale);
    parameters->positive = -1;
    parameters->threads = defaults.threads;
    parameters->keep_repeats = 0;
    parameters->on_conflict = LUMORA_CONFLICT_ERROR;
    // `candidates` passes between the interfaces as a plain number, so the two constants for the
    // automatic choice must be equal.
    static_assert(LUMORA_CANDIDATES_AUTO == lumora::kAutomaticCandidates);
    parameters->probability = defaults.probability ? 1 : 0;
    parameters->zeros_inside = defaults.zerosInside;
    parameters->ones_uncovered = defaults.onesUncovered;
    parameters->candidates = defaults.candidates;
    parameters->edit_neighbours = defaults.generalisation.editNeighbours;
    parameters->prototypes = defaults.generalisation.prototypes;
    parameters->centre_thresholds = defaults.generalisation.centreThresholds ? 1 : 0;
    parameters->directions = defaults.bothDirections ? 2 : 1;
    parameters->bags = defaults.bags;
    parameters->bag_rows = defaults.bagRows;
    parameters->seed = defaults.seed;
}

// Runs the check that lumora_fit makes, without any rows. Null is the answer for parameters that
// can be used, and a null argument checks the defaults. A returned text is the caller's to release
// with lumora_free.
LUMORA_CORE_API char* lumora_check_fit_parameters(const lumora_fit_parameters* parameters) {
    try {
        const std::string problem = cParametersProblem(knownParameters(parameters));
        return problem.empty() ? nullptr : ownedText(problem);
    } catch (...) {
        return ownedText("not enough memory");
    }
}

// Writes a fold index for each row into `fold_of`, which needs room for `count` of them. Nothing
// is written there until all the checks have passed, so a refused call leaves the array as it was.
LUMORA_CORE_API lumora_status lumora_stratified_folds(const int32_t* classes, size_t count, int class_count,
                                                      int folds, uint32_t seed, int32_t* fold_of, char** problem) {
    return guarded(problem, [&]() -> lumora_status {
        if (folds < 2) return fail(problem, LUMORA_CORE_INVALID, "folds must be at least 2, not " + std::to_string(folds));
        if (count > 0 && (classes == nullptr || fold_of == nullptr))
            return fail(problem, LUMORA_CORE_INVALID, "no rows or no room for their folds");
        const std::vector<int> of(classes, classes + count);
        // The indices must lie inside the classes before the folds are dealt: with class_count 3
        // the values 0 to 2 pass, and 3 or -1 is refused by number.
        for (const int c : of)
            if (c < 0 || c >= class_count)
                return fail(problem, LUMORA_CORE_INVALID,
                            "a class index " + std::to_string(c) + " beyond 0 to " + std::to_string(class_count - 1));
        const auto dealt = lumora::stratifiedClassFolds(of, class_count, folds, seed);
        std::copy(dealt.begin(), dealt.end(), fold_of);
        return succeed(problem);
    });
}

// Resets the outputs, checks the parameters, wraps the caller's arrays in a FitInput and hands a
// finished model over. *model is null unless the call succeeds; the caller releases it with
// lumora_model_free.
LUMORA_CORE_API lumora_status lumora_fit(const float* rows, size_t count, int dimension, const int32_t* class_of,
                                         const lumora_label* labels, int class_count,
                                         const char* const* feature_names, const lumora_fit_parameters* parameters,
                                         lumora_model** model, lumora_fit_failure* failure, char** problem) {
    // Done before the first check, so that every way out leaves defined values: no network, no
    // engine code, no rows.
    if (failure != nullptr) *failure = lumora_fit_failure{-1, 0, -1, -1};
    if (model == nullptr) return fail(problem, LUMORA_CORE_INVALID, "no place for the model");
    *model = nullptr;
    return guarded(problem, [&] {
        const lumora_fit_parameters c = knownParameters(parameters);
        if (auto text = cParametersProblem(c); !text.empty()) return fail(problem, LUMORA_CORE_INVALID, text);
        // Null arrays pass when there are no rows; what an empty table means is then for the fit
        // to say.
        if ((rows == nullptr || class_of == nullptr) && count > 0)
            return fail(problem, LUMORA_CORE_INVALID, "no rows");
        if (labels == nullptr || class_count < 0) return fail(problem, LUMORA_CORE_INVALID, "no classes");
        lumora::FitInput input;
        input.dimension = dimension;
        // A dimension of 0 or below gives 0 values here, since a negative one would turn into a
        // huge count when cast to an unsigned type. The dimension itself goes to the fit as it was
        // given.
        const std::size_t values = dimension > 0 ? count * static_cast<std::size_t>(dimension) : 0;
        input.rows = std::span<const float>(rows, rows == nullptr ? 0 : values);
        static_assert(sizeof(int32_t) == sizeof(int));
        // Rows and class indices are viewed, not copied, so the caller's arrays must stay
        // unchanged until the call returns. The assertion above is what allows an int32_t array to
        // be read as int.
        input.classOf = std::span<const int>(reinterpret_cast<const int*>(class_of), class_of == nullptr ? 0 : count);
        // Labels are copied into the input in the order given, and `class_of` counts in that
        // order. A label without text is refused; an empty text is not.
        for (int k = 0; k < class_count; ++k) {
            if (labels[k].text == nullptr) return fail(problem, LUMORA_CORE_INVALID, "a class has no label");
            input.classes.push_back({labels[k].text, labels[k].number != 0});
        }
        // The array must have one entry per component. A null entry becomes an empty name, so the
        // later names keep their places.
        if (feature_names != nullptr)
            for (int k = 0; k < dimension; ++k) input.featureNames.emplace_back(feature_names[k] ? feature_names[k] : "");
        const lumora::FitOutcome outcome = lumora::fit(input, fitParametersOf(c));
        if (!outcome.model) {
            describeFailure(outcome, failure);
            // The most specific cause wins: the engine's own code, then a vector with two labels,
            // then a scaled value beyond single precision. Whatever is left counts as invalid
            // input, with the reason in the text.
            const lumora_status status = outcome.engineResult != 0 ? statusOfEngine(outcome.engineResult)
                                         : outcome.repeatedLabels   ? LUMORA_CORE_INCONSISTENT
                                         : outcome.scalingOverflow  ? LUMORA_CORE_PRECISION
                                                                    : LUMORA_CORE_INVALID;
            return fail(problem, status, outcome.problem);
        }
        *model = new lumora_model(std::move(*outcome.model));
        (*model)->conflicts = outcome.conflicts;
        return succeed(problem);
    });
}

// Answers 1 for an ensemble and 0 otherwise. Without one the outputs are those of a default-made
// ModelEnsemble, so a caller can read them in either case. Each output pointer may be null.
LUMORA_CORE_API int lumora_model_ensemble(const lumora_model* model, int* directions, int* bags, double* bag_rows,
                                          uint32_t* seed) {
    const lumora::ModelEnsemble none;
    const bool present = model != nullptr && model->model.ensemble;
    const lumora::ModelEnsemble& e = present ? *model->model.ensemble : none;
    if (directions != nullptr) *directions = e.bothDirections ? 2 : 1;
    if (bags != nullptr) *bags = e.bags;
    if (bag_rows != nullptr) *bag_rows = e.bagRows;
    if (seed != nullptr) *seed = e.seed;
    return present ? 1 : 0;
}

// An index outside the model gives 0 as well, the same answer as for a network that is not
// reversed.
LUMORA_CORE_API int lumora_model_network_reversed(const lumora_model* model, int network) {
    const lumora::ModelNetwork* n = networkAt(model, network);
    return n != nullptr && n->reversed ? 1 : 0;
}

LUMORA_CORE_API void lumora_model_tolerance(const lumora_model* model, double* zeros_inside, double* ones_uncovered) {
    if (zeros_inside != nullptr) *zeros_inside = model == nullptr ? 0 : model->model.zerosInside;
    if (ones_uncovered != nullptr) *ones_uncovered = model == nullptr ? 0 : model->model.onesUncovered;
}

LUMORA_CORE_API int lumora_model_candidates(const lumora_model* model) {
    return model == nullptr ? 0 : model->model.candidates;
}

// A null model reports the default settings, as if nothing had been asked for.
LUMORA_CORE_API void lumora_model_generalisation(const lumora_model* model, int* edit_neighbours, double* prototypes,
                                                 int* centre_thresholds) {
    const lumora::Generalisation g = model == nullptr ? lumora::Generalisation{} : model->model.generalisation;
    if (edit_neighbours != nullptr) *edit_neighbours = g.editNeighbours;
    if (prototypes != nullptr) *prototypes = g.prototypes;
    if (centre_thresholds != nullptr) *centre_thresholds = g.centreThresholds ? 1 : 0;
}

LUMORA_CORE_API int lumora_model_probability(const lumora_model* model) {
    // A model without networks has to leave here, since all_of over an empty range is true and
    // would claim probabilities. The ensemble branch tests its own list for emptiness for the same
    // reason. One missing curve is enough for the answer 0.
    if (model == nullptr || model->model.networks.empty()) return 0;
    // An ensemble's curves are its pairs'.
    if (const auto& e = model->model.ensemble)
        return !e->calibration.empty() && std::all_of(e->calibration.begin(), e->calibration.end(),
                                                      [](const auto& c) { return c.has_value(); })
                   ? 1
                   : 0;
    const auto& networks = model->model.networks;
    return std::all_of(networks.begin(), networks.end(), [](const auto& n) { return n.calibration.has_value(); }) ? 1
                                                                                                                : 0;
}

LUMORA_CORE_API int lumora_model_conflicts(const lumora_model* model) {
    return model == nullptr ? 0 : static_cast<int>(model->conflicts.size());
}

// Copies at most `capacity` row indices but returns the full number of rows in the group. For a
// group of 5 and a capacity of 3 it writes 3 and returns 5, so a caller can ask with null `rows`
// first and allocate afterwards. -1 means there is no such conflict.
LUMORA_CORE_API int64_t lumora_model_conflict(const lumora_model* model, int index, int64_t* rows, int64_t capacity,
                                              int* kept_class) {
    if (model == nullptr || index < 0 || index >= static_cast<int>(model->conflicts.size())) return -1;
    const lumora::ConflictGroup& group = model->conflicts[static_cast<std::size_t>(index)];
    // -1 says that the group was dropped and not given to one class.
    if (kept_class != nullptr) *kept_class = group.keptClass.value_or(-1);
    if (rows != nullptr)
        for (std::size_t k = 0; k < group.rows.size() && static_cast<int64_t>(k) < capacity; ++k)
            rows[k] = static_cast<int64_t>(group.rows[k]);
    return static_cast<int64_t>(group.rows.size());
}

// Builds one network from two separate sets of vectors by turning them into a two-class table for
// the same fit. The caller's parameters apply except for the four overridden below.
LUMORA_CORE_API lumora_status lumora_build(const float* ones, size_t one_count, const float* zeros, size_t zero_count,
                                           int dimension, const lumora_fit_parameters* parameters,
                                           lumora_model** model, lumora_fit_failure* failure, char** problem) {
    if (failure != nullptr) *failure = lumora_fit_failure{-1, 0, -1, -1};
    if (model == nullptr) return fail(problem, LUMORA_CORE_INVALID, "no place for the network");
    *model = nullptr;
    return guarded(problem, [&] {
        lumora_fit_parameters c = knownParameters(parameters);
        // Overridden before the check, so whatever the caller had in these four members is never
        // judged. Class 1 has to be the positive one, because the 1-vecs are given that index
        // below, and keeping repeats hands the vectors to the engine as they are.
        c.multi_class = LUMORA_ONE_VS_ONE;
        c.scale = LUMORA_SCALE_NONE;
        c.positive = 1;
        c.keep_repeats = 1;
        if (auto text = cParametersProblem(c); !text.empty()) return fail(problem, LUMORA_CORE_INVALID, text);
        const std::size_t n = dimension > 0 ? static_cast<std::size_t>(dimension) : 0;
        if ((ones == nullptr && one_count > 0) || (zeros == nullptr && zero_count > 0))
            return fail(problem, LUMORA_CORE_INVALID, "no vectors");
        std::vector<float> rows;
        // Here the vectors are copied, because the fit takes a single block of rows. The 1-vecs
        // come first and the 0-vecs after them; `classOf` and `rowPlace` both depend on that
        // order.
        if (one_count > 0) rows.assign(ones, ones + one_count * n);
        if (zero_count > 0) rows.insert(rows.end(), zeros, zeros + zero_count * n);
        std::vector<int> classOf(one_count, 1);
        classOf.insert(classOf.end(), zero_count, 0);
        lumora::FitInput input;
        input.dimension = dimension;
        input.rows = rows;
        input.classOf = classOf;
        // The position in this list is the class index, so label "0" must stand first to match
        // `classOf`.
        input.classes = {{"0", true}, {"1", true}};
        lumora::FitParameters p = fitParametersOf(c);
        // Turns a joint row index back into the caller's own numbering for messages: with 3
        // 1-vecs, row 2 is "1-vec 2" and row 4 is "0-vec 1".
        p.rowPlace = [one_count](int row) {
            const auto r = static_cast<std::size_t>(row);
            return r < one_count ? "1-vec " + std::to_string(r) : "0-vec " + std::to_string(r - one_count);
        };
        const lumora::FitOutcome outcome = lumora::fit(input, p);
        if (!outcome.model) {
            // The rows reported here stay joint indices, counted through the 1-vecs and on into
            // the 0-vecs. A caller has to subtract `one_count` to find a 0-vec.
            describeFailure(outcome, failure);
            return fail(problem, outcome.engineResult != 0 ? statusOfEngine(outcome.engineResult) : LUMORA_CORE_INVALID,
                        outcome.problem);
        }
        *model = new lumora_model(std::move(*outcome.model));
        return succeed(problem);
    });
}

LUMORA_CORE_API void lumora_model_free(lumora_model* model) { delete model; }

// A file that cannot be opened and one that holds no valid model both give LUMORA_CORE_FILE; the
// text tells them apart. *model stays null on failure.
LUMORA_CORE_API lumora_status lumora_model_read(const char* path, lumora_model** model, char** problem) {
    if (model == nullptr || path == nullptr) return fail(problem, LUMORA_CORE_INVALID, "no path or no place for the model");
    *model = nullptr;
    return guarded(problem, [&] {
        lumora::ModelRead read = lumora::readModelFile(path);
        if (!read.model) return fail(problem, LUMORA_CORE_FILE, read.problem);
        *model = new lumora_model(std::move(*read.model));
        return succeed(problem);
    });
}

// Goes by `length`, so the text needs no terminating zero. Null with a length of 0 is treated as
// an empty text and left for the parser to refuse or accept.
LUMORA_CORE_API lumora_status lumora_model_parse(const char* text, size_t length, lumora_model** model,
                                                 char** problem) {
    if (model == nullptr || (text == nullptr && length > 0))
        return fail(problem, LUMORA_CORE_INVALID, "no text or no place for the model");
    *model = nullptr;
    return guarded(problem, [&] {
        lumora::ModelRead read = lumora::parseModelText(std::string_view(text == nullptr ? "" : text, length));
        if (!read.model) return fail(problem, LUMORA_CORE_FILE, "no model this program can read: " + read.problem);
        *model = new lumora_model(std::move(*read.model));
        return succeed(problem);
    });
}

LUMORA_CORE_API lumora_status lumora_model_write(const lumora_model* model, const char* path, char** problem) {
    if (model == nullptr || path == nullptr) return fail(problem, LUMORA_CORE_INVALID, "no model or no path");
    return guarded(problem, [&] {
        // Checked before the file is touched, so a model that fails the check cannot replace a
        // good file.
        if (auto unsound = lumora::modelProblem(model->model); !unsound.empty())
            return fail(problem, LUMORA_CORE_INVALID, "the model is not sound: " + unsound);
        const lumora::WriteOutcome written = lumora::writeModelFile(path, model->model);
        if (!written) return fail(problem, LUMORA_CORE_FILE, std::string(path) + ": " + written.reason);
        return succeed(problem);
    });
}

// The same text that a model file holds, as a copy for the caller to release with lumora_free.
// Null stands for a null model or any failure, without a reason.
LUMORA_CORE_API char* lumora_model_text(const lumora_model* model) {
    if (model == nullptr) return nullptr;
    try {
        return ownedText(lumora::modelFileText(model->model));
    } catch (...) {
        return nullptr;
    }
}

// Fills the fixed-size facts, from which a caller can size its arrays for the calls below. With a
// null argument `info` is left untouched.
LUMORA_CORE_API void lumora_model_describe(const lumora_model* model, lumora_model_info* info) {
    if (model == nullptr || info == nullptr) return;
    const lumora::Model& m = model->model;
    *info = lumora_model_info{};
    info->features = m.featureCount;
    info->classes = static_cast<int>(m.classes.size());
    info->multi_class = m.multiClass == lumora::MultiClass::Binary     ? static_cast<int>(LUMORA_BINARY)
                        : m.multiClass == lumora::MultiClass::OneVsOne ? static_cast<int>(LUMORA_ONE_VS_ONE)
                                                                       : LUMORA_ONE_VS_REST;
    info->networks = static_cast<int>(m.networks.size());
    info->has_scaling = m.scaling.has_value();
    info->has_feature_names = m.featureNames.has_value();
    // Needed beside `error`, which reads 0 when the model has none.
    info->has_error = m.error.has_value();
    info->strip1 = m.strip1;
    info->strip0 = m.strip0;
    info->error = m.error.value_or(0.0);
}

// The text points into the model: it lasts until lumora_model_free and must not be given to
// lumora_free. An index outside the classes gives a label with a null text.
LUMORA_CORE_API lumora_label lumora_model_label(const lumora_model* model, int index) {
    if (model == nullptr || index < 0 || index >= static_cast<int>(model->model.classes.size())) return {nullptr, 0};
    const auto& label = model->model.classes[static_cast<std::size_t>(index)];
    return {label.text.c_str(), label.number ? 1 : 0};
}

// Null for a model without names as well as for an index outside them. A name that is found
// belongs to the model, like a label's text.
LUMORA_CORE_API const char* lumora_model_feature_name(const lumora_model* model, int index) {
    if (model == nullptr || !model->model.featureNames || index < 0 ||
        index >= static_cast<int>(model->model.featureNames->size()))
        return nullptr;
    return (*model->model.featureNames)[static_cast<std::size_t>(index)].c_str();
}

LUMORA_CORE_API const char* lumora_model_program(const lumora_model* model) {
    return model == nullptr ? nullptr : model->model.program.c_str();
}

LUMORA_CORE_API lumora_status lumora_model_network(const lumora_model* model, int network, lumora_network_info* info) {
    const lumora::ModelNetwork* n = networkAt(model, network);
    if (n == nullptr || info == nullptr) return LUMORA_CORE_INVALID;
    *info = lumora_network_info{};
    info->positive = n->positive;
    // -1 marks a network whose 0-vecs are all the remaining classes and not a single one.
    info->negative = n->negative.value_or(-1);
    info->ones = n->ones;
    info->zeros = n->zeros;
    // The layers are indexed from 0 here, while forLayer counts them from 1.
    for (int k = 0; k < 3; ++k) {
        info->rows[k] = n->weights.layers[static_cast<std::size_t>(k)].rows;
        info->columns[k] = n->weights.layers[static_cast<std::size_t>(k)].cols;
        info->gains[k] = n->gains.forLayer(k + 1);
    }
    info->dmin = n->dmin;
    return LUMORA_CORE_OK;
}

// Copies one weight matrix as built, without the gain. Layers count from 1 to 3. The call cannot
// tell how much room `values` has, so the caller must size it from the rows and columns that
// lumora_model_network reports.
LUMORA_CORE_API lumora_status lumora_model_layer(const lumora_model* model, int network, int layer, float* values) {
    const lumora::ModelNetwork* n = networkAt(model, network);
    if (n == nullptr || layer < 1 || layer > 3 || values == nullptr) return LUMORA_CORE_INVALID;
    const auto& matrix = n->weights.layers[static_cast<std::size_t>(layer - 1)];
    std::memcpy(values, matrix.values.data(), matrix.values.size() * sizeof(float));
    return LUMORA_CORE_OK;
}

// A model without scaling gives LUMORA_CORE_INVALID, so ask for has_scaling first to tell this
// from a null model. `minimum` and `maximum` each need room for one float per feature; any of the
// four pointers may be null.
LUMORA_CORE_API lumora_status lumora_model_scaling(const lumora_model* model, float* minimum, float* maximum,
                                                   float* low, float* high) {
    if (model == nullptr || !model->model.scaling) return LUMORA_CORE_INVALID;
    const auto& s = *model->model.scaling;
    if (minimum != nullptr) std::memcpy(minimum, s.minimum.data(), s.minimum.size() * sizeof(float));
    if (maximum != nullptr) std::memcpy(maximum, s.maximum.data(), s.maximum.size() * sizeof(float));
    if (low != nullptr) *low = s.low;
    if (high != nullptr) *high = s.high;
    return LUMORA_CORE_OK;
}

LUMORA_CORE_API lumora_status lumora_model_scale(const lumora_model* model, const float* rows, size_t count,
                                                 float* scaled, int64_t* overflow_row) {
    if (overflow_row != nullptr) *overflow_row = -1;
    if (model == nullptr || ((rows == nullptr || scaled == nullptr) && count > 0)) return LUMORA_CORE_INVALID;
    // There is no message parameter, so a failure's text is dropped and only its status reaches
    // the caller.
    return guarded(nullptr, [&] {
        const auto n = static_cast<std::size_t>(model->model.featureCount);
        std::vector<std::size_t> overflow;
        // The result is a vector of its own and is copied out afterwards, so `scaled` may be the
        // same array as `rows`.
        const std::vector<float> x = lumora::scaledRows(model->model, std::span<const float>(rows, count * n), overflow);
        std::copy(x.begin(), x.end(), scaled);
        // An overflow is reported through the row index and is not a failure: the scaled values
        // have been written and the status is OK.
        if (!overflow.empty() && overflow_row != nullptr) *overflow_row = static_cast<int64_t>(overflow.front());
        return LUMORA_CORE_OK;
    });
}

LUMORA_CORE_API lumora_status lumora_model_predict(const lumora_model* model, const float* rows, size_t count,
                                                   int32_t* labels, double* probabilities, double* scores,
                                                   int64_t* overflow_row, char** problem) {
    if (overflow_row != nullptr) *overflow_row = -1;
    if (model == nullptr || (rows == nullptr && count > 0)) return fail(problem, LUMORA_CORE_INVALID, "no model or no rows");
    return guarded(problem, [&] {
        const lumora::Model& m = model->model;
        // An ensemble is decided from cell margins, not from the outputs of its networks, so it
        // leaves before the batch buffers are made.
        if (m.ensemble) return predictEnsemble(m, rows, count, labels, probabilities, scores, overflow_row, problem);
        const auto n = static_cast<std::size_t>(m.featureCount);
        const std::size_t classes = m.classes.size();
        const std::size_t networks = m.networks.size();
        const bool binary = m.multiClass == lumora::MultiClass::Binary;
        const std::size_t scoreCount = binary ? 1 : classes;
        // Rows a chunk at a time, so that memory stays bounded whatever the count.
        constexpr std::size_t kChunk = 8192;
        // Both tables are laid out row by row, network k of row i at i * networks + k, so that one
        // row's outputs lie side by side for decisionOf. With 3 networks, network 1 of row 2 is at
        // index 7.
        std::vector<float> pnn(kChunk * networks);
        std::vector<double> snn(kChunk * networks);  // double: a calibrated probability near 0 or 1 keeps its digits
        // The evaluators answer for one network over many rows, so their output lands here first
        // and is then spread into the tables.
        std::vector<float> column(kChunk);
        std::vector<float> pnnRow(networks);
        std::vector<float> snnRow(networks);
        for (std::size_t first = 0; first < count; first += kChunk) {
            // The last chunk may be short: 10000 rows make one of 8192 and one of 1808. The
            // buffers keep their full size, and only the first `size` rows of them are used.
            const std::size_t size = std::min(kChunk, count - first);
            std::vector<std::size_t> overflow;
            const std::vector<float> x =
                lumora::scaledRows(m, std::span<const float>(rows + first * n, size * n), overflow);
            // The overflow indices count from the start of the chunk, hence the added `first`: row
            // 5 of the second chunk is reported as 8197. Later chunks do not replace a row already
            // found.
            if (!overflow.empty() && overflow_row != nullptr && *overflow_row < 0)
                *overflow_row = static_cast<int64_t>(first + overflow.front());
            for (std::size_t k = 0; k < networks; ++k) {
                // The flag must match the evaluator: false for the Heaviside layers, true for
                // those prepared for the sigmoid. Both passes read the same scaled rows.
                model->pnn[k].outputs(x, false, std::span(column.data(), size));
                for (std::size_t i = 0; i < size; ++i) pnn[i * networks + k] = column[i];
                model->snn[k].outputs(x, true, std::span(column.data(), size));
                for (std::size_t i = 0; i < size; ++i) snn[i * networks + k] = column[i];
            }
            for (std::size_t i = 0; i < size; ++i) {
                // Changes this row's sigmoid outputs in place, so it has to come before decisionOf
                // reads them. It also gets the row itself, already scaled.
                lumora::calibrateOutputs(m, std::span(x).subspan(i * n, n), std::span(snn.data() + i * networks, networks));
                const lumora::ModelDecision d =
                    lumora::decisionOf(m, std::span(pnn.data() + i * networks, networks),
                                       std::span(snn.data() + i * networks, networks));
                const std::size_t row = first + i;
                // Written by the row's index in the whole call, not in the chunk. Each array may
                // be null, and the steps are those of predictEnsemble: one label, one probability
                // per class, and one score for a binary model or one per class.
                if (labels != nullptr) labels[row] = d.label;
                if (probabilities != nullptr)
                    std::copy(d.probabilities.begin(), d.probabilities.end(), probabilities + row * classes);
                if (scores != nullptr) std::copy(d.scores.begin(), d.scores.end(), scores + row * scoreCount);
            }
        }
        return succeed(problem);
    });
}

// Makes a network from three matrices the caller holds. The values are copied, so the arrays may
// be released after the call. Each must hold rows times columns floats, which cannot be checked
// here.
LUMORA_CORE_API lumora_status lumora_network_new(const int rows[3], const int columns[3], const float* const layers[3],
                                                 const float gains[3], lumora_network** network, char** problem) {
    if (network == nullptr || rows == nullptr || columns == nullptr || layers == nullptr || gains == nullptr)
        return fail(problem, LUMORA_CORE_INVALID, "no layers or no place for the network");
    *network = nullptr;
    return guarded(problem, [&] {
        lumora::NetworkWeights w;
        for (std::size_t k = 0; k < 3; ++k) {
            // The upper limit is the largest int16_t, the type that the shapes are stored in;
            // testing first keeps the casts below from changing a value.
            if (rows[k] < 1 || rows[k] > 32767 || columns[k] < 2 || columns[k] > 32767 || layers[k] == nullptr)
                return fail(problem, LUMORA_CORE_INVALID, "layer " + std::to_string(k + 1) + " has no shape");
            auto& layer = w.layers[k];
            layer.rows = static_cast<std::int16_t>(rows[k]);
            layer.cols = static_cast<std::int16_t>(columns[k]);
            layer.values.assign(layers[k], layers[k] + static_cast<std::size_t>(rows[k]) * columns[k]);
        }
        // Each later layer has one column per neuron of the layer before and one more. Rows 5, 3,
        // 1 with columns 5, 6, 4 form a chain: 6 is 5 + 1, 4 is 3 + 1, and the last layer has one
        // neuron.
        if (w.layers[1].cols != w.layers[0].rows + 1 || w.layers[2].cols != w.layers[1].rows + 1 || w.layers[2].rows != 1)
            return fail(problem, LUMORA_CORE_INVALID, "the layers are no chain ending in one neuron");
        *network = new lumora_network(w, lumora::LayerGains{gains[0], gains[1], gains[2]});
        return succeed(problem);
    });
}

LUMORA_CORE_API void lumora_network_free(lumora_network* network) { delete network; }

// Evaluates `count` rows with no scaling applied, so they must be in the network's own range. The
// width of a row is the evaluator's number of inputs, not an argument, and `outputs` receives one
// float per row.
LUMORA_CORE_API lumora_status lumora_network_outputs(const lumora_network* network, int kind, const float* rows,
                                                     size_t count, float* outputs, int threads, char** problem) {
    if (network == nullptr || outputs == nullptr || (rows == nullptr && count > 0) ||
        (kind != LUMORA_PNN && kind != LUMORA_SNN))
        return fail(problem, LUMORA_CORE_INVALID, "no network, rows or outputs, or a kind other than PNN and SNN");
    return guarded(problem, [&] {
        // The evaluator chosen here and the sigmoid flag passed below both follow from `kind` and
        // have to agree.
        const lumora::BatchEvaluator& evaluator = kind == LUMORA_PNN ? network->pnn : network->snn;
        const auto n = static_cast<std::size_t>(evaluator.inputs());
        evaluator.outputs(std::span(rows, count * n), kind == LUMORA_SNN, std::span(outputs, count), threads);
        return succeed(problem);
    });
}

// Reads a weight file into a network with all gains at 1, so its sigmoid evaluator works on the
// weights just as the file gives them.
LUMORA_CORE_API lumora_status lumora_network_read(const char* path, char decimal, lumora_network** network,
                                                  char** problem) {
    if (network == nullptr || path == nullptr || (decimal != '.' && decimal != ','))
        return fail(problem, LUMORA_CORE_INVALID, "no path, no place for the network, or a decimal symbol other than . and ,");
    *network = nullptr;
    return guarded(problem, [&] {
        const auto symbol = decimal == '.' ? lumora::DecimalSymbol::Point : lumora::DecimalSymbol::Comma;
        // The symbol that is not the decimal one is taken for grouping, so the two can never be
        // the same.
        const auto grouping = decimal == '.' ? lumora::GroupingSymbol::Comma : lumora::GroupingSymbol::Point;
        const lumora::WeightFileLoad load = lumora::ReadWeightFile(path, symbol, grouping);
        if (!load.loaded()) {
            // The order matters: lack of memory is asked for first, and an empty message then
            // means that the reason stands in silentReason, which is reported with the path as an
            // unreadable file. Otherwise the reader's message is passed on.
            if (load.outOfMemory) return fail(problem, LUMORA_CORE_OUT_OF_MEMORY, "not enough memory");
            if (load.message.empty())
                return fail(problem, LUMORA_CORE_UNREADABLE, std::string(path) + ": " + load.silentReason);
            return fail(problem, LUMORA_CORE_FILE, load.message);
        }
        *network = new lumora_network(*load.network, lumora::LayerGains{1, 1, 1});
        return succeed(problem);
    });
}

// Either array may be null. With a null network both keep what they held, so the caller cannot
// take them for an answer.
LUMORA_CORE_API void lumora_network_shape(const lumora_network* network, int rows[3], int columns[3]) {
    if (network == nullptr) return;
    for (std::size_t k = 0; k < 3; ++k) {
        if (rows != nullptr) rows[k] = network->weights.layers[k].rows;
        if (columns != nullptr) columns[k] = network->weights.layers[k].cols;
    }
}

// The counterpart of lumora_model_layer for a single network: weights without gains, into room
// that the caller sized with lumora_network_shape.
LUMORA_CORE_API lumora_status lumora_network_layer(const lumora_network* network, int layer, float* values) {
    if (network == nullptr || layer < 1 || layer > 3 || values == nullptr) return LUMORA_CORE_INVALID;
    const auto& matrix = network->weights.layers[static_cast<std::size_t>(layer - 1)];
    std::memcpy(values, matrix.values.data(), matrix.values.size() * sizeof(float));
    return LUMORA_CORE_OK;
}

LUMORA_CORE_API char* lumora_network_text(const lumora_network* network, int kind, char decimal) {
    if (network == nullptr || (kind != LUMORA_PNN && kind != LUMORA_SNN) || (decimal != '.' && decimal != ','))
        return nullptr;
    try {
        const auto symbol = decimal == '.' ? lumora::DecimalSymbol::Point : lumora::DecimalSymbol::Comma;
        // The PNN text is made from the weights alone, the SNN text from the weights and the
        // gains. The caller releases it with lumora_free.
        return ownedText(kind == LUMORA_PNN ? lumora::hvsFileText(network->weights, symbol)
                                            : lumora::sgmFileText(network->weights, network->gains, symbol));
    } catch (...) {
        return nullptr;
    }
}

// Turns an error such as 0.05 into whole hundredths, and refuses what lies between two of them
// instead of rounding it.
LUMORA_CORE_API lumora_status lumora_error_units(double error, int* units, char** problem) {
    if (units == nullptr) return fail(problem, LUMORA_CORE_INVALID, "no place for the units");
    // The product is rarely exact: 0.29 * 100 falls just below 29, and a plain cast would give 28.
    // Rounding gives 29, and the tolerance of 1e-6 accepts it, while 0.125 gives 12.5, lies half a
    // unit away from 13 and is refused.
    const double hundredths = error * 100.0;
    const double whole = std::round(hundredths);
    if (std::isfinite(hundredths) && whole >= lumora::kMinAdjustValue && whole <= lumora::kMaxAdjustValue &&
        std::abs(hundredths - whole) <= 1e-6) {
        *units = static_cast<int>(whole);
        return succeed(problem);
    }
    // The number as the caller wrote it: the shortest text that reads back.
    char text[64];
    // to_chars writes no terminating zero, so the text is built from the two pointers. 64
    // characters are more than the shortest form of a double needs.
    const auto end = std::to_chars(text, text + sizeof text, error).ptr;
    return fail(problem, LUMORA_CORE_INVALID,
                "error must be from " + lumora::formatFixed(lumora::kMinAdjustValue / 100.0, 2, lumora::DecimalSymbol::Point) +
                    " to " + lumora::formatFixed(lumora::kMaxAdjustValue / 100.0, 2, lumora::DecimalSymbol::Point) +
                    " in steps of 0.01, not " + std::string(text, end));
}

LUMORA_CORE_API lumora_status lumora_output_gain(int error_units, int second_layer_neurons, float* gain,
                                                 char** problem) {
    // Both numbers are narrowed to int16_t below, so they have to pass these ranges first or they
    // could arrive as other values.
    if (gain == nullptr || error_units < lumora::kMinAdjustValue || error_units > lumora::kMaxAdjustValue ||
        second_layer_neurons < 1 || second_layer_neurons > 32767)
        return fail(problem, LUMORA_CORE_INVALID, "an error of 1 to 49 hundredths and 1 to 32767 second-layer neurons");
    *gain = lumora::adjustedOutputGain(static_cast<std::int16_t>(error_units),
                                       static_cast<std::int16_t>(second_layer_neurons));
    return succeed(problem);
}

// Gives the weights as a reader of the sgm text would see them: multiplied by the layer's gain and
// rounded by the trip through that text. lumora_network_layer gives the values without either.
LUMORA_CORE_API lumora_status lumora_network_sgm_layer(const lumora_network* network, int layer, float* values) {
    if (network == nullptr || layer < 1 || layer > 3 || values == nullptr) return LUMORA_CORE_INVALID;
    try {
        const auto& matrix = network->weights.layers[static_cast<std::size_t>(layer - 1)];
        const float gain = network->gains.forLayer(layer);
        const auto point = lumora::DecimalSymbol::Point;
        for (std::size_t i = 0; i < matrix.values.size(); ++i) {
            const float written = gain * matrix.values[i];  // as the sgm writer multiplies
            // Formatting and parsing back applies the rounding of the written file. If the text
            // does not parse, the unrounded product is used.
            values[i] = lumora::parseComponent(lumora::formatFixed4(written, point), point).value_or(written);
        }
        return LUMORA_CORE_OK;
    } catch (...) {
        return LUMORA_CORE_OUT_OF_MEMORY;
    }
}

// Frees the two arrays but not the struct, which is the caller's. Resetting it leaves null
// pointers, so a second call does nothing.
LUMORA_CORE_API void lumora_rows_free(lumora_rows* rows) {
    if (rows == nullptr) return;
    std::free(rows->values);
    std::free(rows->outputs);
    *rows = lumora_rows{};
}

// Hands the rows over in two arrays that lumora_rows_free releases. The struct is reset before
// reading, so after a failed read it is empty and may still be passed to that call.
LUMORA_CORE_API lumora_status lumora_vpo_read(const char* path, char decimal, lumora_rows* rows, char** problem) {
    if (rows == nullptr || path == nullptr || (decimal != '.' && decimal != ','))
        return fail(problem, LUMORA_CORE_INVALID, "no path, no place for the rows, or a decimal symbol other than . and ,");
    *rows = lumora_rows{};
    return guarded(problem, [&] {
        std::string reason;
        const lumora::FileHandle file = lumora::openForReading(path, reason);
        if (!file) return fail(problem, LUMORA_CORE_UNREADABLE, std::string(path) + ": " + reason);
        const auto symbol = decimal == '.' ? lumora::DecimalSymbol::Point : lumora::DecimalSymbol::Comma;
        const auto grouping = decimal == '.' ? lumora::GroupingSymbol::Comma : lumora::GroupingSymbol::Point;
        const lumora::VpoRows read = lumora::readVpoRows(file.get(), path, symbol, grouping, {});
        if (!read.ok()) return fail(problem, LUMORA_CORE_FILE, read.error);
        const std::size_t count = read.outputs.size();
        // malloc(0) may give NULL: at least one byte, so that NULL means no memory.
        auto* values = static_cast<float*>(std::malloc(std::max<std::size_t>(1, read.values.size() * sizeof(float))));
        auto* outputs = static_cast<std::int8_t*>(std::malloc(std::max<std::size_t>(1, count)));
        // Either allocation may have failed alone, so both are freed; free accepts the null one.
        // The struct is filled only after this point and never holds half a result.
        if (values == nullptr || outputs == nullptr) {
            std::free(values);
            std::free(outputs);
            return fail(problem, LUMORA_CORE_OUT_OF_MEMORY, "not enough memory");
        }
        std::memcpy(values, read.values.data(), read.values.size() * sizeof(float));
        // An output that is absent becomes 0, since the C array has no way to mark it.
        for (std::size_t i = 0; i < count; ++i) outputs[i] = read.outputs[i].value_or(0);
        *rows = lumora_rows{count, read.dimension, values, outputs};
        return succeed(problem);
    });
}

// Null stands for unusable arguments, for an output other than 0 or 1, and for a failure while
// writing the text. No part of a text is returned.
LUMORA_CORE_API char* lumora_vpo_text(const float* values, const int8_t* outputs, size_t count, int dimension,
                                      char decimal) {
    if ((count > 0 && (values == nullptr || outputs == nullptr)) || dimension < 2 || (decimal != '.' && decimal != ','))
        return nullptr;
    try {
        lumora::RowVectors rows;
        rows.dimension = dimension;
        const auto width = static_cast<std::size_t>(dimension);
        for (std::size_t i = 0; i < count; ++i) {
            if (outputs[i] != 0 && outputs[i] != 1) return nullptr;
            rows.add(std::span(values + i * width, width), outputs[i]);
        }
        const auto symbol = decimal == '.' ? lumora::DecimalSymbol::Point : lumora::DecimalSymbol::Comma;
        return ownedText(lumora::vpoFileText(rows, symbol));
    } catch (...) {
        return nullptr;
    }
}

// Writes `length` bytes and ignores any terminating zero, so texts from the calls above need their
// length without it.
LUMORA_CORE_API lumora_status lumora_text_save(const char* path, const char* text, size_t length, char** problem) {
    if (path == nullptr || (text == nullptr && length > 0))
        return fail(problem, LUMORA_CORE_INVALID, "no path or no text");
    return guarded(problem, [&] {
        const lumora::WriteOutcome written =
            lumora::replaceFileContents(path, std::string_view(text == nullptr ? "" : text, length));
        // Asked before the general failure, so that a lack of memory keeps its own status and is
        // not reported as a fault of the file.
        if (written.outOfMemory) return fail(problem, LUMORA_CORE_OUT_OF_MEMORY, "not enough memory");
        if (!written) return fail(problem, LUMORA_CORE_FILE, std::string(path) + ": " + written.reason);
        return succeed(problem);
    });
}

}  // extern "C"

namespace {

// Copies the caller's arrays into vectors. The dimension must be at least 1, which the callers
// test, because a negative one would become a huge length. Both arrays must hold that many floats.
lumora::ScalingParameters parametersOf(const lumora_scaling& s) {
    const auto n = static_cast<std::size_t>(s.dimension);
    return {s.low, s.high, std::vector<float>(s.minimum, s.minimum + n), std::vector<float>(s.maximum, s.maximum + n)};
}

// Moves `parameters` into caller-owned memory.
lumora_status ownScaling(const lumora::ScalingParameters& parameters, lumora_scaling* scaling, char** problem) {
    // `parameters` is copied and left as it was. Both arrays are allocated before anything is
    // filled, so on failure *scaling stays in the empty state that the callers gave it.
    const std::size_t n = parameters.minimum.size();
    auto* minimum = static_cast<float*>(std::malloc(std::max<std::size_t>(1, n * sizeof(float))));
    auto* maximum = static_cast<float*>(std::malloc(std::max<std::size_t>(1, n * sizeof(float))));
    if (minimum == nullptr || maximum == nullptr) {
        std::free(minimum);
        std::free(maximum);
        return fail(problem, LUMORA_CORE_OUT_OF_MEMORY, "not enough memory");
    }
    std::memcpy(minimum, parameters.minimum.data(), n * sizeof(float));
    std::memcpy(maximum, parameters.maximum.data(), n * sizeof(float));
    *scaling = lumora_scaling{static_cast<int>(n), parameters.low, parameters.high, minimum, maximum};
    return succeed(problem);
}

}  // namespace

extern "C" {

// Releases what lumora_scaling_fit or lumora_scaling_parse allocated and empties the struct, which
// makes a repeated call harmless.
LUMORA_CORE_API void lumora_scaling_free(lumora_scaling* scaling) {
    if (scaling == nullptr) return;
    std::free(scaling->minimum);
    std::free(scaling->maximum);
    *scaling = lumora_scaling{};
}

LUMORA_CORE_API lumora_status lumora_scaling_fit(const float* rows, size_t count, int dimension, float low, float high,
                                                 lumora_scaling* scaling, char** problem) {
    if (scaling == nullptr) return fail(problem, LUMORA_CORE_INVALID, "no place for the scaling");
    *scaling = lumora_scaling{};
    if (rows == nullptr || count == 0 || dimension < 1)
        return fail(problem, LUMORA_CORE_INVALID, "a scaling needs at least one row of at least one component");
    // Written as a negation so that a NaN at either end is refused too: comparing with NaN is
    // false. Infinite ends pass the comparison and need the other two tests.
    if (!(low < high) || !std::isfinite(low) || !std::isfinite(high))
        return fail(problem, LUMORA_CORE_INVALID, "the range's low end must lie below its high end");
    return guarded(problem, [&] {
        lumora::RowVectors vectors;
        vectors.dimension = dimension;
        vectors.values.assign(rows, rows + count * static_cast<std::size_t>(dimension));
        // RowVectors keeps one output per row. A scaling has no use for classes, so each row gets
        // an empty one.
        vectors.outputs.assign(count, std::nullopt);
        return ownScaling(lumora::fitScaling(vectors, low, high), scaling, problem);
    });
}

// Scales a copy of the rows and writes it out at the end, so `scaled` may be the same array as
// `rows`. A row that overflows is reported by its index while the status stays OK, as in
// lumora_model_scale.
LUMORA_CORE_API lumora_status lumora_scaling_apply(const lumora_scaling* scaling, const float* rows, size_t count,
                                                   float* scaled, int64_t* overflow_row) {
    if (overflow_row != nullptr) *overflow_row = -1;
    if (scaling == nullptr || scaling->dimension < 1 || (count > 0 && (rows == nullptr || scaled == nullptr)))
        return LUMORA_CORE_INVALID;
    try {
        lumora::RowVectors vectors;
        vectors.dimension = scaling->dimension;
        vectors.values.assign(rows, rows + count * static_cast<std::size_t>(scaling->dimension));
        vectors.outputs.assign(count, std::nullopt);
        const auto first = lumora::applyScaling(vectors, parametersOf(*scaling));
        if (first && overflow_row != nullptr) *overflow_row = static_cast<int64_t>(*first);
        std::memcpy(scaled, vectors.values.data(), vectors.values.size() * sizeof(float));
        return LUMORA_CORE_OK;
    } catch (...) {
        return LUMORA_CORE_OUT_OF_MEMORY;
    }
}

// The text that lumora_scaling_parse reads back, as a copy to release with lumora_free. Null means
// an empty scaling or a failure.
LUMORA_CORE_API char* lumora_scaling_text(const lumora_scaling* scaling) {
    if (scaling == nullptr || scaling->dimension < 1) return nullptr;
    try {
        return ownedText(lumora::scalingFileText(parametersOf(*scaling)));
    } catch (...) {
        return nullptr;
    }
}

// Resets the struct before parsing, so a refused text leaves an empty scaling. Whatever it held
// before is not freed, so an old one has to be released first.
LUMORA_CORE_API lumora_status lumora_scaling_parse(const char* text, size_t length, lumora_scaling* scaling,
                                                   char** problem) {
    if (scaling == nullptr || (text == nullptr && length > 0))
        return fail(problem, LUMORA_CORE_INVALID, "no text or no place for the scaling");
    *scaling = lumora_scaling{};
    return guarded(problem, [&] {
        std::string error;
        const auto parameters = lumora::parseScalingFile(std::string_view(text == nullptr ? "" : text, length), error);
        if (!parameters) return fail(problem, LUMORA_CORE_FILE, error);
        return ownScaling(*parameters, scaling, problem);
    });
}

}  // extern "C"

namespace {

// Zeroed memory, so an array of texts starts with null entries and can be freed at any stage of
// being filled. At least one element is asked for, because calloc may answer a size of 0 with
// null, which would look like a lack of memory here.
template <typename T>
T* allocated(std::size_t count) {
    auto* memory = static_cast<T*>(std::calloc(std::max<std::size_t>(1, count), sizeof(T)));
    if (memory == nullptr) throw std::bad_alloc();
    return memory;
}

// For use inside ownTable, where an exception is the way out and guarded turns it into a status.
char* ownedOrThrow(const std::string& text) {
    char* copy = ownedText(text);
    if (copy == nullptr) throw std::bad_alloc();
    return copy;
}

// The format of a file: its extension, else its first non-empty line (the
// file is read again from its start).
lumora::TableFormat guessedFormat(const char* path, std::FILE* file) {
    std::string first;
    char buffer[4096];
    // Skips lines of white space only. A line longer than the buffer is judged by its first 4095
    // characters. If the file has nothing but blank lines, the last one read is what the guess
    // gets.
    while (first.find_first_not_of(" \t\r\n") == std::string::npos && std::fgets(buffer, sizeof buffer, file))
        first = buffer;
    std::rewind(file);
    // Removes a UTF-8 byte order mark, which would otherwise count as part of the first field.
    if (first.starts_with("\xEF\xBB\xBF")) first.erase(0, 3);
    return lumora::guessTableFormat(path, first);
}

// Fills *out from `table`; on a lack of memory what was made is freed by the caller.
void ownTable(const lumora::ForeignTable& table, lumora_table* out) {
    // The order lets lumora_table_free clean up after an exception at any point: `count` is set
    // before the labels exist, and arrays not made yet are still null from the reset in
    // lumora_table_read.
    const std::size_t count = table.rows.size();
    const auto width = static_cast<std::size_t>(table.dimension);
    out->count = count;
    out->dimension = table.dimension;
    out->has_header = table.hadHeader;
    out->values = allocated<float>(count * width);
    out->labels = allocated<char*>(count);
    out->lines = allocated<int>(count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto& row = table.rows[i];
        std::memcpy(out->values + i * width, row.values.data(), width * sizeof(float));
        // A row without a label gets an empty text, so a caller never meets a null entry in a
        // finished table.
        out->labels[i] = ownedOrThrow(row.label.value_or(""));
        out->lines[i] = row.line;
    }
    out->feature_names = allocated<char*>(table.featureNames.size());
    out->feature_name_count = static_cast<int>(table.featureNames.size());
    for (std::size_t k = 0; k < table.featureNames.size(); ++k)
        out->feature_names[k] = ownedOrThrow(table.featureNames[k]);
    out->skipped_count = table.skipped.size();
    out->skipped_lines = allocated<int>(table.skipped.size());
    out->skipped_reasons = allocated<char*>(table.skipped.size());
    for (std::size_t i = 0; i < table.skipped.size(); ++i) {
        out->skipped_lines[i] = table.skipped[i].line;
        out->skipped_reasons[i] = ownedOrThrow(table.skipped[i].reason);
    }
}

// Accepts a null array and null entries, which is what a table abandoned halfway holds.
void freeTexts(char** texts, std::size_t count) {
    if (texts == nullptr) return;
    for (std::size_t i = 0; i < count; ++i) std::free(texts[i]);
    std::free(texts);
}

}  // namespace

extern "C" {

// Guesses the format, names no label column, and leaves the header to the reader: -1 is neither
// yes nor no.
LUMORA_CORE_API void lumora_table_defaults(lumora_table_options* options) {
    if (options != nullptr) *options = lumora_table_options{LUMORA_TABLE_GUESS, 0, 0, -1};
}

// Goes by the counts stored in the table, so a caller must not change them before this call. The
// reset at the end allows a second call.
LUMORA_CORE_API void lumora_table_free(lumora_table* table) {
    if (table == nullptr) return;
    std::free(table->values);
    freeTexts(table->labels, table->count);
    std::free(table->lines);
    freeTexts(table->feature_names, static_cast<std::size_t>(std::max(0, table->feature_name_count)));
    std::free(table->skipped_lines);
    freeTexts(table->skipped_reasons, table->skipped_count);
    *table = lumora_table{};
}

// Reads a table into arrays that lumora_table_free releases. Unusable arguments are refused before
// the struct is touched; after that it is reset, so a table it still held must have been freed
// before.
LUMORA_CORE_API lumora_status lumora_table_read(const char* path, const lumora_table_options* options,
                                                lumora_table* table, char** problem) {
    if (path == nullptr || options == nullptr || table == nullptr || options->format < LUMORA_TABLE_GUESS ||
        options->format > LUMORA_TABLE_WHITESPACE || options->label_column < 0)
        return fail(problem, LUMORA_CORE_INVALID, "no path, no options, no place for the table, or an unknown format");
    *table = lumora_table{};
    const lumora_status status = guarded(problem, [&] {
        std::string reason;
        const lumora::FileHandle file = lumora::openForReading(path, reason);
        if (!file) return fail(problem, LUMORA_CORE_UNREADABLE, "Could not open " + std::string(path) + ": " + reason);
        lumora::TableReadOptions read;
        // A guess reads from the open file and rewinds it, so the reader below starts at the first
        // line whichever way the format was found.
        read.format = options->format == LUMORA_TABLE_GUESS   ? guessedFormat(path, file.get())
                      : options->format == LUMORA_TABLE_CSV    ? lumora::TableFormat::Csv
                      : options->format == LUMORA_TABLE_SPARSE ? lumora::TableFormat::Libsvm
                                                               : lumora::TableFormat::Table;
        // Options left open (a column of 0, a negative header) are not passed on, so the reader's
        // own defaults hold for them.
        if (options->label_column > 0) read.labelColumn = options->label_column;
        read.labelFirst = options->label_first != 0;
        if (options->header >= 0) read.header = options->header != 0;
        const lumora::ForeignTable rows = lumora::readForeignTable(file.get(), read);
        if (!rows.ok()) return fail(problem, LUMORA_CORE_FILE, lumora::tableReadFailure(path, rows));
        ownTable(rows, table);
        return succeed(problem);
    });
    // Placed outside the guarded body so that it also runs after an exception, when ownTable may
    // have filled only some of the arrays.
    if (status != LUMORA_CORE_OK) lumora_table_free(table);
    return status;
}

}  // extern "C"
