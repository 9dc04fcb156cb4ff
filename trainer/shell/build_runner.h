// Runs the engine for the window, without being part of it: loads the
// library at the first build and keeps it, runs each build on a worker
// thread while the window keeps handling its events, and holds a close
// asked for during a build until the build is done.
#pragma once

#include <QString>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "binding/engine_binding.h"

namespace lumora {

class OpenQuestion;
class Platform;

struct BuildRun {
    BuildOutcome outcome;
    // Why the engine could not be loaded; empty when it ran.
    std::string libraryProblem;
};

class BuildRunner {
public:
    // `endProgram` ends the program when the user chose so, once no build
    // runs any more.
    BuildRunner(Platform& platform, std::filesystem::path engineFolder, std::function<void()> endProgram);
    ~BuildRunner();
    BuildRunner(const BuildRunner&) = delete;
    BuildRunner& operator=(const BuildRunner&) = delete;

    // Loads the engine if needed and runs `request`; `elapsed` runs every
    // quarter second meanwhile, with the time since the start.  The
    // request's vectors must stay untouched until this returns.
    BuildRun run(const BuildRequest& request, const std::function<void(std::chrono::seconds)>& elapsed);

    bool building() const { return building_; }
    // The user asked to close the window during a build: the engine cannot
    // be stopped, so the user is asked whether to end once it is done.
    void closeRequested();
    // The user answered yes while the build was running.
    bool endAfterBuild() const { return endAfterBuild_; }

private:
    void answered(bool yes);

    Platform& platform_;
    EngineLibrary engine_;
    std::function<void()> endProgram_;
    bool building_ = false;
    bool endAfterBuild_ = false;
    // The question about ending, while it is open.
    std::unique_ptr<OpenQuestion> question_;
};

// The question while the build runs, and what it becomes once the build is
// done and it is still open.
inline constexpr char kEndAfterBuildQuestion[] =
    "A network is being built, and the engine cannot be stopped. End the program when the build is done?";
inline constexpr char kEndNowQuestion[] = "The network has been built. End the program now?";

}  // namespace lumora
