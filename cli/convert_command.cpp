#include "commands.h"

namespace lumora::cli {

int runConvert(const ConvertOptions&, const CommandRun& run) { return failure(run.err, "not available yet"); }

}  // namespace lumora::cli
