// Request round trips over loopback and the cost of a full-size upload.
//
// RoundTrip/*: one request and its whole answer, seen from the client, with
// the simulation thread stepping the world either at 60 frames per second
// on simhost's frame clock (the answer waits for the next post-step) or as
// fast as it can. The baseline of the unthrottled ones, Echo, is a bare
// loopback exchange of the same sizes with a thread that answers at once:
// what the sockets cost by themselves. The baseline of the 60 fps ones,
// SleepOnly, is the frame clock alone: a thread that only waits for each
// next frame, as simhost's throttled loop does (Paced), or with a bare
// sleep_until to each frame's start (Sleep); its p50_us and p99_us are of
// the interval between frame starts, late_p50_us and late_p99_us of how
// late each frame started. The 60 fps round trips' after_frame_p50_us and
// after_frame_p99_us are from the start of the frame that served the
// request to the answer read: the step and two wake-ups from a frame's
// idleness, the worker's and the client's; EchoEachFrame, the echo with one
// request a frame, shows what two such wake-ups cost on the machine.
// Counters p50_us and p99_us are over the iterations of one run.
//
// Upload/*: HandleMessage for a "03" plan upload of 15997 payload bytes
// (parse, body lookups, replacement under the store lock), against a bare
// rapidxml parse of the same text.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/BurnwiseCore.h"
#include "host/shell/session/FramePacer.h"
#include "host/shell/testapi/TestWorld.h"
#include "link/LinkServer.h"
#include "protocol/HandleMessage.h"
#include "protocol/PlanMessages.h"
#include "testkit/LinkClient.h"
#include "testkit/LinkTestSupport.h"
#include "xml/XmlDocument.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// One frame at 60 frames per second, as simhost's default --dt.
const Clock::duration kFrame =
    std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / 60.0));

std::string Maneuver(int i) {
  const std::string t = std::to_string(60000 + i);
  return "<ManeuverData><mjdStart>" + t + ".25</mjdStart><mjdEnd>" + t +
         ".5</mjdEnd><refBodyName>Earth</refBodyName><thrustDir><x>0.6</x><y>0.8</y><z>0</z>"
         "</thrustDir><deltaV>12.5</deltaV></ManeuverData>";
}

std::string PlanDocument(int maneuvers, std::size_t padTo = 0) {
  std::string doc = "<ArrayOfManeuverData>";
  for (int i = 0; i < maneuvers; ++i) doc += Maneuver(i);
  doc += "</ArrayOfManeuverData>";
  if (doc.size() < padTo) doc.append(padTo - doc.size(), ' ');
  return doc;
}

void Percentiles(benchmark::State& state, std::vector<double>& us, const std::string& prefix = "") {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters[prefix + "p50_us"] = us[us.size() / 2];
  state.counters[prefix + "p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

// A world with Earth, a focus vessel, the module and a running link.
struct Simulation {
  simhost::TestWorld world;
  BurnwiseCore core{nullptr};
  int port = 0;
  std::atomic<bool> run{true};
  // Start of the frame being stepped at 60 fps, steady-clock ticks.
  std::atomic<Clock::rep> frameStart{0};
  std::thread stepper;

  explicit Simulation(bool realTime) {
    burnwise::test::AddEarth(world);
    simhost::VesselSpec v;
    v.name = "Probe";
    v.emptyMass = 1000.0;
    v.propellant = 500.0;
    v.pmi = VECTOR3{2, 2, 1};
    v.thrusters = std::vector<simhost::ThrusterSpec>{{{0, 0, -2}, {0, 0, 1}, 2000.0, 3000.0, {0}}};
    v.refBody = "Earth";
    v.relPos = {6.771e6, 0, 0};
    v.relVel = {0, 0, 7672.0};
    world.SetFocus(world.AddVessel(v));
    // As the simhost executable runs: records of every host call would grow
    // by over 100 MB a second here, and the worker's log line would wait
    // for the stepping thread's lock on them.
    world.SetRecording(false);
    oapiRegisterModule(&core);
    ::setenv("BURNWISE_LISTEN", "127.0.0.1:0", 1);
    world.StartSimulation();
    if (core.link != nullptr) port = burnwise::test::LocalPort(core.link->listenSocket);
    stepper = std::thread([this, realTime] {
      if (!realTime) {
        while (run.load()) world.Step();
        return;
      }
      simhost::FramePacer pacer(kFrame);
      while (run.load()) {
        pacer.WaitForFrame();
        frameStart.store(pacer.FrameStart().time_since_epoch().count());
        world.Step();
        pacer.NextFrame();
      }
    });
  }
  ~Simulation() {
    run.store(false);
    stepper.join();
    world.EndSimulation();
  }
};

void RoundTrip(benchmark::State& state, const char* code, bool realTime) {
  Simulation sim(realTime);
  burnwise::test::LinkClient client;
  if (sim.port == 0 || !client.Open(sim.port)) {
    state.SkipWithError("no link");
    return;
  }
  if (!client.Send("03" + PlanDocument(20))) state.SkipWithError("upload failed");
  std::vector<double> us;
  // At 60 fps: from the start of the frame that served the request to the
  // answer's last byte read; the step and the answer's two wake-ups (the
  // worker's by the simulation thread, the client's by the socket).
  std::vector<double> afterFrameUs;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    auto answer = client.Request(code);
    const auto t1 = Clock::now();
    if (!answer) {
      state.SkipWithError(client.LastError().c_str());
      break;
    }
    bytes = answer->size();
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    if (realTime) {
      const Clock::time_point served{Clock::duration{sim.frameStart.load()}};
      afterFrameUs.push_back(std::chrono::duration<double, std::micro>(t1 - served).count());
    }
  }
  state.counters["answer_bytes"] = static_cast<double>(bytes);
  state.SetItemsProcessed(static_cast<std::int64_t>(us.size()));  // answers per second
  Percentiles(state, us);
  Percentiles(state, afterFrameUs, "after_frame_");
}

// Baseline: a thread that reads up to 0x03 and writes back answerBytes at once.
// eachFrame: one request at the start of each 1/60 s frame, so that both
// threads wake from a frame's idleness as the 60 fps answers do.
void EchoRoundTrips(benchmark::State& state, bool eachFrame) {
  const std::size_t answerBytes = static_cast<std::size_t>(state.range(0));
  const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  std::thread server([listener, answerBytes] {
    const int c = ::accept(listener, nullptr, nullptr);
    std::string answer(answerBytes - 1, 'a');
    answer.push_back('\x03');
    char buf[256];
    while (true) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      if (std::find(buf, buf + n, '\x03') == buf + n) continue;
      if (::send(c, answer.data(), answer.size(), MSG_NOSIGNAL) < 0) break;
    }
    ::close(c);
  });
  {
    burnwise::client::LinkConnection client;
    client.Connect("127.0.0.1", ntohs(addr.sin_port), 10s);
    std::vector<double> us;
    simhost::FramePacer pacer(kFrame);
    for (auto _ : state) {
      if (eachFrame) {
        pacer.WaitForFrame();
        pacer.NextFrame();
      }
      const auto t0 = Clock::now();
      auto answer = client.Request("04");
      const auto t1 = Clock::now();
      if (!answer) {
        state.SkipWithError(client.LastError().c_str());
        break;
      }
      us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(us.size()));
    Percentiles(state, us);
  }
  server.join();
  ::close(listener);
}

void Echo(benchmark::State& state) { EchoRoundTrips(state, false); }
void EchoEachFrame(benchmark::State& state) { EchoRoundTrips(state, true); }

// Baseline of the 60 fps round trips: a thread that only waits for each
// next 1/60 s frame, on simhost's frame clock (paced) or with a bare
// sleep_until to each frame's start; an iteration is one frame.
void SleepOnly(benchmark::State& state, bool paced) {
  std::vector<double> intervalUs;
  std::vector<double> lateUs;
  simhost::FramePacer pacer(kFrame);
  Clock::time_point last{};
  for (auto _ : state) {
    if (paced) {
      pacer.WaitForFrame();
    } else {
      std::this_thread::sleep_until(pacer.FrameStart());
    }
    const auto now = Clock::now();
    lateUs.push_back(std::chrono::duration<double, std::micro>(now - pacer.FrameStart()).count());
    if (last != Clock::time_point{}) {
      intervalUs.push_back(std::chrono::duration<double, std::micro>(now - last).count());
    }
    last = now;
    pacer.NextFrame();
  }
  Percentiles(state, intervalUs);
  Percentiles(state, lateUs, "late_");
}

constexpr std::size_t kFullPayload = 15997;

void UploadHandleMessage(benchmark::State& state) {
  simhost::TestWorld world;
  burnwise::test::AddEarth(world);
  world.SetRecording(false);  // as the simhost executable runs
  BurnwiseCore core{nullptr};
  LinkServer link(core);
  const std::string message = "03" + PlanDocument(58, kFullPayload) + "\x03";
  std::vector<char> bytes(message.size());
  for (auto _ : state) {
    std::copy(message.begin(), message.end(), bytes.begin());
    benchmark::DoNotOptimize(HandleMessage(link, bytes.data(), static_cast<int>(bytes.size())));
    if (state.iterations() % 1000 == 0) world.ClearRecords();  // every message is logged
  }
  state.counters["maneuvers"] = static_cast<double>(core.store.plan.size());
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(message.size()));
}

// Runs parse on a fresh copy of the full-size plan text per iteration (the
// parse changes the text in place).
template <typename Parse>
void OnFullPlanText(benchmark::State& state, Parse parse) {
  const std::string text = PlanDocument(58, kFullPayload);
  std::vector<char> bytes(text.size() + 1);
  for (auto _ : state) {
    std::copy(text.begin(), text.end(), bytes.begin());
    bytes.back() = '\0';
    parse(bytes.data());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void UploadParseOnly(benchmark::State& state) {
  OnFullPlanText(state, [](char* text) {
    XmlDocument doc;
    doc.parse<0>(text);
    benchmark::DoNotOptimize(doc.first_node());
  });
}

// The steps of HandleMessage one by one: the checks and the parse
// (ParseUpload), then that and reading the records (ParsePlan).
void UploadChecksAndParse(benchmark::State& state) {
  OnFullPlanText(state, [](char* text) {
    XmlDocument doc;
    benchmark::DoNotOptimize(ParseUpload(doc, text).root);
  });
}

void UploadParsePlan(benchmark::State& state) {
  simhost::TestWorld world;
  burnwise::test::AddEarth(world);
  world.SetRecording(false);
  std::list<ManeuverData> plan;
  std::string error;
  OnFullPlanText(state,
                 [&](char* text) { benchmark::DoNotOptimize(ParsePlan(text, plan, error)); });
  state.counters["maneuvers"] = static_cast<double>(plan.size());
}

}  // namespace

BENCHMARK_CAPTURE(RoundTrip, Plan04_60fps, "04", true)->Iterations(300)->UseRealTime();
BENCHMARK_CAPTURE(RoundTrip, Vessel02_60fps, "02", true)->Iterations(300)->UseRealTime();
BENCHMARK_CAPTURE(SleepOnly, Paced_60fps, true)->Iterations(300)->UseRealTime();
BENCHMARK_CAPTURE(SleepOnly, Sleep_60fps, false)->Iterations(300)->UseRealTime();
BENCHMARK_CAPTURE(RoundTrip, Plan04_fast, "04", false)->UseRealTime();
BENCHMARK_CAPTURE(RoundTrip, Vessel02_fast, "02", false)->UseRealTime();
BENCHMARK(Echo)->Arg(6000)->Arg(700)->UseRealTime();
BENCHMARK(EchoEachFrame)->Arg(700)->Iterations(300)->UseRealTime();
BENCHMARK(UploadHandleMessage);
BENCHMARK(UploadParseOnly);
BENCHMARK(UploadChecksAndParse);
BENCHMARK(UploadParsePlan);

BENCHMARK_MAIN();
