// One engine build from lumora-cli: the checks before it and the call with
// the engine's text kept off standard output.  Shared by build and cv.
#pragma once

#include <optional>
#include <string>

#include "cli/cli.h"
#include "binding/engine_binding.h"
#include "data/training_selection.h"
#include "data/vector_set.h"

namespace lumora::cli {

struct EngineRun {
    BuildOutcome outcome;
    double seconds = 0;
};

// Why a build of this selection cannot fit in memory, or nothing: better
// said before the engine starts than found out by the system's OOM killer.
std::string memoryShortage(const Selection& selection, const CliContext& context);

// Why no network of the set's dimension can ever be built, or nothing.
std::string dimensionTooLarge(const VectorSet& set);

// The engine reads LUMORA_THREADS at every build; without --threads it uses
// every allowed core.
void setEngineThreads(const std::optional<int>& threads);

// The engine's progress text goes to standard error (nowhere on a terminal,
// where a line shows how far the build is, or when standard error is
// closed), never to standard output.  Many builds in a row (cv) drop it
// altogether.  `which` names this build among several on that line.
enum class EngineText { ToStandardError, Dropped };
EngineRun runEngineQuietly(const EngineLibrary& engine, const BuildRequest& request, const CliContext& context,
                           EngineText text = EngineText::ToStandardError, std::string which = {});

}  // namespace lumora::cli
