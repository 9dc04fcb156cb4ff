// The core through its C interface, as the Python package and other
// languages call it.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "data/training_selection.h"
#include "fit/fit.h"
#include "lumora_core.h"
#include "support/problems.h"
#include "support/temp_folder.h"

namespace {

using ::testing::HasSubstr;
using lumora::testing::Problem;

// Owns one string handed out by the library and gives it back through lumora_free. It must not be
// copied, as two owners would free the same pointer.
struct Text {
    char* text = nullptr;
    ~Text() { lumora_free(text); }
    // For a call that may store a message: the one before it is freed.
    char** fresh() {
        lumora_free(text);
        text = nullptr;
        return &text;
    }
    // A missing string reads as empty, so a test that must tell the two apart looks at the pointer
    // itself.
    std::string str() const { return text ? text : ""; }
};

using ModelPointer = std::unique_ptr<lumora_model, decltype(&lumora_model_free)>;

// Labelled rows: the problem's 1-vecs are class 1, its 0-vecs class 0.
struct Rows {
    int dimension = 0;
    // Row after row without gaps, count() times dimension floats, the layout the C interface
    // takes.
    std::vector<float> values;
    std::vector<int32_t> classOf;
    // classOf holds positions in this list, so class 1 of a problem is the label "yes".
    std::vector<lumora_label> labels;
    size_t count() const { return classOf.size(); }
};

// The zeros come before the ones, and this order fixes the sample numbers that conflict messages
// and conflict lists refer to.
Rows rowsOf(const Problem& p) {
    Rows r;
    r.dimension = p.n;
    r.values = p.zeros;
    r.values.insert(r.values.end(), p.ones.begin(), p.ones.end());
    r.classOf.assign(static_cast<size_t>(p.numXx()), 0);
    r.classOf.insert(r.classOf.end(), static_cast<size_t>(p.numEx()), 1);
    r.labels = {{"no", 0}, {"yes", 0}};
    return r;
}

// Three classes in the plane: blobs around three corners.
Rows threeClasses() {
    // Each blob is a grid of three by two points 0.05 apart: i = 4 adds 0.05 to both coordinates.
    // No point lies more than 0.1 from its corner along either axis, so the three blobs stay
    // apart.
    Rows r;
    r.dimension = 2;
    const float centres[3][2] = {{0, 0}, {1, 0}, {0, 1}};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 6; ++i) {
            r.values.push_back(centres[k][0] + 0.05f * static_cast<float>(i % 3));
            r.values.push_back(centres[k][1] + 0.05f * static_cast<float>(i / 3));
            r.classOf.push_back(k);
        }
    r.labels = {{"1", 1}, {"2", 1}, {"3", 1}};
    return r;
}

struct Fitted {
    // Starts as a failure, so a Fitted that no fit has filled cannot pass for a success.
    lumora_status status = LUMORA_CORE_INVALID;
    ModelPointer model{nullptr, lumora_model_free};
    lumora_fit_failure failure{};
    std::string problem;
};

// The model goes into its owning pointer straight after the call. It starts as null, so a refused
// fit that stores nothing leaves f.model empty, and the message is copied before Text frees it.
Fitted fitRows(const Rows& r, const lumora_fit_parameters& p) {
    Fitted f;
    lumora_model* model = nullptr;
    Text problem;
    f.status = lumora_fit(r.values.data(), r.count(), r.dimension, r.classOf.data(), r.labels.data(),
                          static_cast<int>(r.labels.size()), nullptr, &p, &model, &f.failure, &problem.text);
    f.model.reset(model);
    f.problem = problem.str();
    return f;
}

// The library fills the whole struct, its size field included; each test then changes just the
// fields it is about.
lumora_fit_parameters defaults() {
    lumora_fit_parameters p;
    lumora_fit_defaults(&p);
    return p;
}

// Predicts the rows and hands back class indices, which compare directly with classOf. The
// probabilities are laid out row by row, one per class, so the buffer needs the class count from
// the model first. Labels start at -1, which is no class, so a row left unwritten would show.
std::vector<int32_t> predicted(const lumora_model* model, const Rows& r, std::vector<double>* probabilities = nullptr) {
    std::vector<int32_t> labels(r.count(), -1);
    lumora_model_info info;
    lumora_model_describe(model, &info);
    std::vector<double> p(r.count() * static_cast<size_t>(info.classes));
    EXPECT_EQ(lumora_model_predict(model, r.values.data(), r.count(), labels.data(), p.data(), nullptr, nullptr, nullptr),
              LUMORA_CORE_OK);
    if (probabilities) *probabilities = p;
    return labels;
}

// The folds cv deals, for a caller in another language; the rows' class
// indices and the fold count are checked before any is dealt.
TEST(CoreFolds, DealsCvsFoldsAndRefusesWhatCannotBeDealt) {
    const std::vector<int32_t> classes{0, 1, 0, 2, 1, 0, 2, 1, 0};
    std::vector<int32_t> folds(classes.size(), -1);
    Text problem;
    ASSERT_EQ(lumora_stratified_folds(classes.data(), classes.size(), 3, 3, 7, folds.data(), &problem.text),
              LUMORA_CORE_OK);
    // Each class is spread as evenly as it goes: class 1 has one row in each fold, class 0 has its
    // four rows in folds 1, 0, 2 and 2, and class 2 its two in folds 1 and 0. Each fold ends up
    // with three rows.
    EXPECT_EQ(folds, (std::vector<int32_t>{1, 2, 0, 1, 1, 2, 0, 0, 2}));
    struct Refused {
        int classCount;
        int folds;
        const char* says;
    };
    // The rows hold the classes 0 to 2. A class count of 2 allows only 0 and 1, so index 2 is
    // named in the refusal.
    for (const auto& c : {Refused{3, 1, "folds must be at least 2"}, Refused{2, 3, "a class index 2"}}) {
        Text why;
        EXPECT_EQ(lumora_stratified_folds(classes.data(), classes.size(), c.classCount, c.folds, 0, folds.data(),
                                          &why.text),
                  LUMORA_CORE_INVALID);
        EXPECT_THAT(why.str(), HasSubstr(c.says));
    }
}

TEST(CoreFit, EveryKindOfModelAnswersItsTrainingRowsAndReadsBackTheSame) {
    struct Case {
        const char* name;
        Rows rows;
        int multiClass;
        int scale;
        int networks;
    };
    for (const Case& c : {Case{"binary", rowsOf(lumora::testing::xorProblem(4)), LUMORA_ONE_VS_ONE, LUMORA_SCALE_NONE, 1},
                          Case{"one-vs-one", threeClasses(), LUMORA_ONE_VS_ONE, LUMORA_SCALE_ZERO_TO_ONE, 3},
                          Case{"one-vs-rest", threeClasses(), LUMORA_ONE_VS_REST, LUMORA_SCALE_MINUS_ONE_TO_ONE, 3}}) {
        lumora_fit_parameters p = defaults();
        p.multi_class = c.multiClass;
        p.scale = c.scale;
        // Counted in hundredths: an adjustment error of 0.10.
        p.error_units = 10;
        const Fitted f = fitRows(c.rows, p);
        ASSERT_EQ(f.status, LUMORA_CORE_OK) << c.name << ": " << f.problem;
        lumora_model_info info;
        lumora_model_describe(f.model.get(), &info);
        EXPECT_EQ(info.networks, c.networks) << c.name;
        EXPECT_EQ(info.has_scaling, c.scale != LUMORA_SCALE_NONE) << c.name;
        std::vector<double> probabilities;
        // The blobs and the XOR vectors carry no conflicting labels, so the model has to give back
        // the label of each training row.
        EXPECT_EQ(predicted(f.model.get(), c.rows, &probabilities), c.rows.classOf) << c.name;
        for (size_t i = 0; i < c.rows.count(); ++i) {
            double total = 0;
            // Class k of row i lies at i times the class count plus k. The sum may miss 1 by
            // rounding, hence the tolerance.
            for (int k = 0; k < info.classes; ++k) total += probabilities[i * static_cast<size_t>(info.classes) + k];
            EXPECT_NEAR(total, 1.0, 1e-9) << c.name;
        }

        Text text;
        // Writes the model, parses that text and writes it again. Equal texts show that nothing is
        // lost on the way, and equal probabilities below show that the reread model also
        // calculates the same.
        text.text = lumora_model_text(f.model.get());
        lumora_model* again = nullptr;
        Text problem;
        ASSERT_EQ(lumora_model_parse(text.text, std::strlen(text.text), &again, &problem.text), LUMORA_CORE_OK)
            << problem.str();
        const ModelPointer reread(again, lumora_model_free);
        Text second;
        second.text = lumora_model_text(reread.get());
        EXPECT_EQ(second.str(), text.str()) << c.name;
        std::vector<double> probabilitiesAgain;
        EXPECT_EQ(predicted(reread.get(), c.rows, &probabilitiesAgain), c.rows.classOf) << c.name;
        // Compared without a tolerance: the numbers in the text must restore the weights exactly.
        EXPECT_EQ(probabilitiesAgain, probabilities) << c.name;
    }
}

// The defaults' scaling is the core's one constant, which the CLI's options
// and the Python classifier read as well.
TEST(CoreFit, TheDefaultsScaleAsTheCoresDefaultModelScale) {
    const Fitted f = fitRows(threeClasses(), defaults());
    ASSERT_EQ(f.status, LUMORA_CORE_OK) << f.problem;
    lumora_model_info info;
    lumora_model_describe(f.model.get(), &info);
    const auto low = lumora::scaleLowerBound(lumora::kDefaultModelScale);
    // The lower bound is absent when the default is no scaling. The two must agree on that before
    // any range is asked for.
    ASSERT_EQ(info.has_scaling != 0, low.has_value());
    // Without scaling there are no minima or maxima to compare, and the test is done.
    if (!low) return;
    std::vector<float> minimum(static_cast<size_t>(info.features)), maximum(minimum.size());
    float scaledLow = 0, scaledHigh = 0;
    lumora_model_scaling(f.model.get(), minimum.data(), maximum.data(), &scaledLow, &scaledHigh);
    EXPECT_EQ(scaledLow, *low);
    EXPECT_EQ(scaledHigh, 1.0f);
}

TEST(CoreFit, BuildsSideBySideOnTwoThreadsGiveTheModelsOfOneAfterTheOther) {
    const Rows a = rowsOf(lumora::testing::randomProblem(7, 4, 60, 50));
    const Rows b = threeClasses();
    lumora_fit_parameters p = defaults();
    // Each build uses two threads of its own, so the two builds below run with threads inside
    // threads.
    p.threads = 2;
    const auto textOf = [](const Fitted& f) {
        Text t;
        t.text = lumora_model_text(f.model.get());
        return t.str();
    };
    // The reference texts are made before any build runs beside another.
    const std::string aloneA = textOf(fitRows(a, p));
    const std::string aloneB = textOf(fitRows(b, p));
    // Several rounds give the two builds more chances to overlap in different ways.
    for (int round = 0; round < 3; ++round) {
        Fitted fa, fb;
        // Each thread writes only its own Fitted, and both are joined before either is read.
        std::thread first([&] { fa = fitRows(a, p); });
        std::thread second([&] { fb = fitRows(b, p); });
        first.join();
        second.join();
        EXPECT_EQ(textOf(fa), aloneA);
        EXPECT_EQ(textOf(fb), aloneB);
    }
}

TEST(CoreFit, AVectorWithTwoLabelsIsRefusedNamingItsSamplesAndRepeatsCountOnce) {
    Rows r = rowsOf(lumora::testing::xorProblem(3));
    // Sample 1 again, with its own label and with the other one.
    r.values.insert(r.values.end(), r.values.begin() + 3, r.values.begin() + 6);
    // Row 8 repeats sample 1 with its own label, which is no conflict: the fit still succeeds.
    r.classOf.push_back(r.classOf[1]);
    EXPECT_EQ(fitRows(r, defaults()).status, LUMORA_CORE_OK);
    r.values.insert(r.values.end(), r.values.begin() + 3, r.values.begin() + 6);
    // Row 9 is the same vector with the other label, and that makes the rows inconsistent.
    r.classOf.push_back(1 - r.classOf[1]);
    const Fitted f = fitRows(r, defaults());
    EXPECT_EQ(f.status, LUMORA_CORE_INCONSISTENT);
    // Samples 1 and 9 are named, not 8: row 8 has the label of sample 1 and takes no part in the
    // contradiction.
    EXPECT_EQ(f.problem, "samples 1 and 9 are the same vector with the labels no and yes");
    EXPECT_EQ(f.model, nullptr);
}

TEST(CoreFit, TheConflictRuleDropsOrKeepsTheMajorityAndReportsWhatItDid) {
    // Sample 1 of the XOR problem twice more with the other label, sample 2
    // once more with it: a 2-to-1 majority and a tie.
    Rows r = rowsOf(lumora::testing::xorProblem(3));
    // The row is copied out first, because growing values may move its storage and leave iterators
    // into it dangling.
    const auto again = [&r](int sample, int label) {
        const std::vector<float> v(r.values.begin() + sample * 3, r.values.begin() + sample * 3 + 3);
        r.values.insert(r.values.end(), v.begin(), v.end());
        r.classOf.push_back(label);
    };
    const int one = r.classOf[1];
    // The repeats become rows 8 and 9, and that of sample 2 row 10. Sample 1 then has one vote for
    // its own label and two for the other.
    again(1, 1 - one);
    again(1, 1 - one);
    again(2, 1 - r.classOf[2]);
    struct Case {
        int rule;
        int keptOfSample1;  // -1: dropped
    };
    for (const Case c : {Case{LUMORA_CONFLICT_DROP, -1}, Case{LUMORA_CONFLICT_MAJORITY, 1 - one}}) {
        lumora_fit_parameters p = defaults();
        p.on_conflict = c.rule;
        const Fitted f = fitRows(r, p);
        ASSERT_EQ(f.status, LUMORA_CORE_OK) << c.rule << ": " << f.problem;
        ASSERT_EQ(lumora_model_conflicts(f.model.get()), 2) << c.rule;
        // Neither a class nor the -1 of a dropped group, so the check below shows that the call
        // really wrote it.
        int kept = -2;
        std::vector<int64_t> rows(3);
        // The return value is the number of rows in the group, and the rows are listed in
        // ascending order with the original sample first.
        ASSERT_EQ(lumora_model_conflict(f.model.get(), 0, rows.data(), 3, &kept), 3);
        EXPECT_THAT(rows, ::testing::ElementsAre(1, 8, 9));
        EXPECT_EQ(kept, c.keptOfSample1) << c.rule;
        // With no room for the rows the call still returns their number, 2 for sample 2 and its
        // repeat.
        EXPECT_EQ(lumora_model_conflict(f.model.get(), 1, nullptr, 0, &kept), 2);
        EXPECT_EQ(kept, -1) << "a tie is dropped";
        const auto labels = predicted(f.model.get(), r);
        // When the group is dropped the model was not built on this vector, so nothing is asked of
        // its label.
        if (c.keptOfSample1 >= 0) {
            EXPECT_EQ(labels[1], c.keptOfSample1);
        }
    }
    // The default rule is to refuse: the same rows that both rules above could fit are
    // inconsistent here.
    EXPECT_EQ(fitRows(r, defaults()).status, LUMORA_CORE_INCONSISTENT);
}

TEST(CoreFit, CalibratedProbabilitiesTravelInTheModelFileAndKeepTheLabels) {
    const Rows r = rowsOf(lumora::testing::xorProblem(4));
    lumora_fit_parameters p = defaults();
    const Fitted plain = fitRows(r, p);
    // Only this field changes between the two fits, so any difference in the models comes from the
    // calibration.
    p.probability = 1;
    const Fitted calibrated = fitRows(r, p);
    ASSERT_EQ(calibrated.status, LUMORA_CORE_OK) << calibrated.problem;
    // The temporary Text lives until the end of the statement, long enough for str() to copy the
    // string before it is freed.
    const std::string text = Text{lumora_model_text(calibrated.model.get())}.str();
    EXPECT_THAT(text, HasSubstr("\"calibration\""));
    EXPECT_THAT(Text{lumora_model_text(plain.model.get())}.str(), ::testing::Not(HasSubstr("calibration")));
    std::vector<double> before, after, reread;
    EXPECT_EQ(predicted(calibrated.model.get(), r, &after), predicted(plain.model.get(), r, &before));
    // The labels stay equal but the probabilities must change, or the calibration would have had
    // no effect.
    EXPECT_NE(after, before);
    lumora_model* read = nullptr;
    Text problem;
    ASSERT_EQ(lumora_model_parse(text.data(), text.size(), &read, &problem.text), LUMORA_CORE_OK) << problem.str();
    const ModelPointer again(read, lumora_model_free);
    predicted(again.get(), r, &reread);
    // The calibration is restored to the last bit, so the probabilities are compared exactly.
    EXPECT_EQ(reread, after);
}

// The members of an ensemble are built side by side: the model must not
// depend on how many threads built it, and their progress still comes to
// the caller's thread, numbered as the model keeps them.
TEST(CoreFit, AnEnsembleIsTheSameModelOnOneThreadOrManyAndReportsOnTheCallersThread) {
    const Rows r = rowsOf(lumora::testing::randomProblem(3, 4, 40, 40));
    lumora_fit_parameters p = defaults();
    // Two directions times four bags make eight networks, numbered 0 to 7.
    p.directions = 2;
    p.bags = 4;
    p.bag_rows = 0.6;
    p.seed = 11;
    p.threads = 1;
    const Fitted one = fitRows(r, p);
    ASSERT_EQ(one.status, LUMORA_CORE_OK) << one.problem;
    // Starts with the id of the calling thread; each report then compares its own thread with it.
    // No lock is needed as long as the reports do come on that thread.
    struct Seen {
        std::thread::id thread;
        bool sameThread = true;
        std::vector<int> ends;
    } seen{std::this_thread::get_id()};
    p.threads = 4;
    // A lambda without captures converts to the plain function pointer the C struct takes, so its
    // state has to arrive through progress_data.
    p.progress = [](const lumora_progress* report, void* data) {
        auto* s = static_cast<Seen*>(data);
        s->sameThread = s->sameThread && std::this_thread::get_id() == s->thread;
        if (report->kind == LUMORA_PROGRESS_END) s->ends.push_back(report->network);
    };
    p.progress_data = &seen;
    const Fitted many = fitRows(r, p);
    ASSERT_EQ(many.status, LUMORA_CORE_OK) << many.problem;
    EXPECT_EQ(Text{lumora_model_text(many.model.get())}.str(), Text{lumora_model_text(one.model.get())}.str());
    EXPECT_TRUE(seen.sameThread);
    // Members built side by side may finish in any order, so the numbers are sorted. Each of the
    // eight must then appear exactly once.
    std::sort(seen.ends.begin(), seen.ends.end());
    EXPECT_THAT(seen.ends, ::testing::ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));
    int directions = 0, bags = 0;
    double share = 0;
    uint32_t seed = 0;
    // The return value tells an ensemble (1) from a plain model (0, as the last check of this test
    // shows), and the settings come back as they were given.
    EXPECT_EQ(lumora_model_ensemble(many.model.get(), &directions, &bags, &share, &seed), 1);
    EXPECT_EQ(std::tuple(directions, bags, share, seed), std::tuple(2, 4, 0.6, 11u));
    EXPECT_EQ(lumora_model_network_reversed(many.model.get(), 0), 0);
    EXPECT_EQ(lumora_model_network_reversed(many.model.get(), 1), 1);
    // Each bag holds 60 % of each class's rows.
    lumora_network_info info;
    ASSERT_EQ(lumora_model_network(many.model.get(), 1, &info), LUMORA_CORE_OK);
    // 60 % of the 40 rows of each class is 24.
    EXPECT_EQ(std::pair(info.ones, info.zeros), std::pair(24, 24));
    // Another seed draws other bags.
    p.seed = 12;
    // The parameters still carry the progress callback, so this fit reports into seen as well,
    // which has to be alive until here.
    EXPECT_NE(Text{lumora_model_text(fitRows(r, p).model.get())}.str(), Text{lumora_model_text(one.model.get())}.str());
    EXPECT_EQ(lumora_model_ensemble(fitRows(r, defaults()).model.get(), nullptr, nullptr, nullptr, nullptr), 0);
}

TEST(CoreFit, ReportsEachNetworksProgressOnTheCallersThread) {
    struct Seen {
        std::vector<lumora_progress> reports;
        std::thread::id thread;
        bool sameThread = true;
    } seen{{}, std::this_thread::get_id()};
    lumora_fit_parameters p = defaults();
    p.progress = [](const lumora_progress* report, void* data) {
        auto* s = static_cast<Seen*>(data);
        // The report is copied, so the checks after the fit do not depend on what the pointer
        // refers to by then.
        s->reports.push_back(*report);
        s->sameThread = s->sameThread && std::this_thread::get_id() == s->thread;
    };
    p.progress_data = &seen;
    ASSERT_EQ(fitRows(threeClasses(), p).status, LUMORA_CORE_OK);
    EXPECT_TRUE(seen.sameThread);
    std::vector<int> ends;
    for (const auto& r : seen.reports) {
        EXPECT_EQ(r.networks, 3);
        if (r.kind == LUMORA_PROGRESS_END) ends.push_back(r.network);
    }
    // Not sorted, unlike the ensemble's: the networks of a plain model have to end in the order of
    // their numbers.
    EXPECT_THAT(ends, ::testing::ElementsAre(0, 1, 2));
}

TEST(CoreParameters, TheCheckNamesTheParameterAndOlderCallersGetTheDefaults) {
    struct Case {
        const char* name;
        void (*change)(lumora_fit_parameters&);
        const char* words;  // in the message; nullptr: sound
    };
    // Each entry changes the defaults and names the words the refusal must contain. The strip of
    // 0.99999999 is below 1 as a double but becomes exactly 1 in single precision, so the check
    // has to judge the rounded value.
    const Case cases[] = {
        {"defaults", [](lumora_fit_parameters&) {}, nullptr},
        {"strip1 0", [](lumora_fit_parameters& p) { p.strip1 = 0; }, "strip1 takes a width greater than 0 and less than 1, not 0"},
        {"strip0 rounds to 1", [](lumora_fit_parameters& p) { p.strip0 = 0.99999999; }, "strip0 takes"},
        {"strip1 NaN", [](lumora_fit_parameters& p) { p.strip1 = std::nan(""); }, "strip1 takes"},
        {"error 50", [](lumora_fit_parameters& p) { p.error_units = 50; }, "error takes an error from 0.01 to 0.49"},
        {"threads -1", [](lumora_fit_parameters& p) { p.threads = -1; }, "threads takes"},
        {"multi_class 0", [](lumora_fit_parameters& p) { p.multi_class = 0; }, "multi_class takes"},
        {"scale 7", [](lumora_fit_parameters& p) { p.scale = 7; }, "scale takes"},
        {"positive 2", [](lumora_fit_parameters& p) { p.positive = 2; }, "positive takes"},
        {"on_conflict 3", [](lumora_fit_parameters& p) { p.on_conflict = 3; }, "on_conflict takes error, drop or majority"},
        {"probability 2", [](lumora_fit_parameters& p) { p.probability = 2; }, "probability takes 0 or 1"},
        {"zeros_inside 1", [](lumora_fit_parameters& p) { p.zeros_inside = 1; }, "zeros_inside takes a share from 0 to below 1"},
        {"ones_uncovered -0.1", [](lumora_fit_parameters& p) { p.ones_uncovered = -0.1; }, "ones_uncovered takes"},
        {"ones_uncovered NaN", [](lumora_fit_parameters& p) { p.ones_uncovered = std::nan(""); }, "ones_uncovered takes"},
        {"candidates 1", [](lumora_fit_parameters& p) { p.candidates = 1; }, nullptr},
        {"candidates -2", [](lumora_fit_parameters& p) { p.candidates = -2; }, "candidates takes automatic (-1), 0 (the exact search) or a count"},
        {"candidates automatic", [](lumora_fit_parameters& p) { p.candidates = LUMORA_CANDIDATES_AUTO; }, nullptr},
        {"candidates 32768", [](lumora_fit_parameters& p) { p.candidates = 32768; }, "candidates takes"},
        {"edit_neighbours 100", [](lumora_fit_parameters& p) { p.edit_neighbours = 100; }, "edit_neighbours takes"},
        {"prototypes -1", [](lumora_fit_parameters& p) { p.prototypes = -1; }, "prototypes takes"},
        {"centre_thresholds 2", [](lumora_fit_parameters& p) { p.centre_thresholds = 2; }, "centre_thresholds takes 0 or 1"},
        {"generalisation", [](lumora_fit_parameters& p) { p.edit_neighbours = 3, p.prototypes = 1, p.centre_thresholds = 1; }, nullptr},
        {"directions 3", [](lumora_fit_parameters& p) { p.directions = 3; }, "directions takes 1 or 2"},
        {"bags -1", [](lumora_fit_parameters& p) { p.bags = -1; }, "bags takes 0 (none) or a count from 1 to 1000"},
        {"bags 1001", [](lumora_fit_parameters& p) { p.bags = 1001; }, "bags takes"},
        {"bag_rows 0", [](lumora_fit_parameters& p) { p.bag_rows = 0; }, "bag_rows takes a share above 0 and at most 1"},
        {"bag_rows NaN", [](lumora_fit_parameters& p) { p.bag_rows = std::nan(""); }, "bag_rows takes"},
    };
    for (const Case& c : cases) {
        // Fresh defaults for each case, so one change cannot spill over into the next.
        lumora_fit_parameters p = defaults();
        c.change(p);
        Text problem;
        problem.text = lumora_check_fit_parameters(&p);
        // Sound parameters give a null pointer, not an empty message, so the pointer itself is
        // compared.
        if (c.words == nullptr) EXPECT_EQ(problem.text, nullptr) << c.name << ": " << problem.str();
        else EXPECT_THAT(problem.str(), HasSubstr(c.words)) << c.name;
        // The fit must refuse bad values by itself, for a caller that never asked for the check.
        if (c.words != nullptr) {
            EXPECT_EQ(fitRows(threeClasses(), p).status, LUMORA_CORE_INVALID) << c.name;
        }
    }
    // A caller built against a shorter struct: what it does not know is the default.
    lumora_fit_parameters shorter = defaults();
    // The length of a struct that ends just before error_units.
    shorter.size = offsetof(lumora_fit_parameters, error_units);
    // Read as a real setting, a negative thread count would be refused like the -1 above, so a
    // null message proves that the size was respected.
    shorter.threads = -5;  // beyond its size: not read
    Text problem;
    problem.text = lumora_check_fit_parameters(&shorter);
    EXPECT_EQ(problem.text, nullptr) << problem.str();
}

TEST(CoreParameters, TheDefaultsAreTheStripBarsFirstValues) {
    const lumora_fit_parameters p = defaults();
    EXPECT_EQ(p.size, sizeof p);
    // The struct holds doubles while the strip width is a float, so both sides are compared in
    // single precision.
    EXPECT_EQ(static_cast<float>(p.strip1), lumora::stripWidth(lumora::kDefaultStrip1Thousandths));
    EXPECT_EQ(static_cast<float>(p.strip0), lumora::stripWidth(lumora::kDefaultStrip0Thousandths));
    EXPECT_EQ(p.error_units, 0);
    EXPECT_EQ(p.threads, 0);
}

TEST(CoreModel, ARowTheScalingCarriesBeyondSinglePrecisionIsReportedAndGivesNumbers) {
    // The third component spans [0, 1e-30]: 1e10 scales to 1e40.
    Rows r;
    r.dimension = 3;
    // Four rows of three components; the third is 0 or 1e-30, which makes its range the narrow
    // one.
    r.values = {0, 0, 0, 1, 1, 1e-30f, 0, 1, 0, 1, 0, 1e-30f};
    r.classOf = {0, 0, 1, 1};
    r.labels = {{"no", 0}, {"yes", 0}};
    lumora_fit_parameters p = defaults();
    p.scale = LUMORA_SCALE_ZERO_TO_ONE;
    const Fitted f = fitRows(r, p);
    ASSERT_EQ(f.status, LUMORA_CORE_OK) << f.problem;
    // The rows differ only in the last component: 0 stays 0, while 1e10 divided by 1e-30 is 1e40,
    // above the 3.4e38 that a float can hold.
    const float rows[] = {0.5f, 0.5f, 0.0f, 0.5f, 0.5f, 1e10f};
    int32_t labels[2];
    double probabilities[4];
    // Starts at -2, which is neither a row nor the -1 for none, so both checks below show a value
    // the call has written.
    int64_t overflow = -2;
    ASSERT_EQ(lumora_model_predict(f.model.get(), rows, 2, labels, probabilities, nullptr, &overflow, nullptr),
              LUMORA_CORE_OK);
    // The index of the row, counted from 0: the second one.
    EXPECT_EQ(overflow, 1);
    // A row that overflows is reported but not left with infinities or NaN, so a caller who
    // ignores the report still gets numbers.
    for (const double v : probabilities) EXPECT_TRUE(std::isfinite(v));
    // Only the first row is passed this time, so there is no overflow to report. Probabilities may
    // be left out with a null pointer.
    ASSERT_EQ(lumora_model_predict(f.model.get(), rows, 1, labels, nullptr, nullptr, &overflow, nullptr), LUMORA_CORE_OK);
    EXPECT_EQ(overflow, -1);
}

TEST(CoreModel, FilesAreWrittenAndReadByPathWithTheReasonOfAFailure) {
    const lumora::testing::TempFolder folder;
    const Fitted f = fitRows(threeClasses(), defaults());
    ASSERT_EQ(f.status, LUMORA_CORE_OK);
    const std::string path = (folder.path() / "m.json").string();
    Text problem;
    ASSERT_EQ(lumora_model_write(f.model.get(), path.c_str(), &problem.text), LUMORA_CORE_OK) << problem.str();
    lumora_model* read = nullptr;
    ASSERT_EQ(lumora_model_read(path.c_str(), &read, &problem.text), LUMORA_CORE_OK) << problem.str();
    lumora_model_free(read);
    const std::string missing = (folder.path() / "none.json").string();
    EXPECT_EQ(lumora_model_read(missing.c_str(), &read, &problem.text), LUMORA_CORE_FILE);
    // Before the failing call this variable still held the model freed above, so null shows that
    // the call itself clears it.
    EXPECT_EQ(read, nullptr);
    EXPECT_THAT(problem.str(), HasSubstr("none.json"));
}

// Opened in binary so that line ends arrive as written; a saved "\r\n" must not be turned into
// "\n" before the comparison.
std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(CoreNumbers, TheAdjustmentErrorIsAWholeHundredthFromOneToFortyNine) {
    struct Case {
        double error;
        int units;  // 0: refused
    };
    // The double 0.29 times 100 falls just short of 29, so cutting off the fraction would give 28;
    // the expected 29 needs rounding. Rounding alone is not enough either: 0.105 is 10.5
    // hundredths and must be refused, not moved to a neighbour.
    for (const Case c : {Case{0.01, 1}, Case{0.1, 10}, Case{0.49, 49}, Case{0.29, 29}, Case{0.0, 0}, Case{0.5, 0},
                         Case{0.105, 0}, Case{NAN, 0}}) {
        // No valid count of units, so a call that reports success without storing one would be
        // caught.
        int units = -1;
        Text problem;
        const lumora_status status = lumora_error_units(c.error, &units, problem.fresh());
        if (c.units > 0) {
            EXPECT_EQ(status, LUMORA_CORE_OK) << c.error;
            EXPECT_EQ(units, c.units) << c.error;
        } else {
            EXPECT_EQ(status, LUMORA_CORE_INVALID) << c.error;
            EXPECT_THAT(problem.str(), HasSubstr("error must be from 0.01 to 0.49 in steps of 0.01, not "));
        }
    }
    Text problem;
    int units = 0;
    lumora_error_units(0.105, &units, problem.fresh());
    // The message quotes the number as the caller wrote it, without stray digits of its binary
    // form.
    EXPECT_THAT(problem.str(), ::testing::EndsWith("not 0.105"));
}

TEST(CoreNumbers, TheOutputGainIsTheEBarsAndNeverBelowOne) {
    float gain = 0;
    ASSERT_EQ(lumora_output_gain(10, 4, &gain, nullptr), LUMORA_CORE_OK);
    // With an error of 10 hundredths the logarithm is of 90 / 10 = 9. The second argument 4
    // contributes the factor 2, which gives about 35.2.
    EXPECT_FLOAT_EQ(gain, static_cast<float>(8.0 * 2.0 * std::log(9.0)));
    ASSERT_EQ(lumora_output_gain(49, 1, &gain, nullptr), LUMORA_CORE_OK);
    // The raw value is about 0.32, so the lower limit of 1 takes its place.
    EXPECT_EQ(gain, 1.0f);  // 8 ln(51 / 49) is below 1
    Text problem;
    EXPECT_EQ(lumora_output_gain(50, 4, &gain, problem.fresh()), LUMORA_CORE_INVALID);
    EXPECT_FALSE(problem.str().empty());
}

TEST(CoreNumbers, TheSgmLayersAreTheWrittenFourDecimalsReadBack) {
    // One input, one neuron per layer: values whose product with the gain ends in a half.
    const int rows[3] = {1, 1, 1};
    // Two columns per layer: the bias and the weight of the single input.
    const int columns[3] = {2, 2, 2};
    const float l1[2] = {0.03125f, -0.00001f}, l2[2] = {1.0f, 123456.78f}, l3[2] = {-0.5f, 0.25f};
    const float* layers[3] = {l1, l2, l3};
    const float gains[3] = {1.0f, 1.0f, 2.0f};
    lumora_network* network = nullptr;
    ASSERT_EQ(lumora_network_new(rows, columns, layers, gains, &network, nullptr), LUMORA_CORE_OK);
    std::vector<float> one(2), two(2), three(2);
    ASSERT_EQ(lumora_network_sgm_layer(network, 1, one.data()), LUMORA_CORE_OK);
    ASSERT_EQ(lumora_network_sgm_layer(network, 2, two.data()), LUMORA_CORE_OK);
    ASSERT_EQ(lumora_network_sgm_layer(network, 3, three.data()), LUMORA_CORE_OK);
    // 0.03125 times 10000 is 312.5, which becomes 313 and so 0.0313. The second value is too small
    // for four decimals and becomes zero; the comparison does not tell -0 from 0.
    EXPECT_EQ(one, (std::vector<float>{0.0313f, -0.0f}));  // an exact half goes away from zero
    // The float nearest to 123456.78 is 123456.78125. Its four-decimal form 123456.7813 reads back
    // as that same float.
    EXPECT_EQ(two, (std::vector<float>{1.0f, 123456.7813f}));
    // The gain of the third layer is 2, so -0.5 and 0.25 are doubled before they are rounded.
    EXPECT_EQ(three, (std::vector<float>{-1.0f, 0.5f}));  // times g3
    // Layers are numbered from 1 to 3, so 4 is refused.
    EXPECT_EQ(lumora_network_sgm_layer(network, 4, one.data()), LUMORA_CORE_INVALID);
    lumora_network_free(network);
}

TEST(CoreFiles, AVpoTextSavedWholeReadsBackExactlyAndABadFileGivesTheCliMessage) {
    const lumora::testing::TempFolder folder;
    // Chosen to strain the text form: a fraction without an exact binary value, a very small
    // number, a negative zero and one with many digits.
    const std::vector<float> values = {0.1f, -2.5f, 1.0f / 3.0f, 1e-30f, -0.0f, 123456.78f};
    const std::vector<int8_t> outputs = {1, 0, 1};
    Text text;
    text.text = lumora_vpo_text(values.data(), outputs.data(), 3, 2, ',');
    ASSERT_NE(text.text, nullptr);
    // The comma is the decimal sign here and a space parts the fields, with the output last on
    // each line. A third needs eight digits to read back as the same float, and 1e-30 is written
    // out as a plain decimal, since its field starts with "0,".
    EXPECT_THAT(text.str(), ::testing::StartsWith("0,1 -2,5 1\r\n0,33333334 0,"));
    const std::string path = (folder.path() / "x.vpo").string();
    Text problem;
    ASSERT_EQ(lumora_text_save(path.c_str(), text.text, std::strlen(text.text), problem.fresh()), LUMORA_CORE_OK);
    EXPECT_EQ(fileText(path), text.str());

    lumora_rows rows{};
    ASSERT_EQ(lumora_vpo_read(path.c_str(), ',', &rows, problem.fresh()), LUMORA_CORE_OK) << problem.str();
    ASSERT_EQ(rows.count, 3u);
    EXPECT_EQ(rows.dimension, 2);
    // Exact equality, which the digits written have to guarantee. A negative zero equals a
    // positive one here, so its sign is not checked.
    EXPECT_EQ(std::vector<float>(rows.values, rows.values + 6), values);
    EXPECT_EQ(std::vector<int8_t>(rows.outputs, rows.outputs + 3), outputs);
    lumora_rows_free(&rows);
    // Freeing also clears the pointers, which lets the same struct be used for the next read.
    EXPECT_EQ(rows.values, nullptr);

    const int8_t two[1] = {2};
    // An output has to be 0 or 1; for a 2 no text is made at all.
    EXPECT_EQ(lumora_vpo_text(values.data(), two, 1, 2, '.'), nullptr);

    const std::string bad = (folder.path() / "bad.vpo").string();
    const char badText[] = "1 2 1\n1 x 0\n";
    // The length leaves out the terminating zero of the literal, which is not part of the file.
    ASSERT_EQ(lumora_text_save(bad.c_str(), badText, sizeof badText - 1, nullptr), LUMORA_CORE_OK);
    EXPECT_EQ(lumora_vpo_read(bad.c_str(), '.', &rows, problem.fresh()), LUMORA_CORE_FILE);
    EXPECT_THAT(problem.str(), HasSubstr("bad.vpo, line 2: field 2 'x' is no number"));
    // The first line was sound, but a failing read hands out no rows at all.
    EXPECT_EQ(rows.values, nullptr);
    // A folder cannot be read as a file, which has a status of its own, apart from that of a file
    // with bad content.
    EXPECT_EQ(lumora_vpo_read(folder.path().c_str(), '.', &rows, problem.fresh()), LUMORA_CORE_UNREADABLE);
}

TEST(CoreFiles, ASaveThatCannotBeDoneLeavesWhatWasThere) {
    const lumora::testing::TempFolder folder;
    Text problem;
    // A folder is no file to replace; one in a missing folder cannot be made.
    EXPECT_EQ(lumora_text_save(folder.path().c_str(), "x", 1, problem.fresh()), LUMORA_CORE_FILE);
    // The failed save must not have removed or replaced the folder it was pointed at.
    EXPECT_TRUE(std::filesystem::is_directory(folder.path()));
    const std::string missing = (folder.path() / "none" / "x.vpo").string();
    EXPECT_EQ(lumora_text_save(missing.c_str(), "x", 1, problem.fresh()), LUMORA_CORE_FILE);
    EXPECT_THAT(problem.str(), HasSubstr("No such file or directory"));
    // Neither attempt may leave anything behind, neither a half-written file nor the missing
    // folder.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace

namespace {

TEST(CoreScaling, RowsMapToTheRangeAndTheParameterFileReadsBackAsTheSameScaling) {
    const std::vector<float> training = {0, 10, 5, 2, 10, 20};  // three rows of two components
    lumora_scaling scaling{};
    Text problem;
    // The range of each component is taken over its own column: 0, 5, 10 for the first and 10, 2,
    // 20 for the second.
    ASSERT_EQ(lumora_scaling_fit(training.data(), 3, 2, -1, 1, &scaling, problem.fresh()), LUMORA_CORE_OK)
        << problem.str();
    EXPECT_EQ(std::vector<float>(scaling.minimum, scaling.minimum + 2), (std::vector<float>{0, 2}));
    EXPECT_EQ(std::vector<float>(scaling.maximum, scaling.maximum + 2), (std::vector<float>{10, 20}));

    // A value beyond the training range lands beyond the range.
    const std::vector<float> rows = {5, 11, 20, 2};
    std::vector<float> scaled(rows.size());
    int64_t overflow = 0;
    ASSERT_EQ(lumora_scaling_apply(&scaling, rows.data(), 2, scaled.data(), &overflow), LUMORA_CORE_OK);
    // The first component maps 0 to 10 onto -1 to 1, so 5 gives 0 and 20 gives -1 + 2 * 20 / 10 =
    // 3, with no clipping. The second maps 2 to 20, so 11 is the middle and 2 the lower end.
    EXPECT_EQ(scaled, (std::vector<float>{0, 0, 3, -1}));
    EXPECT_EQ(overflow, -1);
    // A value beyond single precision once scaled is reported by its row.
    float low = 0, narrow = 1e-30f;
    // Built by hand with one component and a target range from 0 to 1. Its two pointers refer to
    // local variables, so it is not passed to lumora_scaling_free.
    const lumora_scaling tiny{1, 0, 1, &low, &narrow};
    const float far[3] = {1, 0, 1e10f};
    float farScaled[3];
    ASSERT_EQ(lumora_scaling_apply(&tiny, far, 3, farScaled, &overflow), LUMORA_CORE_OK);
    // The value 1 scales to 1e30, which a float holds, but 1e10 scales to 1e40, so the third row
    // is the first to overflow.
    EXPECT_EQ(overflow, 2);  // 1e30 still fits

    Text text;
    text.text = lumora_scaling_text(&scaling);
    ASSERT_NE(text.text, nullptr);
    lumora_scaling back{};
    // The length is passed separately and does not count the terminating zero.
    ASSERT_EQ(lumora_scaling_parse(text.text, std::strlen(text.text), &back, problem.fresh()), LUMORA_CORE_OK)
        << problem.str();
    EXPECT_EQ(back.dimension, 2);
    EXPECT_EQ(back.low, -1.0f);
    EXPECT_EQ(std::vector<float>(back.maximum, back.maximum + 2), (std::vector<float>{10, 20}));
    // The parsed scaling has arrays of its own, so each of the two is freed once.
    lumora_scaling_free(&back);
    lumora_scaling_free(&scaling);
    EXPECT_EQ(scaling.minimum, nullptr);

    EXPECT_EQ(lumora_scaling_parse("no scaling\n", 11, &back, problem.fresh()), LUMORA_CORE_FILE);
    EXPECT_THAT(problem.str(), HasSubstr("line 1"));
    // The lower and upper ends are both 1, a range without width onto which nothing can be spread.
    EXPECT_EQ(lumora_scaling_fit(training.data(), 3, 2, 1, 1, &scaling, problem.fresh()), LUMORA_CORE_INVALID);
    // Without a single row there is no minimum or maximum to take.
    EXPECT_EQ(lumora_scaling_fit(training.data(), 0, 2, 0, 1, &scaling, problem.fresh()), LUMORA_CORE_INVALID);
}

}  // namespace

namespace {

struct TableCase {
    const char* name;
    const char* text;
    int format;
    int dimension;
    std::vector<float> values;
    std::vector<std::string> labels;
    // The line of the file each kept row came from, counted from 1 with the header included, in
    // step with labels.
    std::vector<int> lines;
    std::vector<std::string> featureNames;
    std::vector<int> skippedLines;
};

TEST(CoreTables, CsvSparseAndWhitespaceTablesGiveTheirRowsLabelsAndSkippedRows) {
    const lumora::testing::TempFolder folder;
    const TableCase cases[] = {
        {"t.csv", "a,b,label\n1,2,yes\n3,,no\n4,5e1,no\n", LUMORA_TABLE_GUESS, 2, {1, 2, 4, 50}, {"yes", "no"}, {2, 4},
         {"a", "b"}, {3}},
        {"t.libsvm", "1 1:0.5 3:2\n0 2:1\n", LUMORA_TABLE_GUESS, 3, {0.5f, 0, 2, 0, 1, 0}, {"1", "0"}, {1, 2}, {}, {}},
        {"t.txt", "1 2 a\n3 4 b\n", LUMORA_TABLE_WHITESPACE, 2, {1, 2, 3, 4}, {"a", "b"}, {1, 2}, {}, {}},
    };
    for (const TableCase& c : cases) {
        const std::string path = (folder.path() / c.name).string();
        ASSERT_EQ(lumora_text_save(path.c_str(), c.text, std::strlen(c.text), nullptr), LUMORA_CORE_OK);
        lumora_table_options options;
        lumora_table_defaults(&options);
        // Set after the defaults are filled in, which would otherwise overwrite it.
        options.format = c.format;
        lumora_table table{};
        Text problem;
        ASSERT_EQ(lumora_table_read(path.c_str(), &options, &table, problem.fresh()), LUMORA_CORE_OK)
            << c.name << ": " << problem.str();
        EXPECT_EQ(table.dimension, c.dimension) << c.name;
        // The values lie row after row, so their number is the rows times the dimension.
        EXPECT_EQ(std::vector<float>(table.values, table.values + table.count * static_cast<size_t>(table.dimension)),
                  c.values) << c.name;
        EXPECT_EQ(std::vector<std::string>(table.labels, table.labels + table.count), c.labels) << c.name;
        EXPECT_EQ(std::vector<int>(table.lines, table.lines + table.count), c.lines) << c.name;
        EXPECT_EQ(std::vector<std::string>(table.feature_names, table.feature_names + table.feature_name_count),
                  c.featureNames) << c.name;
        EXPECT_EQ(std::vector<int>(table.skipped_lines, table.skipped_lines + table.skipped_count), c.skippedLines)
            << c.name;
        lumora_table_free(&table);
        EXPECT_EQ(table.values, nullptr);
    }
}

TEST(CoreTables, ATableThatCannotBeReadGivesLumoraClisMessageAndNoRows) {
    const lumora::testing::TempFolder folder;
    const std::string path = (folder.path() / "bad.csv").string();
    const char text[] = "a,b,label\n1,2,yes\n1,9e99,no\n";
    ASSERT_EQ(lumora_text_save(path.c_str(), text, sizeof text - 1, nullptr), LUMORA_CORE_OK);
    lumora_table_options options;
    lumora_table_defaults(&options);
    lumora_table table{};
    Text problem;
    EXPECT_EQ(lumora_table_read(path.c_str(), &options, &table, problem.fresh()), LUMORA_CORE_FILE);
    EXPECT_EQ(problem.str(), path + ", line 3: field 2 '9e99' lies beyond the range of single precision (about 3.4e38)");
    EXPECT_EQ(table.values, nullptr);
    const std::string missing = (folder.path() / "none.csv").string();
    // A file that cannot be opened has a different status from one whose content is wrong, so a
    // caller can tell the two apart without reading the message.
    EXPECT_EQ(lumora_table_read(missing.c_str(), &options, &table, problem.fresh()), LUMORA_CORE_UNREADABLE);
    EXPECT_THAT(problem.str(), HasSubstr("No such file or directory"));
}

}  // namespace
