// A simhost flown flat out (--fast) for maneuver tests, with
// burnwise-client run against it as a pilot runs it: the host is stepped
// while the client waits for its answers.
#pragma once

#include <atomic>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "testkit/ProgramRun.h"
#include "testkit/SimProcess.h"

namespace burnwise::test::maneuver {

using namespace std::chrono_literals;

inline constexpr double kSecondsPerDay = 86400;
inline constexpr double kDegree = 3.14159265358979323846 / 180;

struct Vec {
  double x = 0, y = 0, z = 0;
};
inline Vec operator-(const Vec& a, const Vec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec operator+(const Vec& a, const Vec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec operator*(const Vec& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
inline double Dot(const Vec& a, const Vec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Norm(const Vec& a) { return std::sqrt(Dot(a, a)); }

inline Vec ParseVec(const std::string& text) {
  Vec v;
  std::sscanf(text.c_str(), "%lf %lf %lf", &v.x, &v.y, &v.z);
  return v;
}

// A number of a flat JSON object: the value after "key": .
inline double JsonNumber(const std::string& json, const std::string& key) {
  const auto at = json.find("\"" + key + "\": ");
  return at == std::string::npos ? NAN : std::strtod(json.c_str() + at + key.size() + 4, nullptr);
}

struct ClientRun {
  int exitCode = -1;
  std::string output;  // standard output and error
};

// One simhost flown flat out (--fast), with its own root and port.
class Flight {
 public:
  explicit Flight(const std::string& scenario = "")
      : port_(FreeTcpPort()), sim_(Options(scenario, port_)) {
    ready_ = sim_.WaitForOutput("^simhost ready$", 20s).has_value();
  }

  bool Ready() const { return ready_; }

  // Runs burnwise-client with args (a shell line: redirections work); the
  // host is stepped while it runs, since --fast steps only when told and
  // the link is served between steps.
  ClientRun Client(const std::string& args) {
    const std::string cmd = (BinDir() / "burnwise-client").string() + " --port " +
                            std::to_string(port_) + " --timeout 30 --wait 20 " + args;
    ClientRun run;
    std::atomic<bool> done{false};
    std::thread t([&] {
      const ProgramRun ran = RunCommand(cmd, Streams::kMerged);
      run.exitCode = ran.code;
      run.output = ran.out;
      done = true;
    });
    while (!done) {
      if (!Command("step 1", "step 1: ")) break;
      std::this_thread::sleep_for(2ms);
    }
    t.join();
    return run;
  }

  // A console line and its own answer line (event and log lines come at
  // any time, so only the answer says the command is done).
  bool Command(const std::string& line, const std::string& answer) {
    size_t seen = sim_.Output().size();
    if (!sim_.Send(line)) return false;
    bool answered = false;
    PollUntil(
        [&] {
          const auto lines = sim_.Output();
          for (; seen < lines.size(); ++seen) {
            if (lines[seen].rfind(answer, 0) == 0) return answered = true;
            if (lines[seen].rfind("error: ", 0) == 0) return true;
          }
          return false;
        },
        120s);
    return answered;
  }
  bool Until(double mjd) {
    char line[64];
    std::snprintf(line, sizeof line, "until %.12f", mjd);
    return Command(line, std::string(line) + ": ");
  }

  // AB and AA on, as the pilot presses them.
  bool Engage() {
    return Command("mfd open Burnwise", "mfd open: ") && Command("mfd press 0", "mfd press 0: ") &&
           Command("mfd press 1", "mfd press 1: ");
  }

  // The windows of the module's plan, from "plan get".
  std::vector<std::pair<double, double>> Windows() {
    const std::string plan = Client("plan get").output;
    std::vector<std::pair<double, double>> w;
    const std::regex re("<mjdStart>([^<]+)</mjdStart>\\s*<mjdEnd>([^<]+)</mjdEnd>");
    for (std::sregex_iterator it(plan.begin(), plan.end(), re), end; it != end; ++it) {
      w.emplace_back(std::stod((*it)[1]), std::stod((*it)[2]));
    }
    return w;
  }

  // Flies every window: warp 1000 before each, up to a little after its end.
  bool FlyPlan(double afterSeconds = 30) {
    const double now = Mjd();
    for (const auto& [start, end] : Windows()) {
      if (end < now) continue;
      if (!Command("warp 1000", "warp: ") || !Until(end + afterSeconds / kSecondsPerDay)) {
        return false;
      }
    }
    return true;
  }

  std::map<std::string, std::string> Status() { return sim_.Status(30s); }
  double Number(const std::string& key) {
    const auto s = Status();
    const auto it = s.find(key);
    return it == s.end() ? NAN : std::stod(it->second);
  }
  double Mjd() { return Number("mjd"); }

  std::string Tail() const {
    std::string t;
    const auto out = sim_.Output();
    for (size_t i = out.size() > 30 ? out.size() - 30 : 0; i < out.size(); ++i) {
      t += out[i] + "\n";
    }
    for (const auto& e : sim_.Errors()) t += "stderr: " + e + "\n";
    return t;
  }

  SimProcess& Sim() { return sim_; }

 private:
  static SimProcess::Options Options(const std::string& scenario, int port) {
    SimProcess::Options o;
    o.args = {"--fast", "--modules", "Burnwise"};
    if (!scenario.empty()) {
      o.args.insert(o.args.end(), {"--scenario", "maneuver.scn"});
      o.prepare = [scenario](const std::filesystem::path& root) {
        std::ofstream(root / "Scenarios" / "maneuver.scn") << scenario;
      };
    }
    o.env = {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port)}};
    return o;
  }

  int port_;
  SimProcess sim_;
  bool ready_ = false;
};

}  // namespace burnwise::test::maneuver
