// The console's commands: one a line, each answered by at least one line.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "host/shell/ConsoleCommands.h"
#include "host/shell/HostState.h"
#include "host/shell/MfdDisplays.h"
#include "host/shell/ScenarioFile.h"
#include "host/shell/Session.h"

namespace simhost {
namespace {

constexpr int kConsoleMfdSize = 400;
// Fits a 32-bit long, so ParseLong can read any accepted count on Windows too.
constexpr long kMaxStepsPerCommand = 100000000;

// Strips spaces, tabs and carriage returns, so a line that ended in CR LF matches like any other.
// Text of nothing else gives an empty string; blanks inside the text stay.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Takes the text only if strtod consumes all of it: "12x" stops at x and fails, as do "inf" and
// "nan" by the finite check. On failure *out keeps its old value.
bool ParseDouble(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old ERANGE would
  // reject a good number.
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Like ParseDouble but for base 10 only: "010" is 10, while "0x10" stops at x and fails.
bool ParseLong(const std::string& text, long* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE) return false;
  *out = v;
  return true;
}

using Handler = void (*)(Session&, const std::string& args);

// Returns void so that a handler can report and leave in one statement, `return Error(...)`.
void Error(Session& s, const std::string& what) { s.Out() << "error: " << what << '\n'; }

void CmdStep(Session& s, const std::string& args) {
  long n = 1;
  // With no argument n keeps its 1. The range tests come after ParseLong because they read the n
  // that it writes.
  if (!args.empty() && (!ParseLong(args, &n) || n < 1 || n > kMaxStepsPerCommand)) {
    return Error(
        s, "step needs a whole number of steps from 1 to " + std::to_string(kMaxStepsPerCommand));
  }
  s.Steps(n);
  s.Out() << "step " << n << ": mjd " << FormatNumber(s.Host().world.Mjd()) << '\n';
}

void CmdRun(Session& s, const std::string& args) {
  double seconds = 0;
  if (!ParseDouble(args, &seconds) || seconds < 0) {
    return Error(s, "run needs a number of simulated seconds, 0 or more");
  }
  s.RunFor(seconds);
  s.Out() << "run " << args << ": mjd " << FormatNumber(s.Host().world.Mjd()) << '\n';
}

void CmdUntil(Session& s, const std::string& args) {
  double mjd = 0;
  if (!ParseDouble(args, &mjd)) return Error(s, "until needs an MJD");
  const double now = s.Host().world.Mjd();
  // Must come before RunFor, which would otherwise get a negative duration. An MJD equal to now
  // passes and runs for 0 seconds.
  if (mjd < now) return Error(s, "MJD " + args + " has passed (now " + FormatNumber(now) + ")");
  // MJD counts days and RunFor takes seconds: from 51982.25 until 51982.5 is 0.25 * 86400 = 21600
  // seconds.
  s.RunFor((mjd - now) * 86400.0);
  s.Out() << "until " << args << ": mjd " << FormatNumber(s.Host().world.Mjd()) << '\n';
}

void CmdWarp(Session& s, const std::string& args) {
  double f = 0;
  if (!ParseDouble(args, &f) || f <= 0) return Error(s, "warp needs a factor above 0");
  SetTimeAcc(s.Host(), f);
  // Prints the factor read back from the host, not the one typed, so the answer shows what is in
  // force.
  s.Out() << "warp: " << FormatNumber(s.Host().timeAcc) << '\n';
}

void CmdFocus(Session& s, const std::string& args) {
  // The whole argument is the name, so a vessel name with spaces needs no quotes.
  Vessel* v = s.Host().world.FindVessel(args);
  if (v == nullptr) return Error(s, "no vessel named \"" + args + "\"");
  SetFocusVessel(s.Host(), v);
  s.Out() << "focus: " << v->Name() << '\n';
}

void CmdDelete(Session& s, const std::string& args) {
  Vessel* v = s.Host().world.FindVessel(args);
  if (v == nullptr) return Error(s, "no vessel named \"" + args + "\"");
  DeleteHostVessel(s.Host(), v);
  // Uses the typed name, since v must not be read once the vessel is deleted.
  s.Out() << "deleted: " << args << '\n';
}

void CmdSave(Session& s, const std::string& args) {
  if (args.empty()) return Error(s, "save needs a file name");
  if (!s.Save(args)) return Error(s, "cannot write " + args);
  s.Out() << "saved: " << args << '\n';
}

void CmdStatus(Session& s, const std::string&) { PrintStatus(s.Host(), s.Out()); }

void CmdSleep(Session& s, const std::string& args) {
  long ms = 0;
  if (!ParseLong(args, &ms) || ms < 0) return Error(s, "sleep needs milliseconds, 0 or more");
  s.Sleep(std::chrono::milliseconds(ms));
  s.Out() << "slept: " << ms << '\n';
}

void CmdQuit(Session& s, const std::string&) {
  // Only raises the flag; the answer below is still written and flushed before the command
  // returns.
  s.quit = true;
  s.Out() << "quit\n";
}

// Reports the missing display itself, so callers just return on false.
bool HaveMfd(Session& s) {
  if (MfdDisplayObject(s.consoleMfd) != nullptr) return true;
  Error(s, "no MFD open (mfd open MODE)");
  return false;
}

// Splits off the first word as the action and keeps the trimmed remainder whole, so mode and file
// names may contain spaces. With no arguments the action stays empty and falls through to the
// usage error. The console has one display at a time, held in s.consoleMfd.
void CmdMfd(Session& s, const std::string& args) {
  std::istringstream in(args);
  std::string action;
  in >> action;
  std::string rest;
  std::getline(in, rest);
  rest = Trim(rest);
  if (action == "open") {
    if (rest.empty()) return Error(s, "mfd open needs a mode name");
    CloseMfdDisplay(s.consoleMfd);
    // Cleared before the new open is tried, so a failed open leaves no display rather than the id
    // of the closed one.
    s.consoleMfd = -1;
    HostState& h = s.Host();
    MfdId id = OpenMfdDisplay(rest, kConsoleMfdSize, kConsoleMfdSize, InterfaceOf(h, h.focus));
    if (id < 0) return Error(s, "cannot open MFD mode \"" + rest + "\"");
    s.consoleMfd = id;
    RedrawMfdDisplay(id);
    s.Out() << "mfd open: " << rest << '\n';
  } else if (action == "press") {
    long n = 0;
    if (!ParseLong(rest, &n) || n < 0 || n > 11)
      return Error(s, "mfd press needs a button 0 to 11");
    if (!HaveMfd(s)) return;
    const bool consumed = PressMfdButton(s.consoleMfd, int(n), PANEL_MOUSE_LBDOWN);
    RedrawDueMfdDisplays(s.Host().stepIndex, 0);  // an invalidated display redraws at once
    s.Out() << "mfd press " << n << ": " << (consumed ? "consumed" : "ignored") << '\n';
  } else if (action == "buttons") {
    if (!HaveMfd(s)) return;
    const auto labels = MfdButtonLabels(s.consoleMfd);
    for (size_t i = 0; i < labels.size(); ++i)
      s.Out() << "button " << i << ": " << labels[i] << '\n';
    const auto menu = MfdButtonMenu(s.consoleMfd);
    for (size_t i = 0; i < menu.size(); ++i) s.Out() << "menu " << i << ": " << menu[i] << '\n';
    s.Out() << "buttons: " << labels.size() << '\n';
  } else if (action == "png") {
    if (rest.empty()) return Error(s, "mfd png needs a file name");
    if (!HaveMfd(s)) return;
    // Redraws first so that the picture shows the present state, not that of the last redraw.
    RedrawMfdDisplay(s.consoleMfd);
    if (!WriteMfdPng(s.consoleMfd, rest)) return Error(s, "cannot write " + rest);
    s.Out() << "mfd png: " << rest << '\n';
  } else if (action == "close") {
    CloseMfdDisplay(s.consoleMfd);
    s.consoleMfd = -1;
    s.Out() << "mfd close\n";
  } else if (action == "modes") {
    for (const auto& m : MfdModes()) s.Out() << "mode: " << m.name << '\n';
    s.Out() << "modes: " << MfdModes().size() << '\n';
  } else {
    Error(s, "mfd needs open MODE, press N, buttons, png FILE, close or modes");
  }
}

// Declared ahead because the table names CmdHelp and CmdHelp walks the table.
void CmdHelp(Session& s, const std::string&);

// Built at the first call and shared after that. The map orders by name, so help lists "delete"
// first whatever the order of the rows. A new built-in needs only a handler and a row here.
const std::map<std::string, std::pair<Handler, const char*>>& Builtins() {
  static const std::map<std::string, std::pair<Handler, const char*>> table = {
      {"step", {CmdStep, "step [N]: run N steps (default 1)"}},
      {"run", {CmdRun, "run SECONDS: run for simulated seconds"}},
      {"until", {CmdUntil, "until MJD: run up to a date"}},
      {"warp", {CmdWarp, "warp FACTOR: set the time acceleration"}},
      {"focus", {CmdFocus, "focus NAME: make a vessel the focus"}},
      {"delete", {CmdDelete, "delete NAME: delete a vessel"}},
      {"save", {CmdSave, "save FILE: write the scenario"}},
      {"status", {CmdStatus, "status: key: value lines up to end-status"}},
      {"mfd", {CmdMfd, "mfd open MODE | press N | buttons | png FILE | close | modes"}},
      {"sleep", {CmdSleep, "sleep MS: wall-clock pause while the simulation runs"}},
      {"quit", {CmdQuit, "quit: end the run"}},
      {"help", {CmdHelp, "help: this list"}},
  };
  return table;
}

void CmdHelp(Session& s, const std::string&) {
  for (const auto& [name, entry] : Builtins()) s.Out() << "help: " << entry.second << '\n';
  for (const auto& c : RegisteredConsoleCommands()) s.Out() << "help: " << c.help << '\n';
}

}  // namespace

// Runs one line: "mfd  open Orbit" becomes the name "mfd" and the arguments "open Orbit", and the
// handler writes its answer to the session's output. Blank lines and those starting with # give no
// answer.
void ExecuteConsoleLine(Session& session, const std::string& raw) {
  const std::string line = Trim(raw);
  if (line.empty() || line[0] == '#') return;
  const size_t sp = line.find_first_of(" \t");
  // Without a blank sp is npos, and substr then takes the whole line as the name.
  const std::string name = line.substr(0, sp);
  const std::string args = sp == std::string::npos ? std::string() : Trim(line.substr(sp + 1));
  auto it = Builtins().find(name);
  // Built-ins are looked up first, so a registered command of the same name is not reached from
  // here.
  if (it != Builtins().end()) {
    it->second.first(session, args);
  } else if (!RunConsoleCommand(name, args, session.Out())) {
    Error(session, "unknown command \"" + name + "\" (help lists the commands)");
  }
  // Pushes the answer out now, so a program driving the console through a pipe is not left waiting
  // on a buffer.
  session.Out().flush();
}

}  // namespace simhost
