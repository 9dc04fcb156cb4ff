#include "commands.h"

namespace lumora::cli {

int runCv(const CvOptions&, const CommandRun& run) { return failure(run.err, "not available yet"); }

}  // namespace lumora::cli
