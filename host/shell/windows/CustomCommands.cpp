// Custom commands that modules register with the host; the console's
// "cmd LABEL" runs one.
#include <mutex>
#include <string>
#include <vector>

#include "host/shell/api/ThrowPoint.h"
#include "host/shell/windows/WindowHost.h"

namespace simhost::windows {
namespace {

struct Command {
  DWORD id;
  std::string label;
  std::string description;
  CustomFunc func;
  void* context;
};

struct Registry {
  std::mutex mutex;
  std::vector<Command> commands;
  DWORD nextId = 1;
};

// Never destroyed: modules withdraw their commands when they are unloaded,
// which may be during the exit of the process.
Registry& Commands() {
  static Registry* registry = new Registry;
  return *registry;
}

}  // namespace

std::vector<CustomCommandInfo> CustomCommands() {
  Registry& r = Commands();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::vector<CustomCommandInfo> list;
  for (const Command& c : r.commands) list.push_back({c.id, c.label, c.description});
  return list;
}

bool RunCustomCommand(const std::string& label) {
  CustomFunc func = nullptr;
  void* context = nullptr;
  {
    Registry& r = Commands();
    std::lock_guard<std::mutex> lock(r.mutex);
    for (const Command& c : r.commands) {
      if (c.label == label) {
        func = c.func;
        context = c.context;
        break;
      }
    }
  }
  if (func == nullptr) return false;
  // The command may register or withdraw commands; no lock is held here.
  func(context);
  return true;
}

}  // namespace simhost::windows

using simhost::windows::Commands;

DWORD oapiRegisterCustomCmd(char* label, char* desc, CustomFunc func, void* context) {
  simhost::InjectedThrowPoint("oapiRegisterCustomCmd");
  if (label == nullptr || *label == '\0' || func == nullptr) {
    static char kNeedsLabel[] = "oapiRegisterCustomCmd: a command needs a label and a function";
    oapiWriteLog(kNeedsLabel);
    return 0;
  }
  auto& r = Commands();
  std::lock_guard<std::mutex> lock(r.mutex);
  DWORD id = r.nextId++;
  r.commands.push_back({id, label, desc != nullptr ? desc : "", func, context});
  return id;
}

bool oapiUnregisterCustomCmd(int cmdId) {
  simhost::InjectedThrowPoint("oapiUnregisterCustomCmd");
  auto& r = Commands();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto it = r.commands.begin(); it != r.commands.end(); ++it) {
    if (static_cast<int>(it->id) == cmdId) {
      r.commands.erase(it);
      return true;
    }
  }
  return false;
}
