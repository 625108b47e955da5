// simhost: the stand-in simulator host. Loads the modules, reads a
// scenario, runs the simulation and a console (stdin or --script).
#include <CLI/CLI.hpp>
#include <cctype>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <iostream>

#include "host/shell/session/Session.h"

#ifndef SIMHOST_DEFAULT_ROOT
#define SIMHOST_DEFAULT_ROOT "sim"
#endif

namespace {

constexpr char kVersion[] = "simhost 1.0 (the stand-in host of the Burnwise modules)";
constexpr char kSeeHelp[] = "; see simhost --help";

// One line for a command line simhost cannot run: an unknown option or a
// stray word is named as such, anything else is the parser's own text.
int UsageError(const CLI::App& app, const CLI::ParseError& e) {
  const auto rest = app.remaining();
  if (dynamic_cast<const CLI::ExtrasError*>(&e) != nullptr && !rest.empty()) {
    const bool option = rest.front().size() > 1 && rest.front()[0] == '-';
    std::cerr << "simhost: " << (option ? "unknown option " : "unexpected argument ")
              << rest.front() << kSeeHelp << '\n';
  } else {
    std::cerr << "simhost: " << e.what() << kSeeHelp << '\n';
  }
  return simhost::kExitUsage;
}

// "FILE.csv" or "FILE.csv:N".
bool SplitTelemetry(const std::string& arg, std::string* file, int* every) {
  *file = arg;
  *every = 1;
  const size_t colon = arg.rfind(':');
  if (colon == std::string::npos || colon + 1 == arg.size()) return true;
  const std::string n = arg.substr(colon + 1);
  for (char c : n) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return true;  // a colon of the path
  }
  if (n.size() > 9 || std::stoi(n) < 1) return false;
  *file = arg.substr(0, colon);
  *every = std::stoi(n);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that goes away (a test, a client) must not end the host.
  // Windows has no such signal: a write to a closed pipe just fails.
#if defined(SIGPIPE)
  std::signal(SIGPIPE, SIG_IGN);
#endif
  simhost::SessionOptions o;
  o.root = SIMHOST_DEFAULT_ROOT;
  std::string modules, telemetry;
  bool realtime = false;

  CLI::App app{"simhost: stand-in simulator host for the Burnwise modules"};
  app.set_version_flag("--version", kVersion);
  // The last --root counts, so that scripts/run --root DIR moves its root.
  app.add_option("--root", o.root, "simulator root")
      ->capture_default_str()
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  app.add_option("--scenario", o.scenario,
                 "scenario file (a path, or a name in <root>/Scenarios; default default.scn)");
  app.add_option("--modules", modules, "modules to load, e.g. Burnwise,BurnwiseDlg (default: all)");
  app.add_option("--dt", o.frameLength, "frame length in seconds")
      ->capture_default_str()
      ->check(CLI::Validator(
          [](std::string& text) -> std::string {
            char* end = nullptr;
            const double v = std::strtod(text.c_str(), &end);
            if (!text.empty() && *end == '\0' && v > 0 && std::isfinite(v)) return "";
            return "expects a number of seconds above 0, not \"" + text + "\"";
          },
          "SECONDS"));
  auto* rt = app.add_flag("--realtime", realtime, "step in real time (the default)");
  auto* fast = app.add_flag("--fast", o.fast, "run the commands as fast as they can");
  rt->excludes(fast);
  app.add_option("--script", o.script, "console lines from this file");
  app.add_option("--save", o.save, "write the scenario here at the end");
  app.add_option("--telemetry", telemetry, "CSV of the focus vessel, FILE.csv[:N] every N steps");
  app.add_flag("--quiet-log", o.quietLog,
               "keep the module's log lines off the console (they stay in simhost.log); "
               "also SIMHOST_QUIET_LOG=1");
  app.add_flag("--keep-going", o.keepGoing,
               "a --script goes on after an error (the exit code is still 1)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return app.exit(e);  // --help, --version: to stdout, exit 0
  } catch (const CLI::ParseError& e) {
    return UsageError(app, e);
  }
  if (const char* q = std::getenv("SIMHOST_QUIET_LOG"); q != nullptr && *q != '\0' && *q != '0') {
    o.quietLog = true;
  }

  if (!modules.empty()) {
    std::stringstream in(modules);
    for (std::string name; std::getline(in, name, ',');) {
      if (!name.empty()) o.modules.push_back(name);
    }
  }
  if (!telemetry.empty() && !SplitTelemetry(telemetry, &o.telemetry, &o.telemetryEvery)) {
    std::cerr << "simhost: --telemetry: N must be a whole number of steps from 1" << kSeeHelp
              << '\n';
    return simhost::kExitUsage;
  }
  try {
    return simhost::RunSession(o, std::cout, std::cerr);
  } catch (const std::exception& e) {
    std::cerr << "simhost: " << e.what() << '\n';
    return 1;
  }
}
