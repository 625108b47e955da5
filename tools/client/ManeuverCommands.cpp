/*
 * Registers the subcommands that plan orbital maneuvers and runs them against the link. Each
 * subcommand supplies a planner, a function from a start state and the situation to a
 * ManeuverPlan, while RunManeuver does the work they share: read the vessel's situation and the
 * stored plan, choose the start, plan, upload, print. Options are parsed into shared structs
 * first, and the connection is opened only in the subcommand's callback, so a value refused by an
 * option check never reaches the link. Planners report trouble through an error string or the
 * plan's refusal, and either one stops the run before the upload.
 */
#include "tools/client/ManeuverCommands.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>
#include <memory>

#include "tools/client/BurnPlanner.h"
#include "tools/client/Commands.h"
#include "tools/client/ManeuverText.h"
#include "tools/client/OptionChecks.h"
#include "tools/client/PlanPrediction.h"
#include "tools/client/PlanTarget.h"
#include "tools/client/TerminalText.h"

namespace burnwise::client {
namespace {

constexpr double kDegree = orbit::kPi / 180;
constexpr char kAddHelp[] =
    "append the burns to the module's plan, planned from the orbit its burns leave";
constexpr char kPlanJsonHelp[] = "print the plan as JSON";
constexpr char kAtHelp[] =
    "apoapsis, periapsis or +SECONDS: the next one far enough ahead, from now (with --add from "
    "the end of the plan's last burn)";

// --at checked as it is parsed, before anything connects.
CLI::Validator BurnTimeName() {
  return CLI::Validator(
      [](std::string& text) -> std::string {
        // CLI11 takes an empty string as acceptance and any other text as the error to show.
        return ParseBurnTime(text)
                   ? ""
                   : "expects apoapsis, periapsis or +SECONDS, not \"" + text + "\"";
      },
      "WHEN");
}

struct ManeuverFlags {
  bool add = false;
  bool json = false;
};

using Planner = std::function<ManeuverPlan(const PlanStart&, const Situation&, std::string&)>;

// Converts the legs to the records that are uploaded. Leg times are seconds from the situation's
// date and the records hold days: a leg starting at 43200 s begins at NowMjd() + 0.5.
std::vector<PlannedBurn> Records(const ManeuverPlan& plan, const Situation& s) {
  std::vector<PlannedBurn> out;
  for (const PlanLeg& l : plan.legs) {
    out.push_back({s.NowMjd() + l.StartSeconds() / 86400.0, s.NowMjd() + l.EndSeconds() / 86400.0,
                   s.body->name, l.burn.dir.x, l.burn.dir.y, l.burn.dir.z, l.burn.deltaV});
  }
  return out;
}

// Returns the process exit code. The early returns use the comma operator: the message is written
// first, then the value after the comma is returned. Nothing is uploaded until planning and the
// size check have both succeeded.
int RunManeuver(LinkConnection& link, const ManeuverFlags& flags, const Planner& planner) {
  Situation s;
  std::string error, document;
  if (!ReadSituation(link, s, error))
    return std::cerr << kClientPrefix << error << "\n", kExitLinkFailure;
  std::vector<PlannedBurn> stored;
  if (!ReadPlan(link, stored, document, std::cerr)) return kExitLinkFailure;
  PlanStart start = StartNow(s);
  // With --add the new burns must start from the orbit and time that the stored burns lead to, so
  // those are predicted first; a refused prediction leaves no start to plan from.
  if (flags.add) {
    const PlanPrediction p = PredictPlan(s, stored);
    if (!p.refusal.empty())
      return std::cerr << kClientPrefix << p.refusal << "\n", kExitLinkFailure;
    start = p.end;
  }
  ManeuverPlan plan = planner(start, s, error);
  // An error set by the planner's own option handling comes with an empty ManeuverPlan, so it is
  // copied into the refusal to stop that plan from being uploaded.
  if (!error.empty()) plan.refusal = error;
  if (!plan.refusal.empty())
    return std::cerr << kClientPrefix << plan.refusal << "\n", kExitLinkFailure;
  // The payload is the whole list to be held: stored burns come first under --add, and are left
  // out otherwise. Two stored burns plus a Hohmann transfer's two make four.
  std::vector<PlannedBurn> sent = flags.add ? stored : std::vector<PlannedBurn>{};
  for (const PlannedBurn& b : Records(plan, s)) sent.push_back(b);
  const std::string payload = PlanXml(sent);
  // Measured over stored and new burns together, because they travel in one message.
  if (payload.size() > kMaxUploadPayload) {
    std::cerr << kClientPrefix << "the plan has " << payload.size() << " bytes; at most "
              << kMaxUploadPayload << " fit into one message\n";
    return kExitUsage;
  }
  if (const int rc = UploadVerified(link, payload, sent, document, std::cerr); rc != kExitOk) {
    return rc;
  }
  PrintOut(flags.json ? ManeuverJson(plan, s.NowMjd()) : ManeuverTable(plan, s.NowMjd()));
  // Left out with --json, so that standard output carries only the JSON. The count includes the
  // stored burns kept by --add.
  if (!flags.json) std::cout << "the module holds the plan: " << sent.size() << " burn(s)\n";
  return kExitOk;
}

// Adds one subcommand with the two shared flags. The callback holds its own shared pointer to the
// flags, since it runs after this function has returned; exitCode is held by reference and must
// outlive the parse.
CLI::App* AddManeuver(CLI::App& parent, const char* name, const char* description,
                      const Connector& connect, int& exitCode, Planner planner) {
  auto flags = std::make_shared<ManeuverFlags>();
  CLI::App* cmd = parent.add_subcommand(name, description);
  cmd->add_flag("--add", flags->add, kAddHelp);
  cmd->add_flag("--json", flags->json, kPlanJsonHelp);
  cmd->callback([connect, &exitCode, flags, planner = std::move(planner)] {
    LinkConnection link;
    exitCode = connect(link) ? RunManeuver(link, *flags, planner) : kExitLinkFailure;
  });
  return cmd;
}

// An empty result has two meanings, told apart by error: empty text means that the option was not
// given and leaves error alone, while unreadable text sets it.
std::optional<BurnTime> BurnTimeOption(const std::string& text, std::string& error) {
  if (text.empty()) return std::nullopt;
  const auto t = ParseBurnTime(text);
  if (!t) error = "--at takes apoapsis, periapsis or +SECONDS, not \"" + text + "\"";
  return t;
}

void AddTargetOptions(CLI::App* cmd, std::string& name, std::string& file) {
  cmd->add_option("--target", name,
                  "a body orbiting the vessel's reference body, or a vessel (with --target-file)")
      ->required();
  cmd->add_option("--target-file", file,
                  "the target vessel's document, saved by \"vessel\" while it had the focus");
}

}  // namespace

void AddManeuverCommands(CLI::App& plan, const Connector& connect, int& exitCode) {
  struct Options {
    std::string at, target, targetFile;
    // NAN marks an apsis altitude that was not given; 0 could not, being an altitude a user may
    // ask for.
    double altitude = 0, via = 0, apoapsis = NAN, periapsis = NAN, inclination = 0;
  };
  // One Options object serves all the subcommands. The planners capture the pointer by value,
  // which keeps the object alive for CLI11's references to its members until the parse.
  auto o = std::make_shared<Options>();

  CLI::App* circ =
      AddManeuver(plan, "circularize", "plan a burn that makes the orbit circular", connect,
                  exitCode, [o](const PlanStart& start, const Situation&, std::string& err) {
                    const auto at = BurnTimeOption(o->at, err);
                    return at ? PlanCircularize(start, *at) : ManeuverPlan{};
                  });
  circ->add_option("--at", o->at, kAtHelp)->required()->check(BurnTimeName());

  CLI::App* apsis = AddManeuver(
      plan, "apsis", "plan a burn that moves the apsis opposite the burn point", connect, exitCode,
      [o](const PlanStart& start, const Situation&, std::string& err) {
        const auto at = BurnTimeOption(o->at, err);
        if (!at) return ManeuverPlan{};
        // The finite altitude decides which apsis is set. With --periapsis 200, apo is false and
        // 200 * 1000 = 200000 m is passed on.
        const bool apo = std::isfinite(o->apoapsis);
        if (!apo && !std::isfinite(o->periapsis)) {
          return err = "give the new altitude with --apoapsis or --periapsis", ManeuverPlan{};
        }
        return PlanApsis(start, apo, (apo ? o->apoapsis : o->periapsis) * 1000, *at);
      });
  auto* apoOpt = apsis->add_option("--apoapsis", o->apoapsis, "new apoapsis altitude, km")
                     ->check(FiniteNumber("an altitude in km"));
  auto* periOpt = apsis->add_option("--periapsis", o->periapsis, "new periapsis altitude, km")
                      ->check(FiniteNumber("an altitude in km"));
  // Without this exclusion, giving both altitudes would silently use the apoapsis, which is tested
  // first.
  apoOpt->excludes(periOpt);
  apsis->add_option("--at", o->at, kAtHelp)->required()->check(BurnTimeName());

  CLI::App* hohmann = AddManeuver(
      plan, "hohmann", "plan a Hohmann transfer to a circular orbit (two burns)", connect, exitCode,
      [o](const PlanStart& start, const Situation&, std::string& err) {
        const auto at = BurnTimeOption(o->at, err);
        // Tests err rather than at, because a missing --at is allowed here and goes on to the
        // planner as an empty optional.
        if (!err.empty()) return ManeuverPlan{};
        return PlanHohmann(start, o->altitude * 1000, at);
      });
  hohmann->add_option("--to-altitude", o->altitude, "altitude of the new orbit, km")
      ->required()
      ->check(FiniteNumber("an altitude in km"));
  hohmann->add_option("--at", o->at,
                      "first burn: " + std::string(kAtHelp) +
                          " (default: at once on a round orbit, else the apsis)");

  CLI::App* bi = AddManeuver(
      plan, "bielliptic", "plan a bi-elliptic transfer to a circular orbit (three burns)", connect,
      exitCode, [o](const PlanStart& start, const Situation&, std::string& err) {
        const auto at = BurnTimeOption(o->at, err);
        if (!err.empty()) return ManeuverPlan{};
        return PlanBielliptic(start, o->altitude * 1000, o->via * 1000, at);
      });
  bi->add_option("--to-altitude", o->altitude, "altitude of the new orbit, km")
      ->required()
      ->check(FiniteNumber("an altitude in km"));
  bi->add_option("--via", o->via, "apoapsis altitude of the transfer, km")
      ->required()
      ->check(FiniteNumber("an altitude in km"));
  bi->add_option("--at", o->at, "first burn: " + std::string(kAtHelp))->check(BurnTimeName());

  CLI::App* inc =
      AddManeuver(plan, "inclination", "plan a plane change to an inclination, at the cheaper node",
                  connect, exitCode, [o](const PlanStart& start, const Situation&, std::string&) {
                    // Degrees become radians here: 90 turns into pi / 2.
                    return PlanInclination(start, o->inclination * kDegree);
                  });
  inc->add_option("--to", o->inclination, "the new inclination, degrees")
      ->required()
      ->check(CLI::Range(0.0, 180.0));

  CLI::App* match = AddManeuver(
      plan, "match-plane", "plan a plane change into a target's orbital plane, at the cheaper node",
      connect, exitCode, [o](const PlanStart& start, const Situation& s, std::string& err) {
        const Target t = ResolveTarget(s, o->target, o->targetFile);
        // The target is resolved when the planner runs, after the situation has been read, because
        // the lookup needs it. A refusal goes out through err with an empty plan.
        if (!t.refusal.empty()) return err = t.refusal, ManeuverPlan{};
        return PlanMatchPlane(start, t.normal, o->target);
      });
  AddTargetOptions(match, o->target, o->targetFile);

  CLI::App* rdv = AddManeuver(
      plan, "rendezvous",
      "plan a transfer to a target and the burn that matches its velocity: Lambert arcs, departure "
      "and "
      "flight time searched over the next two orbits for the least delta-v (--json adds the "
      "search's table)",
      connect, exitCode, [o](const PlanStart& start, const Situation& s, std::string& err) {
        const Target t = ResolveTarget(s, o->target, o->targetFile);
        if (!t.refusal.empty()) return err = t.refusal, ManeuverPlan{};
        // Takes the target's motion, where match-plane needs only the normal of its orbital plane.
        return PlanRendezvous(start, t.motion, o->target);
      });
  AddTargetOptions(rdv, o->target, o->targetFile);
}

}  // namespace burnwise::client
