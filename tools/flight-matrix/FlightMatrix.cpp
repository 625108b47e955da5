#include "tools/flight-matrix/FlightMatrix.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <numbers>
#include <optional>
#include <sstream>
#include <thread>

#include "testkit/BurnTruth.h"
#include "testkit/SimProcess.h"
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
// simhost's frame: a step is this long times the warp it ran at.
constexpr double kFrameSeconds = 1.0 / 60.0;
// The nose this near the burn direction is lined up (the module's aligned
// angle), degrees.
constexpr double kLinedUpDeg = 0.01;
// Steps at warp 1 between AA and a change of the controlled vessel mid-turn.
constexpr int kRebindAfterSteps = 120;
// Steps after that within which an attitude group should be firing.
constexpr int kMaxStepsToFire = 600;
// The later burns of a plan of three, and the rest of a replaced burn,
// start this long after the burn before them ends.
constexpr double kBurnGapSeconds = 600.0;
constexpr char kEmptyPlan[] = "<ArrayOfManeuverData></ArrayOfManeuverData>";
constexpr int kLetGoGroups[] = {0, 3, 4, 5, 6, 7, 8};

// The default scenario's vessel: a Corvette with its cargo pod docked, in a
// circular orbit 300 km up, at +x moving along +z (prograde +z, orbit normal
// +y, outward +x).
constexpr double kOrbitRadius = 6671000.0;
constexpr double kOrbitSpeed = 7728.921945822134;

using burnwise::testkit::AngleDeg;
using burnwise::testkit::BurnDirection;
using burnwise::testkit::Vec;

// The module's clock levels: the most warp with this long to the window.
double ClockLevel(double secondsToWindow) {
  if (secondsToWindow < 10) return 1;
  if (secondsToWindow < 100) return 10;
  if (secondsToWindow < 1000) return 100;
  if (secondsToWindow < 10000) return 1000;
  return HUGE_VAL;
}

// A burn of the plan as flown and judged.
struct Window {
  double mjdStart = 0, mjdEnd = 0;
  Vec dir;  // burn frame
  double deltaV = 0;
  bool judgeDeltaV = true;  // false for a window cut short on purpose
};

std::string PlanDocument(const std::vector<Window>& windows) {
  std::string doc = "<ArrayOfManeuverData>";
  char m[600];
  for (const Window& w : windows) {
    std::snprintf(m, sizeof m,
                  "<ManeuverData><mjdStart>%.10f</mjdStart><mjdEnd>%.10f</mjdEnd>"
                  "<refBodyName>Earth</refBodyName><thrustDir><x>%.17g</x><y>%.17g</y>"
                  "<z>%.17g</z></thrustDir><deltaV>%.6f</deltaV></ManeuverData>",
                  w.mjdStart, w.mjdEnd, w.dir.x, w.dir.y, w.dir.z, w.deltaV);
    doc += m;
  }
  return doc + "</ArrayOfManeuverData>";
}

bool Rebinds(FlightEvent e) {
  return e == FlightEvent::kRebindMidTurn || e == FlightEvent::kRebindMidBurn;
}
bool MidBurn(FlightEvent e) { return e != FlightEvent::kNone && e != FlightEvent::kRebindMidTurn; }

// One telemetry row: the state after a step and the levels held in it.
struct Row {
  double mjd = 0;
  Vec r, v;   // relative to the gravity reference, global frame
  Vec nose;   // vessel +z in the global frame
  Vec omega;  // rad/s
  double propellant = 0;
  double mainLevel = 0;
  double warp = 1;  // after the step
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
  // Rows with more or fewer fields than the header names.
  long Malformed() {
    std::lock_guard<std::mutex> lock(m_);
    return malformed_;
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
    const char* names[] = {"mjd", "rx",  "ry", "rz", "vx", "vy",         "vz",     "r13",
                           "r23", "r33", "wx", "wy", "wz", "propellant", "group0", "warp"};
    std::vector<size_t> at;
    for (const char* n : names) {
      const auto it = column.find(n);
      if (it == column.end()) return;
      at.push_back(it->second);
    }
    std::vector<double> fields;
    while (std::getline(in, line)) {
      // A line without its line break is one the writer was stopped in the
      // middle of: its missing fields are not the world's.
      if (in.eof()) break;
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
      if (fields.size() != column.size()) {
        std::lock_guard<std::mutex> lock(m_);
        ++malformed_;
        continue;
      }
      auto f = [&](size_t k) { return fields[at[k]]; };
      Row row{f(0),
              {f(1), f(2), f(3)},
              {f(4), f(5), f(6)},
              {f(7), f(8), f(9)},
              {f(10), f(11), f(12)},
              f(13),
              f(14),
              f(15)};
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
  long malformed_ = 0;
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
  // A second Corvette 2 km off, for the flights that change the controlled vessel.
  if (Rebinds(c.event)) {
    s << "\nBEGIN_VESSEL Other\n  CLASS Corvette\n  REF Earth\n  RPOS 6671000 2000 0\n"
      << "  RVEL 0 0 7728.921945822134\n  ROT 1 0 0 0 1 0 0 0 1\n  AVEL 0 0 0\n"
      << "  PROPELLANT 10000\nEND\n";
  }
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
    if (reader.Malformed() > 0) {
      return Failed(result, std::to_string(reader.Malformed()) + " malformed telemetry rows");
    }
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

  // Runs one console line and waits until simhost has carried it out (the
  // telemetry is buffered, so it cannot tell when a step is done). Only the
  // command's own answer says so: event lines ("event ...") come out during
  // a run and the module's log lines ("log: ...") from the link thread at any
  // time, so the first new line may arrive long before the run has ended.
  // True on `answer` (the start of the answer line), false on an error line
  // or at the time-out.
  bool Command(const std::string& line, const std::string& answer) {
    size_t seen = sim_->Output().size();
    if (!sim_->Send(line)) return false;
    const auto timeout = std::chrono::milliseconds(long(1000 * o_.wallTimeoutSeconds));
    bool answered = false;
    burnwise::test::PollUntil(
        [&] {
          const auto lines = sim_->Output();
          for (; seen < lines.size(); ++seen) {
            if (lines[seen].rfind(answer, 0) == 0) return answered = true;
            if (lines[seen].rfind("error: ", 0) == 0) return true;
          }
          return false;
        },
        timeout);
    return answered;
  }
  bool Run(const std::string& command) { return Command(command, command + ": "); }
  bool Warp(double factor) { return Command("warp " + Format("%g", factor), "warp: "); }
  bool Press(int button) {
    return Command("mfd press " + std::to_string(button),
                   "mfd press " + std::to_string(button) + ": ");
  }

  // Runs exchange on the link on a thread of its own while the host is
  // stepped: in --fast the host steps only when told, and serves the link
  // after a step. True when the exchange was.
  bool OnLink(const std::function<bool()>& exchange) {
    std::atomic<bool> done{false};
    bool ok = false;
    std::thread t([&] {
      ok = exchange();
      done = true;
    });
    while (!done) {
      if (!Run("step 1")) break;
      std::this_thread::sleep_for(2ms);
    }
    t.join();
    return ok;
  }

  // The focus vessel's "status" lines as key and value.
  std::map<std::string, std::string> Status() {
    std::map<std::string, std::string> out;
    const size_t from = sim_->Output().size();
    if (!Command("status", "end-status")) return out;
    const auto lines = sim_->Output();
    for (size_t i = from; i < lines.size(); ++i) {
      const auto colon = lines[i].find(": ");
      if (colon != std::string::npos) out[lines[i].substr(0, colon)] = lines[i].substr(colon + 2);
    }
    return out;
  }

  static double Number(const std::map<std::string, std::string>& status, const std::string& key) {
    const auto it = status.find(key);
    return it == status.end() ? NAN : std::strtod(it->second.c_str(), nullptr);
  }

  // Explorer's groups 0 and 3-8 all at 0 in a status.
  static bool LetGo(const std::map<std::string, std::string>& status) {
    for (int g : kLetGoGroups) {
      if (!(Number(status, "group" + std::to_string(g)) == 0.0)) return false;
    }
    return true;
  }

  // The vessel request binds the vessel in focus, as the planner's does.
  bool BindFocus(burnwise::client::LinkConnection& link) {
    return OnLink([&] {
      const auto answer = link.Request("02");
      return answer && answer->compare(0, 2, "02") == 0;
    });
  }

  bool Upload(burnwise::client::LinkConnection& link, const std::string& document) {
    return BindFocus(link) && OnLink([&] {
             if (!link.Send("03" + document)) return false;
             const auto plan = link.Request("04");
             return plan && plan->compare(0, 2, "04") == 0;
           });
  }

  // The sizing of a burn of dv from a vessel that holds fuel kg, at mjd.
  std::optional<Window> Sized(double fuel, double dv, double mjd, const std::string& dir) const {
    const burnwise::client::Propulsion p{emptyMass_, fuel, thrust_, isp_};
    const auto sizing = burnwise::client::SizeBurn(p, dv, mjd, false);
    if (!sizing.window) return std::nullopt;
    return Window{sizing.window->mjdStart, sizing.window->mjdEnd, ParseDirection(dir), dv, true};
  }

  // The plan of three: the sized burn, then a normal and a retrograde one.
  bool UploadThreeBurns(burnwise::client::LinkConnection& link, FlightResult& result) {
    double fuel =
        fuel_ - (windows_[0].mjdEnd - windows_[0].mjdStart) * kSecondsPerDay * thrust_ / isp_;
    for (const char* dir : {"normal", "retrograde"}) {
      const auto w =
          Sized(fuel, c_.deltaV, windows_.back().mjdEnd + kBurnGapSeconds / kSecondsPerDay, dir);
      if (!w) return Failed(result, "no window for the later burns"), false;
      fuel -= (w->mjdEnd - w->mjdStart) * kSecondsPerDay * thrust_ / isp_;
      windows_.push_back(*w);
    }
    return Upload(link, PlanDocument(windows_)) ||
           (Failed(result, "the plan of three was not taken"), false);
  }

  // The upload's read-back has come: the module holds the new plan, and
  // the steps from now on fly it. Steps before burnt while the link carried
  // the upload.
  bool TakenAt() {
    eventMjd_ = Number(Status(), "mjd");
    return std::isfinite(eventMjd_);
  }

  // Halfway through the window: the case's event.
  bool MidBurnEvent(burnwise::client::LinkConnection& link, FlightResult& result) {
    eventMjd_ = 0.5 * (windows_[0].mjdStart + windows_[0].mjdEnd);
    if (!Run("until " + Format("%.12f", eventMjd_))) return false;
    switch (c_.event) {
      case FlightEvent::kAutoburnOff:
        windows_[0].judgeDeltaV = false;
        return Press(0);
      case FlightEvent::kClearMidBurn:
        windows_[0].judgeDeltaV = false;
        if (!Upload(link, kEmptyPlan)) return Failed(result, "the clear was not taken"), false;
        return TakenAt();
      case FlightEvent::kReplaceMidBurn: {
        windows_[0].judgeDeltaV = false;
        const double fuel = Number(Status(), "propellant");
        const auto rest =
            Sized(fuel, c_.deltaV / 2, eventMjd_ + kBurnGapSeconds / kSecondsPerDay, c_.direction);
        if (!rest) return Failed(result, "no window for the rest of the burn"), false;
        windows_.push_back(*rest);
        if (!Upload(link, PlanDocument({*rest}))) {
          return Failed(result, "the replacement was not taken"), false;
        }
        return TakenAt();
      }
      case FlightEvent::kRebindMidBurn:
        return Rebind(link, result);
      default:
        return true;
    }
  }

  // Steps on until an attitude group of the focus vessel fires, so that
  // the change of vessel comes while the autopilot holds one on.
  bool UntilAttitudeFires() {
    for (int i = 0; i < kMaxStepsToFire; ++i) {
      const auto status = Status();
      for (int g = 3; g <= 8; ++g) {
        if (Number(status, "group" + std::to_string(g)) > 0) return true;
      }
      if (!Run("step 1")) return false;
    }
    return true;
  }

  // Focus on Other and its vessel request, then Explorer looked at a step
  // later; the rest of the flight flies Other.
  bool Rebind(burnwise::client::LinkConnection& link, FlightResult& result) {
    const auto before = Status();  // Explorer, still in focus
    eventMjd_ = Number(before, "mjd");
    if (!Command("focus Other", "focus: ") || !BindFocus(link)) {
      return Failed(result, "the other vessel was not bound"), false;
    }
    if (!Run("step 1") || !Command("focus Explorer", "focus: ")) return false;
    const auto after = Status();
    oldPropellant_ = Number(after, "propellant");
    result.oldVesselLetGo = LetGo(after);
    return Command("focus Other", "focus: ");
  }

  bool LookAtExplorerAtTheEnd(FlightResult& result) {
    if (!Command("focus Explorer", "focus: ")) return false;
    const auto end = Status();
    result.oldVesselLetGo = result.oldVesselLetGo && LetGo(end);
    result.oldVesselBurnt = oldPropellant_ - Number(end, "propellant");
    double w[3] = {NAN, NAN, NAN};
    std::sscanf(end.count("avel") ? end.at("avel").c_str() : "", "%lf %lf %lf", &w[0], &w[1],
                &w[2]);
    result.oldVesselRate = std::sqrt(w[0] * w[0] + w[1] * w[1] + w[2] * w[2]);
    return true;
  }

  bool FlyOnConsole(int port, FlightResult& result) {
    burnwise::client::LinkConnection link;
    if (!link.Connect("127.0.0.1", port, 20s) || !link.ReadGreeting(10s)) {
      Failed(result, "no link: " + link.LastError());
      return false;
    }
    link.SetTimeout(30s);
    if (c_.mode == WarpMode::kBeforeUpload && !Warp(c_.warp)) {
      return Failed(result, "the host did not set the warp"), false;
    }

    // "plan burn" as the pilot runs it.
    burnwise::client::PlanBurnRequest request;
    request.direction = c_.direction;
    request.deltaV = c_.deltaV;
    request.inSeconds = c_.leadSeconds;
    std::ostringstream out, err;
    int code = -1;
    OnLink([&] {
      code = burnwise::client::RunPlanBurn(link, request, out, err);
      return code == 0;
    });
    if (code != 0) {
      result.refusal = err.str();
      while (!result.refusal.empty() && result.refusal.back() == '\n') result.refusal.pop_back();
      return Failed(result, "not planned"), false;
    }
    const Window first{Field(out.str(), "mjdStart"), Field(out.str(), "mjdEnd"),
                       ParseDirection(c_.direction), c_.deltaV, true};
    emptyMass_ = Field(out.str(), "emptyMass");
    fuel_ = Field(out.str(), "fuelMass");
    thrust_ = Field(out.str(), "mainEngineThrust");
    isp_ = Field(out.str(), "mainEngineISP");
    if (!std::isfinite(first.mjdStart) || !std::isfinite(first.mjdEnd) ||
        !std::isfinite(emptyMass_)) {
      return Failed(result, "plan burn printed no window"), false;
    }
    windows_ = {first};
    if (c_.burns == 3 && !UploadThreeBurns(link, result)) return false;

    bool ok = Command("mfd open Burnwise", "mfd open: ") && Press(0) &&  // AB
              Press(1);                                                  // AA
    if (ok && c_.mode == WarpMode::kRaisedAfterAa) {
      ok = Run("step " + std::to_string(o_.stepsBeforeRaise)) && Warp(c_.warp);
    }
    if (ok && c_.event == FlightEvent::kRebindMidTurn) {
      ok = Run("step " + std::to_string(kRebindAfterSteps)) && UntilAttitudeFires() &&
           Rebind(link, result);
    }
    if (ok && MidBurn(c_.event)) ok = MidBurnEvent(link, result);
    flightEnd_ = windows_.back().mjdEnd + kAfterWindowSeconds / kSecondsPerDay;
    ok = ok && Run("until " + Format("%.12f", flightEnd_));
    if (ok && Rebinds(c_.event)) ok = LookAtExplorerAtTheEnd(result);
    if (!ok) return Failed(result, "the host did not fly to the window's end"), false;
    return true;
  }

  void Dump(const std::vector<Row>& rows) const {
    std::string name = c_.Name();
    for (char& ch : name) {
      if (ch == ' ' || ch == '/' || ch == ',') ch = '_';
    }
    std::ofstream out(std::filesystem::path(o_.dumpDir) / (name + ".csv"));
    out << "mjd,rx,ry,rz,vx,vy,vz,nosex,nosey,nosez,wx,wy,wz,propellant,main,warp,offdeg\n";
    const Vec dir = ParseDirection(c_.direction);
    out.precision(17);
    for (const Row& w : rows) {
      out << w.mjd << ',' << w.r.x << ',' << w.r.y << ',' << w.r.z << ',' << w.v.x << ',' << w.v.y
          << ',' << w.v.z << ',' << w.nose.x << ',' << w.nose.y << ',' << w.nose.z << ','
          << w.omega.x << ',' << w.omega.y << ',' << w.omega.z << ',' << w.propellant << ','
          << w.mainLevel << ',' << w.warp << ',' << AngleDeg(w.nose, BurnDirection(dir, w.r, w.v))
          << '\n';
    }
  }

  // The window a step belongs to: one it overlaps (the step that opens
  // it may begin before it, the one that closes it end after it).
  const Window* WindowOf(double mjdA, double mjdB) const {
    for (const Window& w : windows_) {
      if (mjdB > w.mjdStart - kSameMjd && mjdA < w.mjdEnd - kSameMjd) return &w;
    }
    return nullptr;
  }

  // The coast to the first window: time below the pilot's warp, and the
  // part of it below what the clock's level allows while lined up.
  void MeasureCoastStep(const Row& a, double seconds, bool& started, FlightResult& result) const {
    const Window& w = windows_[0];
    if (!(a.mjd < w.mjdStart)) return;
    const double stepWarp = seconds / kFrameSeconds;
    const double pilot = c_.warp * (1 - 1e-3);
    // From the first step at the pilot's warp (after the raise, when raised).
    started = started || stepWarp >= pilot;
    if (!started) return;
    result.coastSeconds += seconds;
    if (stepWarp >= pilot) return;
    result.belowPilotSeconds += seconds;
    const double clock = ClockLevel((w.mjdStart - a.mjd) * kSecondsPerDay);
    const bool linedUp = AngleDeg(a.nose, BurnDirection(w.dir, a.r, a.v)) <= kLinedUpDeg;
    if (linedUp && stepWarp < std::min(c_.warp, clock) * (1 - 1e-3)) {
      result.excessBelowSeconds += seconds;
    }
  }

  // What the main engines did in each window of the plan.
  struct Burnt {
    bool ignited = false;
    double along = 0;  // m/s along the window's direction
    size_t lastBurn = 0;
  };
  struct Burns {
    std::vector<Burnt> windows;
    double outsideAfterEnd = 0;  // s: burning outside every window, after the last end before it
  };

  // One step with the engine on: the window it belongs to, or a step past
  // the event or outside every window.
  void AddBurningStep(const std::vector<Row>& rows, size_t i, double eventAt, Burns& burns,
                      FlightResult& result) const {
    const Row& a = rows[i - 1];
    const Row& b = rows[i];
    const Window* w = WindowOf(a.mjd, b.mjd);
    // AB off, a clear or a replacement stopped the window being flown.
    if (a.mjd >= eventAt - kSameMjd && (w == nullptr || w == &windows_[0])) {
      ++result.burningStepsAfterEvent;
      return;
    }
    if (w == nullptr) {
      for (const Window& before : windows_) {
        if (before.mjdEnd < a.mjd) {
          burns.outsideAfterEnd =
              std::max(burns.outsideAfterEnd, (b.mjd - before.mjdEnd) * kSecondsPerDay);
        }
      }
      return;
    }
    Burnt& k = burns.windows[static_cast<size_t>(w - windows_.data())];
    if (!k.ignited) {
      k.ignited = result.ignited = true;
      result.errorAtIgnitionDeg =
          std::max(result.errorAtIgnitionDeg, AngleDeg(a.nose, BurnDirection(w->dir, a.r, a.v)));
    }
    k.lastBurn = i;
    // The main engines' velocity change over the step: their thrust at the
    // step's level over the mass, which falls evenly through the step
    // (the attitude thrusters burn from the same tank), along the plan's
    // direction at mid-step.
    const double ma = emptyMass_ + a.propellant, mb = emptyMass_ + b.propellant;
    const double seconds = (b.mjd - a.mjd) * kSecondsPerDay;
    const double perMass = ma > mb ? std::log(ma / mb) / (ma - mb) : 1.0 / ma;
    const double dv = b.mainLevel * mainThrust_ * seconds * perMass;
    const Vec target = BurnDirection(w->dir, a.r, a.v) + BurnDirection(w->dir, b.r, b.v);
    k.along += dv * std::cos(AngleDeg(a.nose + b.nose, target) * kDegree);
  }

  // Delta-v of the windows judged on it, and the engine at their ends.
  void Summarise(const std::vector<Row>& rows, const Burns& burns, FlightResult& result) const {
    double planned = 0, achieved = 0;
    for (size_t k = 0; k < windows_.size(); ++k) {
      if (!windows_[k].judgeDeltaV) continue;
      planned += windows_[k].deltaV;
      achieved += burns.windows[k].along;
      if (!burns.windows[k].ignited) continue;
      const size_t last = burns.windows[k].lastBurn;
      const double off = (rows[last].mjd - windows_[k].mjdEnd) * kSecondsPerDay;
      const double step = (rows[last].mjd - rows[last - 1].mjd) * kSecondsPerDay;
      if (off - step >= result.engineOffAfterEnd - result.lastStepLength) {
        result.engineOffAfterEnd = off;
        result.lastStepLength = step;
      }
    }
    if (burns.outsideAfterEnd > result.engineOffAfterEnd) {
      result.engineOffAfterEnd = burns.outsideAfterEnd;
      result.lastStepLength = 0;
    }
    result.plannedDeltaV = planned > 0 ? planned : c_.deltaV;
    result.achievedDeltaV = planned > 0 ? achieved : burns.windows[0].along;
    result.propellantLeft = rows.back().propellant;
  }

  void Measure(const std::vector<Row>& rows, FlightResult& result) const {
    if (rows.size() < 2) return (void)Failed(result, "no telemetry");
    // Judged only on a whole flight: one the host did not finish says
    // nothing about the engine at the window's end.
    if (!(rows.back().mjd >= flightEnd_ - kSameMjd)) {
      return (void)Failed(result, "telemetry ends at mjd " + Format("%.9f", rows.back().mjd) +
                                      ", before the flight's end " + Format("%.9f", flightEnd_));
    }
    // After a change of vessel the telemetry follows the new focus: only
    // the old vessel's rows count.
    const double lastMjd = Rebinds(c_.event) ? eventMjd_ : HUGE_VAL;
    const double eventAt = MidBurn(c_.event) && !Rebinds(c_.event) ? eventMjd_ : HUGE_VAL;
    Burns burns;
    burns.windows.resize(windows_.size());
    bool coastStarted = false;
    for (size_t i = 1; i < rows.size(); ++i) {
      const Row& a = rows[i - 1];
      const Row& b = rows[i];
      if (b.mjd > lastMjd + kSameMjd) break;
      // A world whose state is no longer a number has lost the vessel too.
      const double rate = Norm(b.omega);
      if (!(rate <= result.peakRate)) result.peakRate = rate;
      MeasureCoastStep(a, (b.mjd - a.mjd) * kSecondsPerDay, coastStarted, result);
      if (b.mainLevel > 0) AddBurningStep(rows, i, eventAt, burns, result);
    }
    Summarise(rows, burns, result);
  }

  const FlightCase& c_;
  const FlyOptions& o_;
  burnwise::test::TempDir fifoDir_;
  TelemetryReader* reader_ = nullptr;
  burnwise::test::SimProcess* sim_ = nullptr;
  double mainThrust_ = NAN;  // N, from the class file
  // From "plan burn": the vessel's masses and engines as the module reported them.
  double emptyMass_ = NAN, fuel_ = NAN, thrust_ = NAN, isp_ = NAN;
  std::vector<Window> windows_;  // the plan as flown, in order
  double eventMjd_ = NAN;        // when the case's event came
  double oldPropellant_ = NAN;   // kg in Explorer a step after it was let go
  double flightEnd_ = NAN;
};

// One hour ahead; six at 10000, where with less than 10,000 s to go the
// module would already have lowered the warp.
double MatrixLead(double warp) { return warp >= 10000.0 ? 6 * 3600.0 : 3600.0; }

}  // namespace

std::string FlightCase::Name() const {
  std::ostringstream s;
  s << direction << " " << offsetDeg << "deg w" << warp
    << (mode == WarpMode::kRaisedAfterAa && warp != 1 ? "-raised" : "") << " " << deltaV << "m/s"
    << (burns == 3 ? " 3-burns" : "");
  switch (event) {
    case FlightEvent::kAutoburnOff:
      s << " AB-off";
      break;
    case FlightEvent::kRebindMidTurn:
      s << " rebind-mid-turn";
      break;
    case FlightEvent::kRebindMidBurn:
      s << " rebind-mid-burn";
      break;
    case FlightEvent::kReplaceMidBurn:
      s << " replaced-mid-burn";
      break;
    case FlightEvent::kClearMidBurn:
      s << " cleared-mid-burn";
      break;
    case FlightEvent::kNone:
      break;
  }
  if (leadSeconds != MatrixLead(warp)) s << " lead" << leadSeconds << "s";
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
  if (!(r.peakRate <= kTumbleRate)) miss("tumble");
  if (!(r.excessBelowSeconds <= kMaxExcessBelowShare * r.coastSeconds)) {
    miss("kept below the pilot's warp");
  }
  if (c.event == FlightEvent::kRebindMidTurn || c.event == FlightEvent::kRebindMidBurn) {
    if (!r.oldVesselLetGo) miss("old vessel's groups not at 0");
    if (!(r.oldVesselBurnt <= 1e-9)) miss("old vessel burnt on");
    if (!(r.oldVesselRate <= kTumbleRate)) miss("old vessel spun up");
    // Mid-turn there is no burn before the change; mid-burn its start counts.
    if (c.event == FlightEvent::kRebindMidBurn && !(r.errorAtIgnitionDeg <= kMaxIgnitionErrorDeg)) {
      miss("pointing");
    }
    return v;
  }
  if (!r.ignited) return miss("no ignition"), v;
  if (!(r.errorAtIgnitionDeg <= kMaxIgnitionErrorDeg)) miss("pointing");
  if (c.event != FlightEvent::kNone && r.burningStepsAfterEvent > 1) {
    miss("engine on after the burn was called off");
  }
  if (c.event == FlightEvent::kAutoburnOff || c.event == FlightEvent::kClearMidBurn) return v;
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
      for (double warp : {1.0, 10.0, 100.0, 1000.0, 10000.0, 100000.0}) {
        for (WarpMode mode : {WarpMode::kBeforeUpload, WarpMode::kRaisedAfterAa}) {
          // The host's top warp, raised after AA six hours ahead.
          if (warp == 100000.0 && mode == WarpMode::kBeforeUpload) continue;
          if (warp == 1.0 && mode == WarpMode::kRaisedAfterAa) continue;
          for (double dv : {10.0, 100.0, 1000.0}) {
            FlightCase c;
            c.direction = d;
            c.offsetDeg = off;
            c.warp = warp;
            c.mode = mode;
            c.deltaV = dv;
            c.leadSeconds = MatrixLead(warp);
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
      c.event = FlightEvent::kAutoburnOff;
      cases.push_back(c);
    }
  }
  // The controlled vessel changed mid-turn and mid-burn, the plan replaced
  // and cleared mid-burn, a plan of three burns.
  for (FlightEvent e : {FlightEvent::kRebindMidTurn, FlightEvent::kRebindMidBurn,
                        FlightEvent::kReplaceMidBurn, FlightEvent::kClearMidBurn}) {
    for (double warp : {1.0, 1000.0}) {
      FlightCase c;
      c.direction = "normal";
      c.warp = warp;
      c.mode = warp == 1.0 ? WarpMode::kBeforeUpload : WarpMode::kRaisedAfterAa;
      c.deltaV = 100;
      c.event = e;
      cases.push_back(c);
    }
  }
  for (double warp : {10.0, 1000.0, 10000.0}) {
    FlightCase c;
    c.direction = "prograde";
    c.warp = warp;
    c.mode = WarpMode::kRaisedAfterAa;
    c.deltaV = 100;
    c.leadSeconds = MatrixLead(warp);
    c.burns = 3;
    cases.push_back(c);
  }
  return cases;
}

std::vector<FlightCase> HardestCases() {
  auto make = [](const char* d, double off, double warp, WarpMode mode, double dv,
                 FlightEvent event, double lead = 0) {
    FlightCase c;
    c.direction = d;
    c.offsetDeg = off;
    c.warp = warp;
    c.mode = mode;
    c.deltaV = dv;
    c.leadSeconds = lead > 0 ? lead : MatrixLead(warp);
    c.event = event;
    return c;
  };
  return {
      // Warp raised as soon as AA is on: learning across the longer step.
      make("prograde", 180, 10000, WarpMode::kRaisedAfterAa, 1000, FlightEvent::kNone),
      make("normal", 90, 10000, WarpMode::kRaisedAfterAa, 100, FlightEvent::kNone),
      make("outward", 90, 10000, WarpMode::kRaisedAfterAa, 10, FlightEvent::kNone),
      make("1,2,2", 90, 1000, WarpMode::kRaisedAfterAa, 100, FlightEvent::kNone),
      make("inward", 180, 100, WarpMode::kRaisedAfterAa, 10, FlightEvent::kNone),
      // The host's top warp raised after AA, six hours ahead: the turn
      // brings it down, lined up it comes back.
      make("normal", 90, 100000, WarpMode::kRaisedAfterAa, 100, FlightEvent::kNone),
      // High warp with an hour to go: too little time to turn at the rate limit.
      make("normal", 90, 1000, WarpMode::kBeforeUpload, 1000, FlightEvent::kNone),
      // Autoburn switched off inside the window.
      // At warp 1 an hour ahead is 216,000 steps, more than a sanitizer
      // build flies in the test's minute; ten minutes leave the turn (under
      // a minute) as much time to settle, and the press mid-burn is the same.
      make("prograde", 90, 1, WarpMode::kBeforeUpload, 100, FlightEvent::kAutoburnOff, 600),
      make("prograde", 90, 1000, WarpMode::kBeforeUpload, 1000, FlightEvent::kAutoburnOff),
      // The controlled vessel changed mid-turn (at 1, where a group is
      // held on for long) and mid-burn; the plan cleared mid-burn.
      make("normal", 90, 1, WarpMode::kBeforeUpload, 100, FlightEvent::kRebindMidTurn, 600),
      make("normal", 90, 1000, WarpMode::kRaisedAfterAa, 100, FlightEvent::kRebindMidBurn),
      make("normal", 90, 1000, WarpMode::kRaisedAfterAa, 100, FlightEvent::kClearMidBurn),
  };
}

std::string TableHeader() {
  char line[300];
  std::snprintf(line, sizeof line, "%-56s %8s %9s %8s %8s %10s %9s %6s %9s %7s  %s", "case",
                "ign.deg", "dv.m/s", "plan.m/s", "dv.err%", "peak.rad/s", "off.end.s", "steps",
                "below.s", "excess%", "verdict");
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
  const double excessPct = r.coastSeconds > 0 ? 100.0 * r.excessBelowSeconds / r.coastSeconds : 0.0;
  std::snprintf(line, sizeof line,
                "%-56s %8.4f %9.3f %8.1f %8.3f %10.5f %9.4f %6ld %9.0f %7.3f  %s", c.Name().c_str(),
                r.errorAtIgnitionDeg, r.achievedDeltaV, r.plannedDeltaV, errPct, r.peakRate,
                r.engineOffAfterEnd, r.burningStepsAfterEvent, r.belowPilotSeconds, excessPct,
                verdict.c_str());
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
