#include "commands.h"

namespace lumora::cli {

int runScale(const ScaleOptions&, const CommandRun& run) { return failure(run.err, "not available yet"); }

}  // namespace lumora::cli
