// winhost's own console commands: custom commands of modules ("cmd"), the
// end and start of a simulation run ("simulation"), and the delivery of
// posted window messages after each of them and between frames.
#include <chrono>
#include <ostream>
#include <string>

#include "host/shell/api/HostState.h"
#include "host/shell/session/ConsoleCommands.h"
#include "host/shell/session/Session.h"
#include "host/shell/windows/WindowHost.h"
#include "host/winhost/HostDialogs.h"

namespace winhost {
namespace {

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r' || s.back() == '\t')) s.pop_back();
  return s;
}

void CmdCommand(const std::string& args, std::ostream& out) {
  const std::string label = Trimmed(args);
  if (label.empty()) {
    for (const auto& c : simhost::windows::CustomCommands()) {
      out << "command " << c.id << ' ' << c.label << '\n';
    }
    return;
  }
  const bool ran = simhost::windows::RunCustomCommand(label);
  // What the command opened gets its posted messages before the next line.
  PumpWindowMessages();
  if (!ran) {
    out << "error: no custom command \"" << label << "\"\n";
    return;
  }
  out << "cmd: " << label << " done\n";
}

// A new run reuses the loaded modules and the world as it stands, as the
// host does when the pilot ends a simulation and starts the next.
void SimulationCommand(const std::string& args, std::ostream& out) {
  simhost::HostState* host = simhost::CurrentHost();
  const std::string action = Trimmed(args);
  if (host == nullptr) {
    out << "error: simulation: no world\n";
  } else if (action == "end" && host->running) {
    simhost::EndHostSimulation(*host);
    out << "simulation: ended\n";
  } else if (action == "start" && !host->running) {
    simhost::StartSimulationRun(*host);
    out << "simulation: started\n";
  } else if (action == "end" || action == "start") {
    out << "error: simulation: " << (host->running ? "running" : "not running") << " already\n";
  } else {
    out << "error: simulation needs end or start\n";
  }
  PumpWindowMessages();
}

// The window loop of a Windows host between frames, at most every 10 ms of
// wall-clock time, so that a fast run of many steps does not pay for it.
void PumpBetweenFrames() {
  static std::chrono::steady_clock::time_point last{};
  const auto now = std::chrono::steady_clock::now();
  if (now - last < std::chrono::milliseconds(10)) return;
  last = now;
  PumpWindowMessages();
}

const bool kRegistered =
    simhost::RegisterConsoleCommand("cmd", "cmd LABEL: run a custom command (no label: list them)",
                                    CmdCommand) &&
    simhost::RegisterConsoleCommand(
        "simulation", "simulation end|start: end the simulation run, or start a new one",
        SimulationCommand) &&
    [] {
      simhost::SetAfterStepHook(&PumpBetweenFrames);
      return true;
    }();

}  // namespace
}  // namespace winhost
