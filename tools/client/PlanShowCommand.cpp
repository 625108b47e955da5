/*
 * Runs "plan show": reads the situation and the stored plan over the link, predicts the burns,
 * prints a line for each and can draw them. A refusal from the prediction or the target ends the
 * run before anything goes to standard output. One loop over the legs fills the table and the
 * picture data together, carrying orbit, time and mass forward. The drawing comes last, and only
 * when a file name was given.
 */
#include "tools/client/PlanShowCommand.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>

#include "tools/client/Commands.h"
#include "tools/client/ManeuverText.h"
#include "tools/client/PlanPicture.h"
#include "tools/client/PlanPrediction.h"
#include "tools/client/PlanTarget.h"
#include "tools/client/Printf.h"

namespace burnwise::client {
namespace {

constexpr int kArcPoints = 24;

struct ShowOptions {
  std::string png, target, targetFile;
};

// Altitudes above the body, the highest point first: a 7000 km, e 0.01 and radius 6371 km give
// "699 x 559 km". An open orbit has no highest point, so only its eccentricity is shown.
std::string ApsidesText(const orbit::State& s, double mu, double radius) {
  const orbit::Elements el = orbit::ElementsFromState(s, mu);
  if (!(el.e < 1)) return Printf("open, e %.3f", el.e);
  return Printf("%.0f x %.0f km", (el.a * (1 + el.e) - radius) / 1000,
                (el.a * (1 - el.e) - radius) / 1000);
}

// Where the engines burn: the leg flown again in pieces.
std::vector<orbit::Vec3> BurnArc(const FlownLeg& leg, double mu, const orbit::Engine& engine,
                                 double mass) {
  // A leg stores only its two ends, so the burn is flown again in 24 pieces, each from the state
  // and mass the last one ended with, giving 25 points. The division by len needs a nonzero
  // direction, which PredictPlan has already required.
  std::vector<orbit::Vec3> arc{leg.atStart.r};
  const double len =
      std::sqrt(leg.burn.x * leg.burn.x + leg.burn.y * leg.burn.y + leg.burn.z * leg.burn.z);
  const orbit::Vec3 dir{leg.burn.x / len, leg.burn.y / len, leg.burn.z / len};
  orbit::State s = leg.atStart;
  const double piece = (leg.endSeconds - leg.startSeconds) / kArcPoints;
  for (int k = 0; k < kArcPoints; ++k) {
    const orbit::FlownBurn f = orbit::FlyBurn(s, mass, dir, piece, mu, engine);
    s = f.end;
    mass = f.massEnd;
    arc.push_back(s.r);
  }
  return arc;
}

int RunShow(LinkConnection& link, const ShowOptions& o) {
  Situation s;
  std::string error, document;
  // The comma operator writes the message first and then yields the exit code as the value
  // returned.
  if (!ReadSituation(link, s, error))
    return std::cerr << kClientPrefix << error << "\n", kExitLinkFailure;
  std::vector<PlannedBurn> stored;
  if (!ReadPlan(link, stored, document, std::cerr)) return kExitLinkFailure;
  const PlanPrediction p = PredictPlan(s, stored);
  if (!p.refusal.empty()) return std::cerr << kClientPrefix << p.refusal << "\n", kExitLinkFailure;
  std::optional<Target> target;
  if (!o.target.empty()) {
    target = ResolveTarget(s, o.target, o.targetFile);
    if (!target->refusal.empty()) {
      return std::cerr << kClientPrefix << target->refusal << "\n", kExitLinkFailure;
    }
  }
  PlanStart at = StartNow(s);
  const double R = s.body->radius;
  PlanPictureData d;
  d.title = s.vessel.name + " about " + s.body->name + Printf(", MJD %.5f", s.NowMjd());
  d.bodyName = s.body->name;
  d.bodyRadius = R;
  d.vesselNow = s.vessel.state.r;
  // Seconds to draw of an open orbit, which has no period: at 7000 km and 10 km/s this is 1400 s.
  const double horizon = 2 * orbit::Norm(s.vessel.state.r) / orbit::Norm(s.vessel.state.v);
  d.now = {"now: " + ApsidesText(at.state, s.mu, R), OrbitPoints(at.state, s.mu, horizon)};
  std::cout << "now: " << OrbitLine(at) << "\n";
  double mass = s.Mass();
  for (size_t i = 0; i < p.legs.size(); ++i) {
    const FlownLeg& leg = p.legs[i];
    const orbit::Vec3 dir{leg.burn.x, leg.burn.y, leg.burn.z};
    const std::string word = DirectionWord(orbit::Unit(dir));
    // The label on the plot keeps only the word "mixed"; the full text of such a direction goes to
    // the table and the notes.
    d.burns.push_back({Printf("%zu: %.1f m/s %s", i + 1, leg.burn.deltaV,
                              word.rfind("mixed", 0) == 0 ? "mixed" : word.c_str()),
                       BurnArc(leg, s.mu, s.Engine(), mass)});
    at.state = leg.atEnd;
    at.seconds = leg.endSeconds;
    // Mass flow is thrust over exhaust velocity: 1000 N at 3000 m/s for 90 s uses 30 kg. BurnArc
    // needs the mass from before the burn, so this step must come after it.
    mass -= (leg.endSeconds - leg.startSeconds) * s.Engine().thrust / s.Engine().exhaustVelocity;
    d.after.push_back({Printf("after %zu: ", i + 1) + ApsidesText(leg.atEnd, s.mu, R),
                       OrbitPoints(leg.atEnd, s.mu, horizon)});
    if (target) {
      if (const auto t = target->motion(leg.endSeconds)) d.targetMarks.push_back(t->r);
    }
    std::cout << Printf("burn %zu: start in %.1f s, %.1f s, %.2f m/s %s; after: ", i + 1,
                        leg.startSeconds, leg.endSeconds - leg.startSeconds, leg.burn.deltaV,
                        word.c_str())
              << OrbitLine(at) << "\n";
    d.notes.push_back(Printf("burn %zu: in %.0f s, %.2f m/s for %.1f s, %s", i + 1,
                             leg.startSeconds, leg.burn.deltaV, leg.endSeconds - leg.startSeconds,
                             word.c_str()));
  }
  if (p.legs.empty()) d.notes.push_back("no burn ahead in the plan");
  d.notes.push_back(std::string("grey: the orbit now; colours: the orbit after each burn; red: "
                                "where the engines burn") +
                    (target ? "; dashed: the target, squares where it is as each burn ends" : ""));
  if (target) {
    if (const auto t = target->motion(0)) {
      d.target = PictureOrbit{o.target + " (target)", OrbitPoints(*t, s.mu, horizon)};
    }
  }
  if (o.png.empty()) return kExitOk;
  const orbit::Vec3 pAxis = orbit::Unit(s.vessel.state.r);
  // The first axis points at the vessel, so it appears straight to the right of the body. This one
  // is the orbit's normal crossed with it: in the orbit plane, 90 degrees ahead in the direction
  // of flight, so the vessel moves counterclockwise in the picture.
  const orbit::Vec3 qAxis =
      orbit::Cross(orbit::Unit(orbit::Cross(s.vessel.state.r, s.vessel.state.v)), pAxis);
  if (!DrawPlanPicture(d, pAxis, qAxis, o.png, error)) {
    return std::cerr << kClientPrefix << error << "\n", kExitLinkFailure;
  }
  std::cout << "picture: " << o.png << "\n";
  return kExitOk;
}

}  // namespace

void AddPlanShowCommand(CLI::App& plan, const Connector& connect, int& exitCode) {
  // The options are shared with the callback because parsing writes into them and the callback
  // reads them after this function has returned. exitCode is captured by reference, so the
  // caller's variable must still exist when the command line is parsed.
  auto o = std::make_shared<ShowOptions>();
  CLI::App* show = plan.add_subcommand(
      "show",
      "predict the module's plan from the vessel's state now: each burn and the orbit after it");
  show->add_option("--png", o->png, "also draw it into this PNG file");
  show->add_option("--target", o->target,
                   "also draw a target's orbit and where it is at each burn's end");
  show->add_option("--target-file", o->targetFile,
                   "the target vessel's document, saved by \"vessel\" while it had the focus");
  show->callback([connect, &exitCode, o] {
    LinkConnection link;
    exitCode = connect(link) ? RunShow(link, *o) : kExitLinkFailure;
  });
}

}  // namespace burnwise::client
