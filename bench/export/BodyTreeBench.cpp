// Time on the simulation thread for one "01" request: the body snapshot and
// the printing of its tree, for the default system and for synthetic
// systems of 60 and 1000 bodies, at one date and with the bodies moving
// between answers. Baselines in the same run: the snapshot
// alone, writing the text of a tree built beforehand, and the same tree
// through a library document and the library's printer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/BurnwiseCore.h"
#include "export/BodyTree.h"
#include "host/shell/testapi/TestWorld.h"
#include "link/LinkServer.h"
#include "protocol/ExportAnswers.h"
#include "protocol/MessageCode.h"
#include "testkit/PrintedTree.h"
#include "xml/NumberText.h"
#include "xml/XmlWriter.h"

namespace {

using simhost::BodySpec;
using simhost::TestWorld;

// A star, then planets on widening orbits, each followed by up to four
// moons well inside its sphere of influence, until count bodies exist.
std::unique_ptr<TestWorld> SyntheticSystem(int count) {
  auto world = std::make_unique<TestWorld>();
  BodySpec star;
  star.name = "Star";
  star.mass = 2e30;
  star.radius = 7e8;
  world->AddBody(star);
  int made = 1;
  for (int planet = 0; made < count; ++planet) {
    BodySpec p;
    p.name = "Planet" + std::to_string(planet);
    p.mass = 6e24;
    p.radius = 6e6;
    p.parent = star.name;
    p.orbit.a = 5e10 * std::pow(1.1, planet);
    p.orbit.e = 0.01;
    p.orbit.i = 0.02;
    p.orbit.meanAnomaly = 0.7 * planet;
    world->AddBody(p);
    ++made;
    for (int moon = 0; moon < 4 && made < count; ++moon, ++made) {
      BodySpec m;
      m.name = p.name + "Moon" + std::to_string(moon);
      m.mass = 7e22;
      m.radius = 1.7e6;
      m.parent = p.name;
      m.orbit.a = p.orbit.a * 1e-4 * std::pow(2.0, moon);
      m.orbit.e = 0.02;
      m.orbit.i = 0.1;
      m.orbit.meanAnomaly = 1.3 * moon;
      world->AddBody(m);
    }
  }
  return world;
}

// Without the test API's call records, as in the simhost executable.
std::unique_ptr<TestWorld> WorldFor(int count) {
  auto world = count == 0 ? std::make_unique<TestWorld>(std::string(BURNWISE_DEFAULT_SYSTEM))
                          : SyntheticSystem(count);
  world->SetRecording(false);
  return world;
}

constexpr double kMjd = 55000.5;

// The measured request, as the post-step serves it: snapshot, document,
// print into the link's answer buffer, which is kept from one answer to
// the next. secondsApart: how far the bodies move on between answers (0:
// asked again at the same date), outside the measured time.
void AnswerRepeatedly(benchmark::State& state, double secondsApart) {
  const auto world = WorldFor(static_cast<int>(state.range(0)));
  BurnwiseCore core(nullptr);
  LinkServer link(core);
  double mjd = kMjd;
  for (auto _ : state) {
    if (secondsApart > 0) {
      state.PauseTiming();
      mjd += secondsApart / 86400.0;
      world->SetMjd(mjd);
      state.ResumeTiming();
    }
    link.requestKind = CelestialBodies;
    link.state = RequestPending;
    AnswerCelestialBodies(core, link, mjd);
    benchmark::DoNotOptimize(link.answer.data());
  }
  state.counters["bytes"] = static_cast<double>(link.answerLength);
}

void BM_SnapshotAndPrint(benchmark::State& state) { AnswerRepeatedly(state, 0.0); }

// The same while the simulation runs: the bodies one second further on
// for every answer, so the kept tree is checked against moved bodies.
void BM_SnapshotAndPrintMoving(benchmark::State& state) { AnswerRepeatedly(state, 1.0); }

// Baseline: the snapshot alone.
void BM_SnapshotOnly(benchmark::State& state) {
  const auto world = WorldFor(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto root = SnapshotBodies(kMjd);
    benchmark::DoNotOptimize(root.get());
  }
}

// Baseline: writing the text of a tree built beforehand, as the answer
// writes it.
void BM_WriteOnly(benchmark::State& state) {
  const auto world = WorldFor(static_cast<int>(state.range(0)));
  const auto root = SnapshotBodies(kMjd);
  std::vector<char> answer;
  for (auto _ : state) {
    XmlWriter out(answer, 2);
    WriteCelBodyData(*root, out);
    benchmark::DoNotOptimize(out.Finish());
  }
}

// Baseline: the same tree built as a document and printed by the XML
// library's printer into a kept string, as the answer did before.
void BM_LibraryDocumentAndPrint(benchmark::State& state) {
  const auto world = WorldFor(static_cast<int>(state.range(0)));
  const auto root = SnapshotBodies(kMjd);
  std::string text;
  for (auto _ : state) {
    XmlDocument doc;
    doc.append_node(ReferenceElement(*root, doc));
    text.clear();
    rapidxml::print(std::back_inserter(text), doc, 0);
    benchmark::DoNotOptimize(text.data());
  }
}

// The number text of the answers, over values of an orbit's size, and the
// baseline: the library's exact conversion of the same values.
std::vector<double> OrbitNumbers() {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> size(-30.0, 30.0), unit(1.0, 10.0);
  std::vector<double> values(4096);
  for (double& v : values) v = unit(random) * std::pow(10.0, std::floor(size(random)));
  return values;
}

template <int (*Format)(double, char*, std::size_t)>
void NumberText(benchmark::State& state) {
  const std::vector<double> values = OrbitNumbers();
  char text[30];
  std::size_t k = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Format(values[k], text, sizeof text));
    k = (k + 1) % values.size();
  }
}
void BM_NumberText(benchmark::State& state) { NumberText<FormatNumber>(state); }
void BM_NumberTextExact(benchmark::State& state) { NumberText<FormatNumberExact>(state); }

// 0 stands for the default system.
void Sizes(benchmark::internal::Benchmark* b) { b->Arg(0)->Arg(60)->Arg(1000); }

BENCHMARK(BM_NumberText);
BENCHMARK(BM_NumberTextExact);
BENCHMARK(BM_SnapshotAndPrint)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotAndPrintMoving)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SnapshotOnly)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WriteOnly)->Apply(Sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LibraryDocumentAndPrint)->Apply(Sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
