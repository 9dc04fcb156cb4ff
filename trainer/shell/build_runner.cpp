/*
 * Keeps the window alive during a build and settles what a close request means meanwhile. run()
 * loads the engine, marks the build as running and hands the work aside; closeRequested() may
 * arrive from the events handled in between. The answer either sets a flag for later or ends the
 * program at once, depending on building_ when it comes.
 */
#include "shell/build_runner.h"

#include <utility>

#include "shell/platform.h"
#include "shell/work_aside.h"

namespace lumora {
namespace {

// How often the elapsed time is looked at during a build.
constexpr std::chrono::milliseconds kElapsedTick{250};

}  // namespace

BuildRunner::BuildRunner(Platform& platform, std::filesystem::path engineFolder, std::function<void()> endProgram)
    : platform_(platform), engine_(std::move(engineFolder)), endProgram_(std::move(endProgram)) {}

BuildRunner::~BuildRunner() = default;

BuildRun BuildRunner::run(const BuildRequest& request, const std::function<void(std::chrono::seconds)>& elapsed) {
    BuildRun run;
    run.libraryProblem = engine_.load();
    if (!run.libraryProblem.empty()) return run;
    const auto started = std::chrono::steady_clock::now();
    const auto tick = [&] {
        if (elapsed)
            elapsed(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started));
    };
    // Reports zero seconds at once instead of after the first quarter second.
    tick();
    building_ = true;
    const auto done = [this] {
        building_ = false;
        // A question still open asks about a build that is over.
        if (question_) question_->setText(QString::fromLatin1(kEndNowQuestion));
    };
    try {
        runAsideWhileEventsRun([&] { run.outcome = runEngine(engine_, request); }, kElapsedTick, tick);
    } catch (...) {
        // A failed build must clear building_ too, or each later close would be held back.
        done();
        throw;
    }
    done();
    return run;
}

void BuildRunner::closeRequested() {
    // One question at a time, and none after a yes.
    if (!building_ || endAfterBuild_ || question_) return;
    question_ = platform_.askAside(QString::fromLatin1(kEndAfterBuildQuestion), [this](bool yes) { answered(yes); });
}

void BuildRunner::answered(bool yes) {
    // The question has closed; its handle goes with it.
    const std::unique_ptr<OpenQuestion> closed = std::move(question_);
    if (!yes) return;
    if (building_)
        endAfterBuild_ = true;
    else
        endProgram_();
}

}  // namespace lumora
