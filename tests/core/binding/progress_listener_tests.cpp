// The engine's progress lines as the programs receive them: the parser, the
// pipe and its reader, against the real engine.
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "binding/engine_binding.h"
#include "binding/progress_listener.h"
#include "support/problems.h"
#include "support/stdout_capture.h"

namespace lumora {
namespace {

using Kind = ProgressEvent::Kind;
using lumora::testing::Problem;

// Each accepted line is flattened to a list of ints, the kind first and then its numbers, so one
// comparison checks both the kind and the place of its fields.
TEST(ParseProgressLine, ReadsTheEnginesLinesAndRefusesAnythingElse) {
    struct Case {
        const char* line;
        std::optional<std::vector<int>> fields;  // kind first, then the numbers it carries
    };
    // The leading 0 here, 1 in step and 2 in the end cases are the integer values of Kind::Start,
    // Kind::Step and Kind::End, so reordering that enum breaks this table.
    const auto start = [](int a, int b, int c) { return std::vector<int>{0, a, b, c}; };
    // The arguments stand in the order of the line: covered, ones, excluded, zeros, neurons,
    // cells. For "step 12 60 3 50 7 2" that gives {1, 12, 60, 3, 50, 7, 2}.
    const auto step = [](int k, int n1, int x, int n0, int h, int c) { return std::vector<int>{1, k, n1, x, n0, h, c}; };
    const Case cases[] = {
        {"start 60 50 8", start(60, 50, 8)},
        {"step 12 60 3 50 7 2", step(12, 60, 3, 50, 7, 2)},
        {"step 32767 32767 0 32767 32767 32767", step(32767, 32767, 0, 32767, 32767, 32767)},
        {"end 0", std::vector<int>{2, 0}},
        {"end 4", std::vector<int>{2, 4}},
        // torn: the rest of the line never came
        {"step 12 60 3", std::nullopt},
        {"st", std::nullopt},
        {"start 60 50", std::nullopt},
        {"end", std::nullopt},
        // garbage
        {"", std::nullopt},
        {"Please wait", std::nullopt},
        {"end 0 1", std::nullopt},
        {"end 0x", std::nullopt},
        {"end  0", std::nullopt},
        {"end 0 ", std::nullopt},
        {"step 1 2 3 4 5 six", std::nullopt},
        {"start 99999999999 1 1", std::nullopt},
        {"START 60 50 8", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto event = parseProgressLine(c.line);
        ASSERT_EQ(event.has_value(), c.fields.has_value()) << '"' << c.line << '"';
        if (!event) continue;
        std::vector<int> got{static_cast<int>(event->kind)};
        switch (event->kind) {
            case Kind::Start: got.insert(got.end(), {event->ones, event->zeros, event->threads}); break;
            case Kind::Step:
                got.insert(got.end(), {event->covered, event->ones, event->excluded, event->zeros, event->neurons,
                                       event->cells});
                break;
            case Kind::End: got.push_back(event->result); break;
        }
        EXPECT_EQ(got, *c.fields) << c.line;
    }
}

// Every event a listener handed on, safe to read once it is finished.
struct Recorder {
    // Guards events while a listener may still be calling back; the tests read events without it,
    // after finish() or runEngine() has returned.
    std::mutex mutex;
    std::vector<ProgressEvent> events;
    // The callback keeps a pointer to this recorder, which must therefore outlive the listener or
    // build it is handed to.
    ProgressCallback callback() {
        return [this](const ProgressEvent& e) {
            std::lock_guard lock(mutex);
            events.push_back(e);
        };
    }
};

// The directory iterator's own descriptor is among the entries counted. It adds one to each
// result, so two counts can be compared, but a single one is not the exact number.
std::size_t openDescriptors() {
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

TEST(ProgressListener, JoinsLinesSplitAcrossWritesAndDropsATornLastLine) {
    Recorder recorder;
    {
        ProgressListener listener(recorder.callback());
        const int fd = listener.writeDescriptor();
        ASSERT_GE(fd, 0);
        // The first write stops inside a step line and the second supplies the rest, giving "step
        // 2 4 0 3 1 1": 2 of 4 ones covered, none excluded, 3 zeros, 1 neuron, 1 cell. "noise"
        // yields no event, and the last piece lacks both its remaining numbers and a line end.
        for (const std::string piece : {"start 4 3 1\nstep 2 4", " 0 3 1 1\nnoise\nend 0\n", "step 4 4 0 3"}) {
            ASSERT_EQ(::write(fd, piece.data(), piece.size()), static_cast<ssize_t>(piece.size()));
            ::usleep(2000);  // let the reader see each piece on its own
        }
        listener.finish();
        EXPECT_EQ(listener.writeDescriptor(), -1);
    }
    ASSERT_EQ(recorder.events.size(), 3u);
    EXPECT_EQ(recorder.events[0].kind, Kind::Start);
    EXPECT_EQ(recorder.events[1].kind, Kind::Step);
    EXPECT_EQ(recorder.events[1].covered, 2);
    EXPECT_EQ(recorder.events[1].cells, 1);
    EXPECT_EQ(recorder.events[2].kind, Kind::End);
}

class ProgressFromTheEngine : public ::testing::Test {
protected:
    // Both statics are initialised on the first call, so this fixture loads the library once per
    // process, while the check of error runs on each call and reports a failed load in every test
    // that builds.
    static const EngineLibrary& engine() {
        static EngineLibrary library(LUMORA_APP_DIR);
        static const std::string error = library.load();
        EXPECT_EQ(error, "");
        return library;
    }

    // The request holds pointers into p, so p must live until runEngine returns. The events land
    // in recorder, which is new for each test.
    BuildOutcome build(const Problem& p) {
        const testing::StdoutCapture engineText;  // "Please wait" and the dots
        const BuildRequest request{p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data()};
        return runEngine(engine(), request, recorder.callback());
    }

    Recorder recorder;
};

TEST_F(ProgressFromTheEngine, FollowsABuildToItsWholeNetwork) {
    const Problem p = testing::randomProblem(5, 3, 80, 70);
    const BuildOutcome outcome = build(p);
    ASSERT_EQ(outcome.result, LUMORA_OK);
    const auto& events = recorder.events;
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front().kind, Kind::Start);
    EXPECT_EQ(events.front().ones, 80);
    EXPECT_EQ(events.front().zeros, 70);
    EXPECT_EQ(events.back().kind, Kind::End);
    EXPECT_EQ(events.back().result, 0);
    // End is the last event, so the step before it describes the finished network: all ones
    // covered, and neuron and cell counts equal to the row counts of the first two shapes in the
    // outcome.
    const ProgressEvent& last = events[events.size() - 2];
    ASSERT_EQ(last.kind, Kind::Step);
    EXPECT_EQ(last.covered, last.ones);
    EXPECT_EQ(last.neurons, outcome.shapes[0].rows);
    EXPECT_EQ(last.cells, outcome.shapes[1].rows);
}

TEST_F(ProgressFromTheEngine, AFailedBuildStillEndsTheReaderAndClosesThePipe) {
    Problem refused = testing::xorProblem(3);
    // With this strip value the engine gives up before it reports a start, so End with the failure
    // code is the only event.
    refused.strip1 = 0.0f;
    const std::size_t before = openDescriptors();
    EXPECT_EQ(build(refused).result, LUMORA_NO_PROGRESS);
    EXPECT_EQ(openDescriptors(), before);
    ASSERT_EQ(recorder.events.size(), 1u);
    EXPECT_EQ(recorder.events[0].kind, Kind::End);
    EXPECT_EQ(recorder.events[0].result, LUMORA_NO_PROGRESS);
    EXPECT_EQ(std::getenv("LUMORA_PROGRESS_FD"), nullptr);
}

TEST_F(ProgressFromTheEngine, PutsBackTheDescriptorTheProcessHadSet) {
    ::setenv("LUMORA_PROGRESS_FD", "1234", 1);
    // 1234 is only compared as text here. The build has to use a pipe of its own, as the End event
    // below shows, and then restore the old value.
    EXPECT_EQ(build(testing::xorProblem(3)).result, LUMORA_OK);
    ASSERT_NE(std::getenv("LUMORA_PROGRESS_FD"), nullptr);
    EXPECT_STREQ(std::getenv("LUMORA_PROGRESS_FD"), "1234");
    ::unsetenv("LUMORA_PROGRESS_FD");
    EXPECT_EQ(recorder.events.back().kind, Kind::End);
}

}  // namespace
}  // namespace lumora

namespace lumora {
namespace {

// A descriptor inherited in LUMORA_PROGRESS_FD is not the build's: here the
// build's own standard output, where the lines would land among its text.
TEST(BuildWithoutProgress, WritesNoLineToAnInheritedDescriptor) {
    static EngineLibrary library(LUMORA_APP_DIR);
    ASSERT_EQ(library.load(), "");
    const testing::Problem p = testing::xorProblem(3);
    ::setenv("LUMORA_PROGRESS_FD", "1", 1);
    // Descriptor 1 is captured from here on, so a progress line written to the inherited
    // descriptor would turn up in text.
    testing::StdoutCapture output;
    const BuildRequest request{p.n, p.numEx(), p.numXx(), p.strip1, p.strip0, p.ones.data(), p.zeros.data()};
    const BuildOutcome outcome = runEngine(library, request);
    const std::string text = output.text();
    EXPECT_STREQ(std::getenv("LUMORA_PROGRESS_FD"), "1");
    ::unsetenv("LUMORA_PROGRESS_FD");
    ASSERT_EQ(outcome.result, LUMORA_OK);
    EXPECT_EQ(text.find("start "), std::string::npos) << text;
    EXPECT_EQ(text.find("end 0"), std::string::npos) << text;
}

}  // namespace
}  // namespace lumora
