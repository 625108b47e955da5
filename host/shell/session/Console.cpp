// The console's commands: one a line, each answered by at least one line.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>

#include "host/shell/api/HostState.h"
#include "host/shell/api/MfdDisplays.h"
#include "host/shell/pictures/MfdFrame.h"
#include "host/shell/session/ConsoleCommands.h"
#include "host/shell/session/ConsoleSuggestion.h"
#include "host/shell/session/ScenarioFile.h"
#include "host/shell/session/Session.h"

namespace simhost {
namespace {

constexpr int kConsoleMfdSize = 400;
constexpr int kMfdButtons = 12;  // the host's buttons per display

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// Takes the whole text or nothing: "10s", "inf" and "nan" are refused, and *out is written only on
// success, so a caller's default survives a failure.
bool ParseDouble(const std::string& text, double* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success; without this line an
  // earlier ERANGE would make a good number fail.
  errno = 0;
  double v = std::strtod(text.c_str(), &end);
  if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
  *out = v;
  return true;
}

// Decimal only, with the same all-or-nothing rule as ParseDouble: "010" is 10, while "0x10" and
// "1.5" stop before their end and are refused.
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

// Returns void so that a handler can report and leave in one statement, return Error(...).
void Error(Session& s, const std::string& what) { s.Out() << "error: " << what << '\n'; }

// True when a command that takes nothing was given nothing; else one error line.
bool NoArguments(Session& s, const std::string& command, const std::string& args) {
  if (args.empty()) return true;
  Error(s, command + " takes no arguments (got \"" + args + "\")");
  return false;
}

void CmdStep(Session& s, const std::string& args) {
  long n = 1;
  // Empty arguments skip the parsing and keep n at 1. The upper bound holds a single command to
  // the limit that the run commands have too.
  if (!args.empty() && (!ParseLong(args, &n) || n < 1 || n > kMaxStepsPerCommand)) {
    return Error(
        s, "step needs a whole number of steps from 1 to " + std::to_string(kMaxStepsPerCommand));
  }
  s.Steps(n);
  s.Out() << "step " << n << ": mjd " << FormatNumber(s.Host().world.Mjd()) << '\n';
}

// The steps a run of simSeconds takes at the present warp and frame length.
double StepsFor(Session& s, double simSeconds) {
  // One step covers frameLength * timeAcc simulated seconds: 3600 s with frames of 0.05 s at warp
  // 10 is 3600 / 0.5 = 7200 steps.
  return simSeconds / (s.Host().frameLength * s.Host().timeAcc);
}

// Refuses a run the console could not finish (one error line); true when it may go ahead.
bool RunFits(Session& s, const std::string& what, double simSeconds) {
  // An estimate from the warp at the start. If the warp drops during the run, more steps are
  // needed than were counted here, which is why AnswerRun still has a case for the step limit.
  const double steps = StepsFor(s, simSeconds);
  if (steps <= double(kMaxStepsPerCommand)) return true;
  char count[32];
  // Rounded up, as a part of a step takes a whole one. A need of 10000000.2 steps thus reads
  // 10000001 and not the very limit it is said to exceed.
  std::snprintf(count, sizeof count, "%.0f", std::ceil(steps));
  Error(s, what + " needs " + count + " steps at warp " + FormatNumber(s.Host().timeAcc) +
               " and dt " + FormatNumber(s.Host().frameLength) + " s; one command runs at most " +
               std::to_string(kMaxStepsPerCommand) +
               " steps (raise the warp or --dt, or run in parts)");
  return false;
}

// The answer of a run: "WHAT: mjd X" when done, else one error line.
void AnswerRun(Session& s, const std::string& what, RunEnd end) {
  // Read after the run has ended, so the error answers also tell how far the simulation got.
  const std::string mjd = FormatNumber(s.Host().world.Mjd());
  switch (end) {
    case RunEnd::kDone:
      s.Out() << what << ": mjd " << mjd << '\n';
      break;
    case RunEnd::kInterrupted:
      Error(s, what + ": interrupted at mjd " + mjd);
      break;
    case RunEnd::kStepLimit:
      Error(s, what + ": stopped after " + std::to_string(kMaxStepsPerCommand) + " steps at mjd " +
                   mjd + " (the warp came down on the way)");
      break;
    case RunEnd::kStalled:
      Error(s, what + ": the clock stopped at mjd " + mjd);
      break;
  }
}

// Parses, checks the step count, then runs; a refused run has not moved the clock. The answer
// repeats the number as it was typed.
void CmdRun(Session& s, const std::string& args) {
  double seconds = 0;
  if (!ParseDouble(args, &seconds) || seconds < 0) {
    return Error(s, "run needs a number of simulated seconds, 0 or more");
  }
  if (!RunFits(s, "run " + args, seconds)) return;
  AnswerRun(s, "run " + args, s.RunFor(seconds, "run"));
}

void CmdUntil(Session& s, const std::string& args) {
  double mjd = 0;
  if (!ParseDouble(args, &mjd)) return Error(s, "until needs an MJD");
  const double now = s.Host().world.Mjd();
  if (mjd < now) return Error(s, "MJD " + args + " has passed (now " + FormatNumber(now) + ")");
  // An MJD counts days, so half a day ahead becomes 43200 s. A date equal to the present one
  // passes the test above and asks for a run of 0 s.
  const double seconds = (mjd - now) * 86400.0;
  if (!RunFits(s, "until " + args, seconds)) return;
  AnswerRun(s, "until " + args, s.RunFor(seconds, "until"));
}

void CmdWarp(Session& s, const std::string& args) {
  if (args.empty()) {
    s.Out() << "warp: " << FormatNumber(s.Host().timeAcc) << '\n';
    return;
  }
  double f = 0;
  if (!ParseDouble(args, &f) || f <= 0) return Error(s, "warp needs a factor above 0");
  SetTimeAcc(s.Host(), f);
  // Read back from the host, not echoed from the argument, so the answer shows the factor now in
  // force.
  s.Out() << "warp: " << FormatNumber(s.Host().timeAcc) << '\n';
  // Must come before the check at the end of ExecuteConsoleLine. That one reports changes as made
  // by a module; this one reports the new warp as the console's and records it, so the later check
  // finds nothing to tell.
  s.events.Check(s.Host(), "console", s.Output());
}

void CmdFocus(Session& s, const std::string& args) {
  Vessel* v = s.Host().world.FindVessel(args);
  if (v == nullptr) return Error(s, "no vessel named \"" + args + "\"");
  SetFocusVessel(s.Host(), v);
  s.Out() << "focus: " << v->Name() << '\n';
}

void CmdDelete(Session& s, const std::string& args) {
  Vessel* v = s.Host().world.FindVessel(args);
  if (v == nullptr) return Error(s, "no vessel named \"" + args + "\"");
  DeleteHostVessel(s.Host(), v);
  // Prints the argument because v must not be used once the vessel has been deleted.
  s.Out() << "deleted: " << args << '\n';
}

void CmdSave(Session& s, const std::string& args) {
  if (args.empty()) return Error(s, "save needs a file name");
  if (!s.Save(args)) return Error(s, "cannot write " + args);
  s.Out() << "saved: " << args << '\n';
}

void CmdStatus(Session& s, const std::string& args) {
  if (NoArguments(s, "status", args)) PrintStatus(s.Host(), s.Out());
}

void CmdSleep(Session& s, const std::string& args) {
  long ms = 0;
  if (!ParseLong(args, &ms) || ms < 0) return Error(s, "sleep needs milliseconds, 0 or more");
  s.Sleep(std::chrono::milliseconds(ms));
  s.Out() << "slept: " << ms << '\n';
}

void CmdQuit(Session& s, const std::string& args) {
  if (!NoArguments(s, "quit", args)) return;
  // Only sets the flag. The rest of ExecuteConsoleLine still runs, so events of this command are
  // reported before the session's owner can act on it.
  s.quit = true;
  s.Out() << "quit\n";
}

bool HaveMfd(Session& s) {
  // Asks for the display itself instead of comparing the id with -1, so an id whose display no
  // longer exists also counts as no MFD open.
  if (MfdDisplayObject(s.consoleMfd) != nullptr) return true;
  Error(s, "no MFD open (mfd open MODE)");
  return false;
}

// Collects the words a redraw put on the display, whatever their position or colour. The host's
// title is recorded under "Title" and so left out. Sorting is required by the set_difference calls
// in PressOutcome; duplicates are kept.
std::vector<std::string> TextsOf(const std::vector<SketchCall>& calls) {
  std::vector<std::string> texts;
  for (const auto& c : calls) {
    if (c.op == "Text" || c.op == "TextBox") texts.push_back(c.text);
  }
  std::sort(texts.begin(), texts.end());
  return texts;
}

// What a press did, as the display shows it: a word that appeared means
// "on", one that went away "off" (the other way round for a word such as
// "No Bank" that names the switch being off).
std::string PressOutcome(const std::vector<std::string>& before,
                         const std::vector<std::string>& after) {
  std::vector<std::string> shown, gone;
  // Equal texts are matched one for one: a word drawn once before and twice after counts as shown
  // once.
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                      std::back_inserter(shown));
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(),
                      std::back_inserter(gone));
  auto negative = [](const std::string& t) { return t.rfind("No ", 0) == 0; };
  // Only a single change can be read as a switch. "Bank" appearing alone gives on, "No Bank"
  // appearing alone gives off; the next test treats a word that went away the opposite way.
  if (shown.size() == 1 && gone.empty()) {
    return std::string(negative(shown[0]) ? "off" : "on") + " (\"" + shown[0] + "\" shown)";
  }
  if (gone.size() == 1 && shown.empty()) {
    return std::string(negative(gone[0]) ? "on" : "off") + " (\"" + gone[0] + "\" gone)";
  }
  if (shown.empty() && gone.empty()) return "pressed (the display shows no change)";
  std::string text = "pressed (";
  // With several changes no state is claimed, only what was seen: a word A replaced by B reads:
  // pressed ("B" shown, "A" gone).
  for (const auto& t : shown) text += "\"" + t + "\" shown, ";
  for (const auto& t : gone) text += "\"" + t + "\" gone, ";
  // Cuts the last comma and blank. The list cannot be empty here, since the case without changes
  // has returned above.
  return text.substr(0, text.size() - 2) + ")";
}

// Presses a button of the console's display and says what it did.
void PressButton(Session& s, int n) {
  const auto labels = MfdButtonLabels(s.consoleMfd);
  // CmdMfd has already limited n to 0 to 11, so the cast cannot wrap. A display may have fewer
  // labels than that, and an empty label means the button is not in use.
  if (size_t(n) >= labels.size() || labels[size_t(n)].empty()) {
    std::string list;
    for (size_t i = 0; i < labels.size(); ++i) {
      if (!labels[i].empty())
        list += (list.empty() ? "" : ", ") + std::to_string(i) + " " + labels[i];
    }
    return Error(s, "mfd press " + std::to_string(n) + ": this display has no button " +
                        std::to_string(n) + " (buttons: " + (list.empty() ? "none" : list) + ")");
  }
  // Taken from a copy made before the press, so the answer names the button as the user saw it
  // even if the press changes the labels.
  const std::string& label = labels[size_t(n)];
  // Redrawn just before the press, so that text which changed since the last redraw is not taken
  // for an effect of the button. The second redraw shows the state after it.
  const auto before = TextsOf(RedrawMfdDisplay(s.consoleMfd));
  const bool consumed = PressMfdButton(s.consoleMfd, n, PANEL_MOUSE_LBDOWN);
  const auto after = TextsOf(RedrawMfdDisplay(s.consoleMfd));
  if (!consumed) {
    return Error(s, "mfd press " + std::to_string(n) + ": " + label + ": the display ignored it");
  }
  s.Out() << "mfd press " << n << ": " << label << ": " << PressOutcome(before, after) << '\n';
}

// The first word picks the action and the rest of the line is its argument, trimmed but with inner
// blanks kept, so mode names and file names may contain spaces.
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
    // The console has one display at a time. The id is cleared before the new one is opened, so a
    // mode that fails to open leaves no MFD, not the id of the closed one.
    s.consoleMfd = -1;
    HostState& h = s.Host();
    MfdId id = OpenMfdDisplay(rest, kConsoleMfdSize, kConsoleMfdSize, InterfaceOf(h, h.focus));
    if (id < 0) return Error(s, "cannot open MFD mode \"" + rest + "\"");
    s.consoleMfd = id;
    RedrawMfdDisplay(id);
    s.Out() << "mfd open: " << rest << '\n';
  } else if (action == "press") {
    long n = 0;
    // The number is checked before the display, so a bad button number is reported even when no
    // MFD is open.
    if (!ParseLong(rest, &n) || n < 0 || n >= kMfdButtons) {
      return Error(s, "mfd press needs a button 0 to " + std::to_string(kMfdButtons - 1));
    }
    if (!HaveMfd(s)) return;
    PressButton(s, int(n));
  } else if (action == "buttons") {
    if (!NoArguments(s, "mfd buttons", rest) || !HaveMfd(s)) return;
    const auto labels = MfdButtonLabels(s.consoleMfd);
    for (size_t i = 0; i < labels.size(); ++i)
      s.Out() << "button " << i << ": " << labels[i] << '\n';
    const auto menu = MfdButtonMenu(s.consoleMfd);
    for (size_t i = 0; i < menu.size(); ++i) s.Out() << "menu " << i << ": " << menu[i] << '\n';
    // Counts the empty labels too, as they are listed above. This closing line also gives an
    // answer when there are no labels and no menu.
    s.Out() << "buttons: " << labels.size() << '\n';
  } else if (action == "png") {
    if (rest.empty()) return Error(s, "mfd png needs a file name");
    if (!HaveMfd(s)) return;
    // The PNG shows the last redraw, so without this the picture could be older than the
    // simulation's present state.
    RedrawMfdDisplay(s.consoleMfd);
    if (!WriteFramedMfdPng(s.consoleMfd, rest)) return Error(s, "cannot write " + rest);
    s.Out() << "mfd png: " << rest << '\n';
  } else if (action == "close") {
    if (!NoArguments(s, "mfd close", rest)) return;
    CloseMfdDisplay(s.consoleMfd);
    s.consoleMfd = -1;
    s.Out() << "mfd close\n";
  } else if (action == "modes") {
    if (!NoArguments(s, "mfd modes", rest)) return;
    for (const auto& m : MfdModes()) s.Out() << "mode: " << m.name << '\n';
    s.Out() << "modes: " << MfdModes().size() << '\n';
  } else {
    Error(s, "mfd needs open MODE, press N, buttons, png FILE, close or modes");
  }
}

// Declared ahead because the table in Builtins names it, while its body needs HelpTexts, which
// reads that table.
void CmdHelp(Session& s, const std::string& args);

// Stops the build when the limit changes, since the step and run texts hold the number as plain
// text. Change them together.
static_assert(kMaxStepsPerCommand == 10000000, "the help texts below name the limit");

// A command of the console itself: its line in `help` ("USAGE: what it
// does") and what `help NAME` adds to that line.
struct Builtin {
  Handler run;
  // Without a newline at the end, as HelpTexts adds it; the text in more must bring its own, or be
  // empty.
  const char* line;
  const char* more;
};

const std::map<std::string, Builtin>& Builtins() {
  static const std::map<std::string, Builtin> table = {
      {"step",
       {CmdStep, "step [N]: run N steps (default 1)",
        "  at most 10000000 steps; answers with the date reached (step N: mjd ...)\n"}},
      {"run",
       {CmdRun, "run SECONDS: run on for a number of simulated seconds",
        "  at most 10000000 steps at the present warp and dt; a longer run is refused before\n"
        "  it starts (raise the warp or --dt, or run in parts)\n"
        "  on a terminal: progress once a second after 3 s; Ctrl-C ends the run, not the "
        "session\n"}},
      {"until", {CmdUntil, "until MJD: run on up to a date", "  the same limits as run\n"}},
      {"warp",
       {CmdWarp, "warp [FACTOR]: set the time acceleration (alone: show it)",
        "  FACTOR above 0; a module may lower it again as a burn comes near\n"}},
      {"focus", {CmdFocus, "focus NAME: make a vessel the focus", ""}},
      {"delete", {CmdDelete, "delete NAME: delete a vessel", ""}},
      {"save",
       {CmdSave, "save FILE: write the scenario (the world and every module's lines)",
        "  simhost --scenario FILE starts from it\n"}},
      {"status",
       {CmdStatus, "status: the simulation and the focus vessel, key: value lines",
        "  SI units after the value; the list ends with the line end-status\n"
        "  apoapsis, periapsis: radii from the reference body's centre; apoapsis-altitude,\n"
        "  periapsis-altitude: heights above its surface\n"
        "  mass: the focus vessel alone; stack-mass: with what is docked or attached to it\n"}},
      {"mfd",
       {CmdMfd, "mfd open MODE | press N | buttons | png FILE | close | modes: the console's MFD",
        "  mfd open MODE: open a display of that mode for the focus vessel\n"
        "  mfd press N: press button N (0 to 11); says what it did\n"
        "  mfd buttons: the buttons' labels and the menu\n"
        "  mfd png FILE: the display in its frame as a PNG picture\n"
        "  mfd close: close the display\n"
        "  mfd modes: the modes there are\n"}},
      {"sleep",
       {CmdSleep, "sleep MS: a wall-clock pause while the simulation runs",
        "  the simulation steps in real time meanwhile, so that a client can act\n"}},
      {"quit", {CmdQuit, "quit: end the run (Ctrl-D too, on a terminal)", ""}},
      {"help",
       {CmdHelp, "help [COMMAND]: the commands, one line each, or one command in full", ""}},
  };
  return table;
}

// Every command's help line, sorted by name; the registered commands' help
// may hold further lines after its first.
std::map<std::string, std::string> HelpTexts() {
  std::map<std::string, std::string> texts;
  for (const auto& c : RegisteredConsoleCommands()) texts[c.name] = c.help + "\n";
  // Written after the registered commands, so a built-in wins when names clash. ExecuteConsoleLine
  // looks them up in the same order, so help describes the command that runs.
  for (const auto& [name, b] : Builtins()) texts[name] = std::string(b.line) + "\n" + b.more;
  return texts;
}

std::string UnknownCommand(const std::string& name) {
  std::string text = "unknown command \"" + name + "\"";
  if (auto meant = NearestCommand(name, ConsoleCommandNames())) {
    text += "; did you mean " + *meant + "?";
  }
  return text + " (help lists the commands)";
}

void CmdHelp(Session& s, const std::string& args) {
  const auto texts = HelpTexts();
  if (args.empty()) {
    // Prints up to and including the first newline. HelpTexts gives each text at least one, so the
    // search finds it.
    for (const auto& [name, text] : texts) s.Out() << text.substr(0, text.find('\n') + 1);
    return;
  }
  auto it = texts.find(args);
  if (it == texts.end()) return Error(s, "help: " + UnknownCommand(args));
  s.Out() << it->second;
}

}  // namespace

// Taken from the help map, so the names are sorted and a name that is both built in and registered
// appears once.
std::vector<std::string> ConsoleCommandNames() {
  std::vector<std::string> names;
  for (const auto& [name, text] : HelpTexts()) names.push_back(name);
  return names;
}

// Splits a line into name and arguments and hands it to a built-in, then to the registry, and
// reports an unknown name last. Blank lines and lines starting with # get no answer and skip the
// event check.
void ExecuteConsoleLine(Session& session, const std::string& raw) {
  const std::string line = Trim(raw);
  if (line.empty() || line[0] == '#') return;
  const size_t sp = line.find_first_of(" \t");
  // Without a blank sp is npos and the whole line is the name. "mfd  open X" gives the name "mfd"
  // and the arguments "open X".
  const std::string name = line.substr(0, sp);
  const std::string args = sp == std::string::npos ? std::string() : Trim(line.substr(sp + 1));
  auto it = Builtins().find(name);
  if (it != Builtins().end()) {
    it->second.run(session, args);
  } else if (!RunConsoleCommand(name, args, session.Out())) {
    Error(session, UnknownCommand(name));
  }
  // What the command made the host do (a button's module turning thrusters off, a deletion).
  session.events.Check(session.Host(), "module", session.Output());
}

}  // namespace simhost
