// The commands of lumora-cli, in the order the help lists them.
//
// A command is one file, cli/<name>_command.cpp, that defines
// setup_<name>(CommandParser&): it adds the subcommand, declares its options
// beside the runner that reads them, and names the runner.  Adding a command
// is that file and its name in this list; nothing else names it.
#pragma once

#include "cli/cli_options.h"

#define LUMORA_CLI_COMMANDS(X) X(build) X(evaluate) X(convert) X(predict) X(scale) X(cv) X(export) X(plot)

namespace lumora::cli {

#define LUMORA_DECLARE_COMMAND(name) void setup_##name(CommandParser& parser);
LUMORA_CLI_COMMANDS(LUMORA_DECLARE_COMMAND)
#undef LUMORA_DECLARE_COMMAND

#define LUMORA_COMMAND_SETUP(name) &setup_##name,
inline constexpr CommandSetup kCommands[] = {LUMORA_CLI_COMMANDS(LUMORA_COMMAND_SETUP)};
#undef LUMORA_COMMAND_SETUP

}  // namespace lumora::cli
