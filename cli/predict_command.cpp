#include "commands.h"

namespace lumora::cli {

int runPredict(const PredictOptions&, const CommandRun& run) { return failure(run.err, "not available yet"); }

}  // namespace lumora::cli
