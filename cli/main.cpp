// lumora-cli: the batch front end.  Everything but the locale probe and the
// standard streams is in runCli.
#include <iostream>
#include <string>
#include <vector>

#include "app_folder.h"
#include "cli.h"
#include "number_format_probe.h"

int main(int argc, char* argv[]) {
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const lumora::cli::CliContext context{lumora::NumberFormatProbe(), lumora::applicationFolder()};
    return lumora::cli::runCli(args, std::cout, std::cerr, context);
}
