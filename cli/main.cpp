// lumora-cli: the batch front end.  Everything but the locale probe and the
// standard streams is in runCli.
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/standard_output_redirect.h"
#include "common/app_folder.h"
#include "common/number_format_probe.h"
#include "common/system_memory.h"

#if defined(_WIN32)
#include <io.h>
#define LUMORA_ISATTY _isatty
#else
#include <unistd.h>
#define LUMORA_ISATTY isatty
#endif

int main(int argc, char* argv[]) {
    lumora::cli::openClosedStandardStreams();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const lumora::cli::CliContext context{lumora::NumberFormatProbe(), lumora::applicationFolder(),
                                          LUMORA_ISATTY(2) != 0, lumora::availableMemoryBytes};
    const int status = lumora::cli::runCli(args, std::cout, std::cerr, context);
    // What the C library still holds for standard output must reach it too.
    if ((std::fflush(stdout) != 0 || std::ferror(stdout) != 0) && status == lumora::cli::kSuccess) {
        std::cerr << "lumora-cli: could not write to standard output\n";
        return lumora::cli::kFailure;
    }
    return status;
}
