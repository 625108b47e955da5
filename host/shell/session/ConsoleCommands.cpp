/*
 * Keeps a table of named console commands behind one mutex: registering stores or replaces an
 * entry, running looks one up by name, and listing copies out names and help in name order.
 */
#include "host/shell/session/ConsoleCommands.h"

#include <exception>
#include <map>
#include <mutex>

namespace simhost {
namespace {

struct Entry {
  std::string help;
  ConsoleHandler handler;
};

struct Registry {
  std::mutex m;
  std::map<std::string, Entry> commands;
};

// Built on first use, so a registration from another source file's static initialiser finds it
// ready.
Registry& Commands() {
  static Registry r;
  return r;
}

}  // namespace

bool RegisterConsoleCommand(const std::string& name, const std::string& help,
                            ConsoleHandler handler) {
  Registry& r = Commands();
  std::lock_guard<std::mutex> lock(r.m);
  r.commands[name] = Entry{help, std::move(handler)};
  return true;
}

bool RunConsoleCommand(const std::string& name, const std::string& args, std::ostream& out) {
  ConsoleHandler handler;
  {
    Registry& r = Commands();
    std::lock_guard<std::mutex> lock(r.m);
    auto it = r.commands.find(name);
    if (it == r.commands.end()) return false;
    // Copied so that the handler runs without the lock. It may then register or list commands
    // itself, which would otherwise lock the mutex twice on one thread.
    handler = it->second.handler;
  }
  try {
    handler(args, out);
  } catch (const std::exception& e) {
    out << "error: " << name << ": " << e.what() << '\n';
  } catch (...) {
    out << "error: " << name << ": unknown failure\n";
  }
  return true;
}

std::vector<ConsoleCommandInfo> RegisteredConsoleCommands() {
  Registry& r = Commands();
  std::lock_guard<std::mutex> lock(r.m);
  std::vector<ConsoleCommandInfo> list;
  for (const auto& [name, e] : r.commands) list.push_back({name, e.help});
  return list;
}

}  // namespace simhost
