/*
 * Runs one whole host session, from checking its files to unloading its modules. RunSession reads
 * the scenario, loads modules, builds the world and hands over to ConsoleLoop, then saves if asked
 * and tears everything down in a fixed order. A detached thread only reads input lines into a
 * queue; commands and simulation steps both run on the thread that called RunSession. Steps go
 * through Session::StepOnce, whether paced by the clock or asked for in number or simulated time.
 */
#include "host/shell/Session.h"

#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <optional>
#include <thread>

#include "host/shell/Log.h"
#include "host/shell/MfdDisplays.h"
#include "host/shell/ModuleRegistry.h"
#include "host/shell/ScenarioFile.h"
#include "host/shell/ScenarioWorld.h"

namespace simhost {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr char kDefaultScenario[] = "default.scn";
constexpr char kDefaultSystem[] = "Sol.sys";
constexpr char kReadyLine[] = "simhost ready";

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
    // Lines still queued when the input ends are handed out first; ended counts only once the
    // queue is empty.
    if (lines.empty()) return std::nullopt;
    std::string l = std::move(lines.front());
    lines.pop_front();
    return l;
  }
  // Tells the two meanings of an empty Pop apart: true only when no line is left and none will
  // come.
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
    // Reached after a failed read too; otherwise a Pop without a deadline would wait forever.
    queue->End();
  }).detach();
}

std::string ResolveScenario(const SessionOptions& o) {
  if (o.scenario.empty()) return (fs::path(o.root) / "Scenarios" / kDefaultScenario).string();
  if (fs::exists(o.scenario)) return o.scenario;
  fs::path inRoot = fs::path(o.root) / "Scenarios" / o.scenario;
  // When neither place has the file, the name comes back as given, so that the error message shows
  // what was asked for.
  return fs::exists(inRoot) ? inRoot.string() : o.scenario;
}

// Runs the console until quit or the end of the input.
void ConsoleLoop(Session& session, const SessionOptions& o) {
  auto queue = std::make_shared<LineQueue>();
  StartReader(queue, o.script);
  const auto frame =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(o.frameLength));
  auto next = Clock::now();
  while (!session.quit) {
    std::optional<std::string> line;
    // In fast mode the loop makes no steps of its own: it waits for each line without a deadline,
    // and time moves only through commands.
    if (o.fast) {
      line = queue->Pop(std::nullopt);
      if (!line) break;
    } else {
      // A waiting line is returned at once even when a step is due, so queued commands run before
      // the clock's next step.
      line = queue->Pop(next);
      if (!line) {
        if (queue->Ended()) break;
        if (Clock::now() >= next) {
          session.StepOnce();
          // Counted from the planned time, not from now, so that small delays do not slow the
          // average rate.
          next += frame;
          // After a long command the clock restarts rather than racing to catch up.
          if (Clock::now() - next > 10 * frame) next = Clock::now();
        }
        continue;
      }
    }
    try {
      ExecuteConsoleLine(session, *line);
    } catch (const std::exception& e) {
      session.Out() << "error: " << e.what() << std::endl;
    }
    // Time spent in a command is not made up: if the next step fell due meanwhile, it is due now,
    // and once.
    next = std::max(next, Clock::now());
  }
}

}  // namespace

Session::Session(TestWorld& world, const SessionOptions& options, std::ostream& out)
    : world_(world), options_(options), out_(out) {}

namespace {

std::function<void()>& AfterStepHook() {
  static std::function<void()> hook;
  return hook;
}

}  // namespace

void SetAfterStepHook(std::function<void()> hook) { AfterStepHook() = std::move(hook); }

void StartSimulationRun(HostState& host) {
  for (const auto& m : LoadedModules()) {
    // The entry point is optional. A module that throws is logged, and the others still get their
    // call before the simulation starts.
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
  // Telemetry follows the step, so it sees the new state, and the hook runs last, after both.
  telemetry.AfterStep(Host());
  if (AfterStepHook()) AfterStepHook()();
}

void Session::Steps(long n) {
  for (long i = 0; i < n; ++i) StepOnce();
}

void Session::RunFor(double simSeconds) {
  HostState& h = Host();
  // The loop's tolerance absorbs rounding in the clock: ten steps of 0.1 can add up to just under
  // 1, which would otherwise cost an eleventh step. It is 1e-9 s up to one second and grows in
  // proportion beyond.
  const double start = h.world.SimTime();
  while (h.world.SimTime() - start < simSeconds - 1e-9 * std::max(1.0, simSeconds)) StepOnce();
}

void Session::Sleep(std::chrono::milliseconds wall) {
  const auto frame = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(options_.frameLength));
  const auto end = Clock::now() + wall;
  auto next = Clock::now();
  while (Clock::now() < end) {
    // Never sleeps past the end, and the check below then leaves without a step. With frames of
    // 100 ms, a sleep of 500 ms makes steps at 0, 100, 200, 300 and 400 ms.
    std::this_thread::sleep_until(std::min(next, end));
    if (Clock::now() >= end) break;
    StepOnce();
    next += frame;
  }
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
  // Checked here because the reader thread takes a script it cannot open for an empty one, and the
  // run would end without a word.
  if (!o.script.empty() && !fs::is_regular_file(o.script)) {
    err << "simhost: cannot read script " << o.script << '\n';
    return kExitMissingFile;
  }
  OpenLogFile((root / "simhost.log").string());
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
  // Every missing file is reported before giving up, so that one run shows them all.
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
    // The block ends the session and the world before the log is closed, so lines logged by their
    // destructors still reach the file.
    TestWorld world((config / scenario->system).string());
    HostState& host = world.State();
    world.SetRecording(false);  // records are for tests; a long run would only grow them
    host.frameLength = o.frameLength;
    // About one refresh per simulated second: frames of 0.25 s give 4 steps. Frames longer than a
    // second would give 0, hence the lower bound of 1.
    host.mfdRefreshSteps = std::max(1L, long(1.0 / o.frameLength));
    world.SetClassDirectory(classes.string());

    Session session(world, o, out);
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
    // endl flushes, so a program waiting on a pipe for this line gets it at once.
    out << kReadyLine << std::endl;

    ConsoleLoop(session, o);

    // Saved while the simulation and its modules are still up. A failure changes the exit code but
    // does not skip the shutdown.
    if (!o.save.empty() && !session.Save(o.save)) {
      err << "simhost: cannot write " << o.save << '\n';
      code = kExitFailure;
    }
    EndHostSimulation(host);
    // Must come before the unloading: the display objects' destructors are code inside the module
    // libraries.
    CloseAllMfdDisplays();
    UnloadModuleLibraries();
  }
  WriteLogLine("simhost: end");
  CloseLogFile();
  return code;
}

}  // namespace simhost
