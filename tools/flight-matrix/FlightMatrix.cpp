#include "tools/flight-matrix/FlightMatrix.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <numbers>
#include <sstream>
#include <thread>

#include "tests/support/SimProcess.h"
#include "tools/client/BurnPlanner.h"

namespace flight_matrix {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr double kSecondsPerDay = 86400.0;
constexpr double kDegree = std::numbers::pi / 180.0;
// Flown on past the window's end, to see the engine stay off.
constexpr double kAfterWindowSeconds = 30.0;
// Two MJDs this close are the same step's (a step at 60 Hz is 1.9e-7 days).
constexpr double kSameMjd = 1e-8;

// The default scenario's vessel: a Corvette with its cargo pod docked, in a
// circular orbit 300 km up, at +x moving along +z (prograde +z, orbit normal
// +y, outward +x).
constexpr double kOrbitRadius = 6671000.0;
constexpr double kOrbitSpeed = 7728.921945822134;

struct Vec {
  double x = 0, y = 0, z = 0;
};
Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec operator*(Vec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec Cross(Vec a, Vec b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Norm(Vec a) { return std::sqrt(Dot(a, a)); }
Vec Unit(Vec a) { return a * (1.0 / Norm(a)); }
double AngleDeg(Vec a, Vec b) {
  return std::acos(std::clamp(Dot(Unit(a), Unit(b)), -1.0, 1.0)) / kDegree;
}

// The burn-frame direction as a global direction for position r and
// velocity v relative to the body (the frame the module builds).
Vec BurnDirection(Vec dir, Vec r, Vec v) {
  const Vec prograde = Unit(v);
  const Vec normal = Unit(Cross(v, r));
  const Vec outward = Unit(Cross(normal, v));
  return Unit(outward * dir.x + prograde * dir.y + normal * dir.z);
}

// One telemetry row: the state after a step and the levels held in it.
struct Row {
  double mjd = 0;
  Vec r, v;   // relative to the gravity reference, global frame
  Vec nose;   // vessel +z in the global frame
  Vec omega;  // rad/s
  double propellant = 0;
  double mainLevel = 0;
};

// Reads the telemetry stream (a FIFO) row by row on its own thread.
class TelemetryReader {
 public:
  explicit TelemetryReader(std::string path) : path_(std::move(path)) {
    thread_ = std::thread([this] { Read(); });
  }
  ~TelemetryReader() { Join(); }

  void Join() {
    if (thread_.joinable()) thread_.join();
  }
  // Unblocks a reader still waiting for the writer to open the stream.
  void Unblock() {
    const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  std::vector<Row> Rows() {
    std::lock_guard<std::mutex> lock(m_);
    return rows_;
  }

 private:
  void Read() {
    std::ifstream in(path_);
    std::string line;
    if (!std::getline(in, line)) return;
    std::map<std::string, size_t> column;
    {
      std::stringstream header(line);
      size_t i = 0;
      for (std::string name; std::getline(header, name, ',');) column[name] = i++;
    }
    const char* names[] = {"mjd", "rx",  "ry", "rz", "vx", "vy",         "vz",    "r13",
                           "r23", "r33", "wx", "wy", "wz", "propellant", "group0"};
    std::vector<size_t> at;
    for (const char* n : names) {
      const auto it = column.find(n);
      if (it == column.end()) return;
      at.push_back(it->second);
    }
    std::vector<double> fields;
    while (std::getline(in, line)) {
      fields.clear();
      const char* p = line.c_str();
      while (true) {
        char* end = nullptr;
        const double x = std::strtod(p, &end);
        fields.push_back(end == p ? NAN : x);
        const char* comma = std::strchr(p, ',');
        if (comma == nullptr) break;
        p = comma + 1;
      }
      auto f = [&](size_t k) { return at[k] < fields.size() ? fields[at[k]] : NAN; };
      Row row{f(0),
              {f(1), f(2), f(3)},
              {f(4), f(5), f(6)},
              {f(7), f(8), f(9)},
              {f(10), f(11), f(12)},
              f(13),
              f(14)};
      {
        std::lock_guard<std::mutex> lock(m_);
        rows_.push_back(row);
      }
    }
  }

  std::string path_;
  std::thread thread_;
  std::mutex m_;
  std::vector<Row> rows_;
};

// Total thrust of the Corvette's main group, from its class file.
double MainThrust(const std::filesystem::path& classFile) {
  std::ifstream in(classFile);
  double thrust = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("thruster", 0) != 0) continue;
    double f = 0;
    bool main = false;
    std::stringstream words(line);
    for (std::string w; words >> w;) {
      if (w.rfind("thrust=", 0) == 0) f = std::stod(w.substr(7));
      if (w.rfind("groups=", 0) == 0) {
        std::stringstream groups(w.substr(7));
        for (std::string g; std::getline(groups, g, ',');) main = main || g == "0";
      }
    }
    if (main) thrust += f;
  }
  return thrust;
}

Vec ParseDirection(const std::string& text) {
  const auto d = burnwise::client::ParseBurnDirection(text);
  return d ? Vec{d->x, d->y, d->z} : Vec{NAN, NAN, NAN};
}

// The default scenario with the vessel turned offsetDeg away from the
// burn direction.
std::string Scenario(const FlightCase& c) {
  const Vec r{kOrbitRadius, 0, 0}, v{0, 0, kOrbitSpeed};
  const Vec d = BurnDirection(ParseDirection(c.direction), r, v);
  // A direction perpendicular to d: the global axis least along d, crossed.
  const Vec axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  Vec least = axes[0];
  for (const Vec& a : axes) {
    if (std::fabs(Dot(a, d)) < std::fabs(Dot(least, d))) least = a;
  }
  const Vec side = Unit(Cross(least, d));
  const double t = c.offsetDeg * kDegree;
  const Vec nose = Unit(d * std::cos(t) + side * std::sin(t));
  Vec upHint{0, 1, 0};
  if (std::fabs(Dot(upHint, nose)) > 0.9) upHint = {1, 0, 0};
  const Vec y = Unit(upHint - nose * Dot(upHint, nose));
  const Vec x = Cross(y, nose);
  char rot[400];
  std::snprintf(rot, sizeof rot, "%.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g %.17g", x.x, y.x,
                nose.x, x.y, y.y, nose.y, x.z, y.z, nose.z);
  std::ostringstream s;
  s << "BEGIN_DESC\nFlight matrix case " << c.Name() << "\nEND\n\n"
    << "BEGIN_ENVIRONMENT\n  SYSTEM Sol.sys\n  MJD 55000\nEND\n\n"
    << "BEGIN_FOCUS\n  SHIP Explorer\nEND\n\n"
    << "BEGIN_VESSEL Explorer\n  CLASS Corvette\n  REF Earth\n  RPOS 6671000 0 0\n"
    << "  RVEL 0 0 7728.921945822134\n  ROT " << rot << "\n  AVEL 0 0 0\n"
    << "  PROPELLANT 10000\n  DOCK 0 0 Cargo\nEND\n\n"
    << "BEGIN_VESSEL Cargo\n  CLASS CargoPod\n  REF Earth\n  RPOS 6671000 0 7.5\n"
    << "  RVEL 0 0 7728.921945822134\n  ROT -1 0 0 0 1 0 0 0 -1\n  AVEL 0 0 0\nEND\n";
  return s.str();
}

std::string Format(const char* fmt, double v) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, v);
  return text;
}

// The value of "key: value" in text, or NaN.
double Field(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind(key + ": ", 0) == 0) return std::strtod(line.c_str() + key.size() + 2, nullptr);
  }
  return NAN;
}

// One case on its own simhost: console, link and telemetry.
class Flight {
 public:
  Flight(const FlightCase& c, const FlyOptions& o) : c_(c), o_(o) {}

  FlightResult Fly() {
    FlightResult result;
    result.plannedDeltaV = c_.deltaV;
    const int port = burnwise::test::FreeTcpPort();
    const std::filesystem::path fifo = fifoDir_.Path() / "telemetry.csv";
    if (::mkfifo(fifo.c_str(), 0600) != 0) return Failed(result, "cannot make the telemetry FIFO");

    burnwise::test::SimProcess::Options so;
    so.args = {"--fast",     "--modules",   "Burnwise",          "--scenario",
               "flight.scn", "--telemetry", fifo.string() + ":1"};
    so.env = {{"BURNWISE_LISTEN", "127.0.0.1:" + std::to_string(port)}};
    const std::string scenario = Scenario(c_);
    so.prepare = [&](const std::filesystem::path& root) {
      std::ofstream(root / "Scenarios" / "flight.scn") << scenario;
      mainThrust_ = MainThrust(root / "Config" / "Vessels" / "Corvette.vcl");
    };
    TelemetryReader reader(fifo.string());
    burnwise::test::SimProcess sim(so);
    reader_ = &reader;
    sim_ = &sim;
    const bool flown = FlyOnConsole(port, result);
    sim.Stop(10s);
    reader.Unblock();
    reader.Join();
    if (!flown) return result;
    const std::vector<Row> rows = reader.Rows();
    if (!o_.dumpDir.empty()) Dump(rows);
    Measure(rows, result);
    return result;
  }

 private:
  static FlightResult& Failed(FlightResult& r, const std::string& why) {
    if (r.failure.empty()) r.failure = why;
    return r;
  }

  // Runs one console line and waits for its answer: simhost answers every
  // line with at least one line once it has carried it out (the telemetry
  // is buffered, so it cannot tell when a step is done).
  bool Command(const std::string& line) {
    const size_t before = sim_->Output().size();
    if (!sim_->Send(line)) return false;
    const auto timeout = std::chrono::milliseconds(long(1000 * o_.wallTimeoutSeconds));
    return burnwise::test::PollUntil([&] { return sim_->Output().size() > before; }, timeout);
  }

  bool FlyOnConsole(int port, FlightResult& result) {
    burnwise::client::LinkConnection link;
    if (!link.Connect("127.0.0.1", port, 20s) || !link.ReadGreeting(10s)) {
      Failed(result, "no link: " + link.LastError());
      return false;
    }
    link.SetTimeout(30s);
    if (c_.mode == WarpMode::kBeforeUpload) Command("warp " + Format("%g", c_.warp));

    // "plan burn" as the pilot runs it; in --fast the host steps only when
    // told, so the answers it waits for are stepped out of the host here.
    burnwise::client::PlanBurnRequest request;
    request.direction = c_.direction;
    request.deltaV = c_.deltaV;
    request.inSeconds = c_.leadSeconds;
    std::ostringstream out, err;
    std::atomic<bool> planned{false};
    int code = -1;
    std::thread planner([&] {
      code = burnwise::client::RunPlanBurn(link, request, out, err);
      planned = true;
    });
    while (!planned) {
      if (!Command("step 1")) break;
      std::this_thread::sleep_for(2ms);
    }
    planner.join();
    if (code != 0) {
      result.refusal = err.str();
      while (!result.refusal.empty() && result.refusal.back() == '\n') result.refusal.pop_back();
      return Failed(result, "not planned"), false;
    }
    mjdStart_ = Field(out.str(), "mjdStart");
    mjdEnd_ = Field(out.str(), "mjdEnd");
    emptyMass_ = Field(out.str(), "emptyMass");
    if (!std::isfinite(mjdStart_) || !std::isfinite(mjdEnd_) || !std::isfinite(emptyMass_)) {
      return Failed(result, "plan burn printed no window"), false;
    }

    bool ok = Command("mfd open Burnwise") && Command("mfd press 0") &&  // AB
              Command("mfd press 1");                                    // AA
    if (ok && c_.mode == WarpMode::kRaisedAfterAa) {
      ok = Command("step " + std::to_string(o_.stepsBeforeRaise)) &&
           Command("warp " + Format("%g", c_.warp));
    }
    if (ok && c_.autoburnOffMidway) {
      abOffAt_ = 0.5 * (mjdStart_ + mjdEnd_);
      ok = Command("until " + Format("%.12f", abOffAt_)) && Command("mfd press 0");
    }
    const double until = mjdEnd_ + kAfterWindowSeconds / kSecondsPerDay;
    ok = ok && Command("until " + Format("%.12f", until));
    if (!ok) return Failed(result, "the host did not fly to the window's end"), false;
    return true;
  }

  void Dump(const std::vector<Row>& rows) const {
    std::string name = c_.Name();
    for (char& ch : name) {
      if (ch == ' ' || ch == '/' || ch == ',') ch = '_';
    }
    std::ofstream out(std::filesystem::path(o_.dumpDir) / (name + ".csv"));
    out << "mjd,rx,ry,rz,vx,vy,vz,nosex,nosey,nosez,wx,wy,wz,propellant,main,offdeg\n";
    const Vec dir = ParseDirection(c_.direction);
    out.precision(17);
    for (const Row& w : rows) {
      out << w.mjd << ',' << w.r.x << ',' << w.r.y << ',' << w.r.z << ',' << w.v.x << ',' << w.v.y
          << ',' << w.v.z << ',' << w.nose.x << ',' << w.nose.y << ',' << w.nose.z << ','
          << w.omega.x << ',' << w.omega.y << ',' << w.omega.z << ',' << w.propellant << ','
          << w.mainLevel << ',' << AngleDeg(w.nose, BurnDirection(dir, w.r, w.v)) << '\n';
    }
  }

  void Measure(const std::vector<Row>& rows, FlightResult& result) const {
    if (rows.size() < 2) return (void)Failed(result, "no telemetry");
    const Vec dir = ParseDirection(c_.direction);
    double along = 0;
    size_t lastBurn = 0;
    for (size_t i = 1; i < rows.size(); ++i) {
      const Row& a = rows[i - 1];
      const Row& b = rows[i];
      // A world whose state is no longer a number has lost the vessel too.
      const double rate = Norm(b.omega);
      if (!(rate <= result.peakRate)) result.peakRate = rate;
      if (!(b.mainLevel > 0)) continue;
      if (!result.ignited) {
        result.ignited = true;
        result.errorAtIgnitionDeg = AngleDeg(a.nose, BurnDirection(dir, a.r, a.v));
      }
      lastBurn = i;
      // The main engines' velocity change over the step: their thrust at the
      // step's level over the mass, which falls evenly through the step
      // (the attitude thrusters burn from the same tank), along the plan's
      // direction at mid-step.
      const double ma = emptyMass_ + a.propellant, mb = emptyMass_ + b.propellant;
      const double seconds = (b.mjd - a.mjd) * kSecondsPerDay;
      const double perMass = ma > mb ? std::log(ma / mb) / (ma - mb) : 1.0 / ma;
      const double dv = b.mainLevel * mainThrust_ * seconds * perMass;
      const Vec target = BurnDirection(dir, a.r, a.v) + BurnDirection(dir, b.r, b.v);
      along += dv * std::cos(AngleDeg(a.nose + b.nose, target) * kDegree);
      // AB went off after the step that reached abOffAt_ (the end of "until").
      if (abOffAt_ > 0 && a.mjd >= abOffAt_ - kSameMjd) ++result.burningStepsAfterAbOff;
    }
    result.achievedDeltaV = along;
    result.propellantLeft = rows.back().propellant;
    if (result.ignited) {
      result.lastStepLength = (rows[lastBurn].mjd - rows[lastBurn - 1].mjd) * kSecondsPerDay;
      result.engineOffAfterEnd = (rows[lastBurn].mjd - mjdEnd_) * kSecondsPerDay;
    }
  }

  const FlightCase& c_;
  const FlyOptions& o_;
  burnwise::test::TempDir fifoDir_;
  TelemetryReader* reader_ = nullptr;
  burnwise::test::SimProcess* sim_ = nullptr;
  double mainThrust_ = NAN;
  double mjdStart_ = NAN, mjdEnd_ = NAN, emptyMass_ = NAN;
  double abOffAt_ = 0;
};

}  // namespace

std::string FlightCase::Name() const {
  std::ostringstream s;
  s << direction << " " << offsetDeg << "deg w" << warp
    << (mode == WarpMode::kRaisedAfterAa && warp != 1 ? "-raised" : "") << " " << deltaV << "m/s"
    << (autoburnOffMidway ? " AB-off" : "");
  return s.str();
}

FlightResult FlyCase(const FlightCase& c, const FlyOptions& options) {
  try {
    return Flight(c, options).Fly();
  } catch (const std::exception& e) {
    FlightResult r;
    r.failure = e.what();
    return r;
  }
}

Verdict Judge(const FlightCase& c, const FlightResult& r) {
  Verdict v;
  auto miss = [&](const std::string& why) {
    v.ok = false;
    v.misses.push_back(why);
  };
  if (!r.refusal.empty()) miss("refused");
  if (!r.failure.empty()) miss(r.failure);
  if (!v.ok) return v;
  if (!r.ignited) return miss("no ignition"), v;
  if (!(r.errorAtIgnitionDeg <= kMaxIgnitionErrorDeg)) miss("pointing");
  if (!(r.peakRate <= kTumbleRate)) miss("tumble");
  if (c.autoburnOffMidway) {
    if (r.burningStepsAfterAbOff > 1) miss("engine on after AB off");
    return v;
  }
  if (!(std::fabs(r.achievedDeltaV - r.plannedDeltaV) <= kMaxDeltaVError * r.plannedDeltaV)) {
    miss("delta-v");
  }
  if (!(r.engineOffAfterEnd <= r.lastStepLength * (1 + 1e-6))) miss("engine on after the window");
  return v;
}

std::vector<FlightCase> FullMatrix() {
  const char* directions[] = {"prograde", "retrograde", "normal", "antinormal",
                              "outward",  "inward",     "1,2,2"};
  std::vector<FlightCase> cases;
  for (const char* d : directions) {
    for (double off : {90.0, 180.0}) {
      for (double warp : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
        for (WarpMode mode : {WarpMode::kBeforeUpload, WarpMode::kRaisedAfterAa}) {
          if (warp == 1.0 && mode == WarpMode::kRaisedAfterAa) continue;
          for (double dv : {10.0, 100.0, 1000.0}) {
            FlightCase c;
            c.direction = d;
            c.offsetDeg = off;
            c.warp = warp;
            c.mode = mode;
            c.deltaV = dv;
            c.leadSeconds = warp >= 10000.0 ? 6 * 3600.0 : 3600.0;
            cases.push_back(c);
          }
        }
      }
    }
  }
  // Autoburn switched off halfway through the window.
  for (double warp : {1.0, 1000.0}) {
    for (double dv : {100.0, 1000.0}) {
      FlightCase c;
      c.direction = "prograde";
      c.warp = warp;
      c.deltaV = dv;
      c.autoburnOffMidway = true;
      cases.push_back(c);
    }
  }
  return cases;
}

std::vector<FlightCase> HardestCases() {
  auto make = [](const char* d, double off, double warp, WarpMode mode, double dv, bool abOff) {
    FlightCase c;
    c.direction = d;
    c.offsetDeg = off;
    c.warp = warp;
    c.mode = mode;
    c.deltaV = dv;
    c.leadSeconds = warp >= 10000.0 ? 6 * 3600.0 : 3600.0;
    c.autoburnOffMidway = abOff;
    return c;
  };
  return {
      // Warp raised as soon as AA is on: learning across the longer step.
      make("prograde", 180, 10000, WarpMode::kRaisedAfterAa, 1000, false),
      make("normal", 90, 10000, WarpMode::kRaisedAfterAa, 100, false),
      make("outward", 90, 10000, WarpMode::kRaisedAfterAa, 10, false),
      make("1,2,2", 90, 1000, WarpMode::kRaisedAfterAa, 100, false),
      make("inward", 180, 100, WarpMode::kRaisedAfterAa, 10, false),
      // High warp with an hour to go: too little time to turn at the rate limit.
      make("normal", 90, 1000, WarpMode::kBeforeUpload, 1000, false),
      // Autoburn switched off inside the window.
      make("prograde", 90, 1, WarpMode::kBeforeUpload, 100, true),
      make("prograde", 90, 1000, WarpMode::kBeforeUpload, 1000, true),
  };
}

std::string TableHeader() {
  char line[300];
  std::snprintf(line, sizeof line, "%-40s %10s %10s %10s %8s %10s %11s %8s  %s", "case", "ign.deg",
                "dv.m/s", "plan.m/s", "dv.err%", "peak.rad/s", "off.end.s", "AB.steps", "verdict");
  return line;
}

std::string TableRow(const FlightCase& c, const FlightResult& r) {
  const Verdict v = Judge(c, r);
  std::string verdict = v.ok ? "ok" : "MISS:";
  for (const auto& m : v.misses) verdict += " " + m;
  if (!r.refusal.empty()) verdict += " (" + r.refusal + ")";
  char line[600];
  const double errPct =
      r.plannedDeltaV > 0 ? 100.0 * (r.achievedDeltaV - r.plannedDeltaV) / r.plannedDeltaV : NAN;
  std::snprintf(line, sizeof line, "%-40s %10.4f %10.3f %10.1f %8.3f %10.5f %11.4f %8ld  %s",
                c.Name().c_str(), r.errorAtIgnitionDeg, r.achievedDeltaV, r.plannedDeltaV, errPct,
                r.peakRate, r.engineOffAfterEnd, r.burningStepsAfterAbOff, verdict.c_str());
  return line;
}

std::vector<FlightResult> FlyAll(const std::vector<FlightCase>& cases, int jobs,
                                 const FlyOptions& options,
                                 void (*progress)(size_t done, size_t total)) {
  std::vector<FlightResult> results(cases.size());
  std::atomic<size_t> next{0}, done{0};
  std::mutex progressLock;
  auto worker = [&] {
    for (size_t i; (i = next++) < cases.size();) {
      results[i] = FlyCase(cases[i], options);
      const size_t d = ++done;
      if (progress != nullptr) {
        std::lock_guard<std::mutex> lock(progressLock);
        progress(d, cases.size());
      }
    }
  };
  std::vector<std::thread> pool;
  for (int j = 0; j < std::clamp(jobs, 1, 4); ++j) pool.emplace_back(worker);
  for (auto& t : pool) t.join();
  return results;
}

}  // namespace flight_matrix
