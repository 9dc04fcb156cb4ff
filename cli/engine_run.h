// The checks before a build of lumora-cli, shared by build and cv (the
// builds themselves run through the core's fit).
#pragma once

#include <optional>
#include <string>

#include "cli/cli.h"
#include "binding/engine_binding.h"
#include "data/training_selection.h"
#include "data/vector_set.h"

namespace lumora::cli {

// Why a build of this selection cannot fit in memory, or nothing: better
// said before the engine starts than found out by the system's OOM killer.
std::string memoryShortage(const Selection& selection, const CliContext& context);

// Why no network of the set's dimension can ever be built, or nothing.
std::string dimensionTooLarge(const VectorSet& set);

}  // namespace lumora::cli
