#include "host/shell/session/Session.h"

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "host/shell/api/Log.h"
#include "host/shell/api/MfdDisplays.h"
#include "host/shell/api/ModuleRegistry.h"
#include "host/shell/session/ConsoleListenNote.h"
#include "host/shell/session/ConsoleTerminal.h"
#include "host/shell/session/FramePacer.h"
#include "host/shell/session/ScenarioFile.h"
#include "host/shell/session/ScenarioWorld.h"
#include "platform/FileLock.h"

namespace simhost {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kDefaultScenario[] = "default.scn";
constexpr char kDefaultSystem[] = "Sol.sys";
constexpr char kReadyLine[] = "simhost ready";
constexpr char kEchoPrefix[] = "log: ";
constexpr size_t kEchoLength = 300;  // characters of a log line shown; the log has them all
constexpr char kRootLockFile[] = "simhost.lock";

// Console lines handed from the reader thread to the simulation thread.
// Shared, so that a reader still blocked on stdin at exit touches nothing freed.
struct LineQueue {
  std::mutex m;
  std::condition_variable cv;
  std::deque<std::string> lines;
  bool ended = false;

  void Push(std::string line) {
    std::lock_guard<std::mutex> lock(m);
    lines.push_back(std::move(line));
    cv.notify_all();
  }
  void End() {
    std::lock_guard<std::mutex> lock(m);
    ended = true;
    cv.notify_all();
  }
  // The next line; nullopt at the deadline or when input has ended.
  std::optional<std::string> Pop(std::optional<Clock::time_point> deadline) {
    std::unique_lock<std::mutex> lock(m);
    auto ready = [&] { return !lines.empty() || ended; };
    if (deadline) {
      cv.wait_until(lock, *deadline, ready);
    } else {
      cv.wait(lock, ready);
    }
    if (lines.empty()) return std::nullopt;
    std::string l = std::move(lines.front());
    lines.pop_front();
    return l;
  }
  bool Ended() {
    std::lock_guard<std::mutex> lock(m);
    return ended && lines.empty();
  }
};

void StartReader(std::shared_ptr<LineQueue> queue, const std::string& script) {
  std::thread([queue, script] {
    try {
      if (!script.empty()) {
        std::ifstream in(script);
        for (std::string l; std::getline(in, l);) queue->Push(l);
      } else {
        for (std::string l; std::getline(std::cin, l);) queue->Push(l);
      }
    } catch (...) {
      // The input ends here; the run ends as at the end of the input.
    }
    queue->End();
  }).detach();
}

std::string ResolveScenario(const SessionOptions& o) {
  if (o.scenario.empty()) return (fs::path(o.root) / "Scenarios" / kDefaultScenario).string();
  if (fs::exists(o.scenario)) return o.scenario;
  fs::path inRoot = fs::path(o.root) / "Scenarios" / o.scenario;
  return fs::exists(inRoot) ? inRoot.string() : o.scenario;
}

Clock::duration FrameDuration(double seconds) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// Runs the console until quit, the end of the input or, in a script
// without --keep-going, the first error.
void ConsoleLoop(Session& session, const SessionOptions& o) {
  auto queue = std::make_shared<LineQueue>();
  std::unique_ptr<ConsoleTerminal> terminal;
  if (o.script.empty() && ConsoleIsTerminal()) {
    terminal = std::make_unique<ConsoleTerminal>(
        session.Output(), [queue](std::string l) { queue->Push(std::move(l)); },
        [queue] { queue->End(); }, ConsoleCommandNames);
    session.terminal = true;
  } else {
    StartReader(queue, o.script);
  }
  const bool stopAtError = !o.script.empty() && !o.keepGoing;
  FramePacer pacer(FrameDuration(o.frameLength));
  while (!session.quit) {
    std::optional<std::string> line;
    if (o.fast) {
      line = queue->Pop(std::nullopt);
      if (!line) break;
    } else {
      // Console lines are taken while the frame's wait sleeps; its last
      // stretch is spun, so that the frame starts on time.
      line = queue->Pop(pacer.SpinStart());
      if (!line) {
        if (queue->Ended()) break;
        if (Clock::now() >= pacer.SpinStart()) {
          pacer.WaitForFrame();
          session.StepOnce();
          pacer.NextFrame();
        }
        continue;
      }
    }
    if (terminal) terminal->SetBusy(true);
    try {
      ExecuteConsoleLine(session, *line);
    } catch (const std::exception& e) {
      session.Out() << "error: " << e.what() << std::endl;
    }
    if (terminal) terminal->SetBusy(false);
    if (stopAtError && session.Errors() > 0) {
      session.Output().Line("simhost: the script stops at its first error (--keep-going runs on)");
      break;
    }
    pacer.NotBefore(Clock::now());
  }
  terminal.reset();
  session.terminal = false;
}

// "12.5" for a count of seconds, at most three decimals.
std::string Seconds(double s) {
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.3f", s);
  std::string t = buf;
  t.erase(t.find_last_not_of('0') + 1);
  if (!t.empty() && t.back() == '.') t.pop_back();
  return t;
}

// Takes the root's lock, so that a second simhost does not write into the
// log and scenario files of the first. False (one line on err) when another
// simhost holds it.
bool LockRoot(platform::FileLock& lock, const fs::path& root, std::ostream& err) {
  std::string detail;
  switch (lock.Take((root / kRootLockFile).string(), detail)) {
    case platform::FileLock::Result::kTaken:
      return true;
    case platform::FileLock::Result::kHeld:
      err << "simhost: the simulator root " << root.string() << " is in use by "
          << (detail.empty() ? "another simhost" : "simhost process " + detail)
          << "; quit that one, or give this run a root of its own: --root DIR, a copy of "
          << root.string() << '\n';
      return false;
    case platform::FileLock::Result::kFailed:
      // A root that cannot hold the lock file (read-only) cannot hold the
      // log either: the run goes on as it did before there was a lock.
      err << "simhost: no lock on the simulator root " << root.string() << ": " << detail << '\n';
      return true;
  }
  return true;
}

// The console's copy of each module log line, and simhost's own line after
// one that says the link could not listen (also under --quiet-log: without
// it the user would not learn that there is no link).
void EchoModuleLog(ConsoleOutput& output, bool quiet) {
  SetModuleLogEcho([&output, quiet](const std::string& line) {
    if (!quiet) output.Line(kEchoPrefix + ConsoleLogLine(line, kEchoLength));
    if (auto note = ListenFailureNote(line, std::getenv("BURNWISE_LISTEN"))) output.Line(*note);
  });
}

}  // namespace

Session::Session(SimWorld& world, const SessionOptions& options, ConsoleOutput& output)
    : world_(world), options_(options), output_(output), stream_(output) {
  events.Reset(Host());
}

namespace {

std::function<void()>& AfterStepHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void SetAfterStepHook(std::function<void()> hook) { AfterStepHook() = std::move(hook); }

void StartSimulationRun(HostState& host) {
  for (const auto& m : LoadedModules()) {
    if (m.openRenderViewport == nullptr) continue;
    try {
      m.openRenderViewport(nullptr, 0, 0, FALSE);
    } catch (...) {
      WriteLogLine("simhost: opcOpenRenderViewport of " + m.name + " failed");
    }
  }
  StartHostSimulation(host);
}

void Session::StepOnce() {
  StepHost(Host());
  telemetry.AfterStep(Host());
  events.Check(Host(), "module", output_);
  if (AfterStepHook()) AfterStepHook()();
}

void Session::Steps(long n) {
  for (long i = 0; i < n; ++i) StepOnce();
}

RunEnd Session::RunFor(double simSeconds, const char* what) {
  constexpr auto kQuietFor = std::chrono::seconds(3);  // no progress lines for a short run
  constexpr auto kProgressEvery = std::chrono::seconds(1);
  constexpr long kClockEvery = 256;  // steps between two looks at the wall clock
  HostState& h = Host();
  const double start = h.world.SimTime();
  const double end = start + simSeconds - 1e-9 * std::max(1.0, simSeconds);
  const auto wallStart = Clock::now();
  auto nextProgress = wallStart + kQuietFor;
  if (terminal) TakeConsoleInterrupt();  // a Ctrl-C at the prompt is not for this run
  for (long n = 0; h.world.SimTime() < end; ++n) {
    if (n >= kMaxStepsPerCommand) return RunEnd::kStepLimit;
    if (terminal && ConsoleInterruptPending()) {
      TakeConsoleInterrupt();
      return RunEnd::kInterrupted;
    }
    const double before = h.world.SimTime();
    StepOnce();
    if (!(h.world.SimTime() > before)) return RunEnd::kStalled;
    if (terminal && n % kClockEvery == 0 && Clock::now() >= nextProgress) {
      nextProgress = Clock::now() + kProgressEvery;
      const double done = h.world.SimTime() - start;
      output_.Line(std::string(what) + ": " + Seconds(done) + " of " + Seconds(simSeconds) +
                   " s (" + std::to_string(int(100 * done / simSeconds)) + "%), mjd " +
                   FormatNumber(h.world.Mjd()) + ", warp " + FormatNumber(h.timeAcc));
    }
  }
  return RunEnd::kDone;
}

void Session::Sleep(std::chrono::milliseconds wall) {
  const auto end = Clock::now() + wall;
  FramePacer pacer(FrameDuration(options_.frameLength));
  while (pacer.FrameStart() < end) {
    pacer.WaitForFrame();
    if (Clock::now() >= end) return;
    StepOnce();
    pacer.NextFrame();
  }
  std::this_thread::sleep_until(end);
}

bool Session::Save(const std::string& path) {
  return WriteScenarioFile(path, CaptureScenario(Host(), system));
}

int RunSession(const SessionOptions& o, std::ostream& out, std::ostream& err) {
  const fs::path root = o.root;
  const fs::path config = root / "Config";
  const fs::path classes = config / "Vessels";
  if (!fs::is_directory(root)) {
    err << "simhost: no simulator root " << root.string() << '\n';
    return kExitMissingFile;
  }
  if (!o.script.empty() && !fs::is_regular_file(o.script)) {
    err << "simhost: cannot read script " << o.script << '\n';
    return kExitMissingFile;
  }
  platform::FileLock rootLock;
  if (!LockRoot(rootLock, root, err)) return kExitFailure;
  OpenLogFile((root / "simhost.log").string());
  ConsoleOutput output(out);
  // The echo ends with this function, whichever way it returns.
  struct EchoEnd {
    ~EchoEnd() { SetModuleLogEcho({}); }
  } echoEnd;
  EchoModuleLog(output, o.quietLog);
  WriteLogLine("simhost: root " + root.string());

  const std::string scenarioPath = ResolveScenario(o);
  auto scenario =
      ReadScenarioFile(scenarioPath, [](const LoadProblem& p) { WriteLogLine(FormatProblem(p)); });
  if (!scenario) {
    err << "simhost: cannot read scenario " << scenarioPath << '\n';
    WriteLogLine("simhost: cannot read scenario " + scenarioPath);
    return kExitMissingFile;
  }
  if (scenario->system.empty()) scenario->system = kDefaultSystem;
  const auto missing = MissingScenarioFiles(*scenario, config.string(), classes.string());
  if (!missing.empty()) {
    for (const auto& m : missing) {
      err << "simhost: missing " << m << '\n';
      WriteLogLine("simhost: missing " + m);
    }
    return kExitMissingFile;
  }

  int code = kExitOk;
  {
    SimWorld world((config / scenario->system).string());
    HostState& host = world.State();
    world.SetRecording(false);  // records are for tests; a long run would only grow them
    host.frameLength = o.frameLength;
    host.mfdRefreshSteps = std::max(1L, long(1.0 / o.frameLength));
    world.SetClassDirectory(classes.string());

    Session session(world, o, output);
    session.system = scenario->system;
    if (!o.telemetry.empty() && !session.telemetry.Open(o.telemetry, o.telemetryEvery)) {
      err << "simhost: cannot write telemetry file " << o.telemetry << '\n';
      return kExitMissingFile;
    }

    for (const auto& path : ModulePaths((root / "Modules" / "Plugin").string(), o.modules)) {
      LoadModuleLibrary(path);
    }
    BuildScenarioWorld(host, *scenario, scenarioPath);
    LoadModuleBlocks(*scenario);
    StartSimulationRun(host);
    session.events.Reset(host);  // the world as the scenario starts it is no news
    output.Line(kReadyLine);

    ConsoleLoop(session, o);
    if (!o.script.empty() && session.Errors() > 0) code = kExitFailure;

    if (!o.save.empty() && !session.Save(o.save)) {
      err << "simhost: cannot write " << o.save << '\n';
      code = kExitFailure;
    }
    EndHostSimulation(host);
    CloseAllMfdDisplays();
    UnloadModuleLibraries();
  }
  WriteLogLine("simhost: end");
  CloseLogFile();
  return code;
}

}  // namespace simhost
