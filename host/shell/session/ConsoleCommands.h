// Registry of console commands that parts of the host add without editing
// the console itself (for example `cmd LABEL` and `windows`). Handlers run
// on the simulation thread, between two steps, one command at a time.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace simhost {

// args: the text after the command name, leading blanks removed.
// Write the answer lines to out, each ending in '\n'.
using ConsoleHandler = std::function<void(const std::string& args, std::ostream& out)>;

// Adds or replaces a command. Safe during static initialisation, e.g.
//   static const bool registered = simhost::RegisterConsoleCommand("windows", "...", Fn);
bool RegisterConsoleCommand(const std::string& name, const std::string& help,
                            ConsoleHandler handler);

// Runs a registered command; false when no command of that name exists.
// An exception from the handler is reported on out and does not escape.
bool RunConsoleCommand(const std::string& name, const std::string& args, std::ostream& out);

struct ConsoleCommandInfo {
  std::string name;
  std::string help;
};
std::vector<ConsoleCommandInfo> RegisteredConsoleCommands();

}  // namespace simhost
