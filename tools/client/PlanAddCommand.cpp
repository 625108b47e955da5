/*
 * Appends one burn to the plan stored in the module. It reads the vessel and the stored plan,
 * predicts the mass and time at which that plan ends, sizes the new burn from there, and uploads
 * the whole list again with the new burn last. Each step needs the one before it, and nothing is
 * uploaded until the last check has passed.
 */
#include "tools/client/PlanAddCommand.h"

#include <CLI/CLI.hpp>
#include <iostream>
#include <memory>

#include "tools/client/BurnPlanner.h"
#include "tools/client/Commands.h"
#include "tools/client/PlanPrediction.h"
#include "tools/client/TerminalText.h"

namespace burnwise::client {
namespace {

int RunPlanAdd(LinkConnection& link, const PlanBurnRequest& request) {
  const auto direction = ParseBurnDirection(request.direction);
  if (!direction) {
    std::cerr << kClientPrefix << "unknown burn direction \"" << request.direction << "\"\n";
    return kExitUsage;
  }
  // Equal flags mean both times were given or neither. Later code relies on exactly one being set
  // when it dereferences them.
  if (request.atMjd.has_value() == request.inSeconds.has_value()) {
    std::cerr << kClientPrefix << "give the burn time with exactly one of --at and --in\n";
    return kExitUsage;
  }
  Situation s;
  std::string error, document;
  if (!ReadSituation(link, s, error))
    return std::cerr << kClientPrefix << error << "\n", kExitLinkFailure;
  std::vector<PlannedBurn> plan;
  if (!ReadPlan(link, plan, document, std::cerr)) return kExitLinkFailure;
  const PlanPrediction predicted = PredictPlan(s, plan);
  if (!predicted.refusal.empty()) {
    // The comma operator prints the message first and then yields the exit code as the returned
    // value.
    return std::cerr << kClientPrefix << predicted.refusal << "\n", kExitLinkFailure;
  }
  Propulsion p = s.vessel.propulsion;
  // Only the copy is changed: the burn is sized with the propellant the earlier burns leave. If
  // they take the vessel from 1000 to 900 kg and it weighs 800 kg empty, 100 kg remain.
  p.fuelMass = predicted.end.mass - p.emptyMass;
  // --in is in seconds and dates are in days, so 8640 s from now adds 0.1.
  const double at = request.atMjd ? *request.atMjd : s.NowMjd() + *request.inSeconds / 86400.0;
  const Sizing sizing = SizeBurn(p, request.deltaV, at, request.centred);
  if (!sizing.window) return std::cerr << kClientPrefix << sizing.refusal << "\n", kExitLinkFailure;
  const double after = s.NowMjd() + predicted.end.seconds / 86400.0;
  // predicted.end.seconds counts from now. A start exactly at the end of the last burn is
  // accepted; no time to turn is demanded here, unlike in AddLeg.
  if (sizing.window->mjdStart < after) {
    std::cerr << kClientPrefix
              << "refused: the burn would start before the plan's last burn ends (MJD " << after
              << ")\n";
    return kExitLinkFailure;
  }
  // Without a reference body in the request, the burn refers to the body the vessel orbits now.
  const std::string body = request.refBody ? *request.refBody : s.body->name;
  plan.push_back({sizing.window->mjdStart, sizing.window->mjdEnd, body, direction->x, direction->y,
                  direction->z, request.deltaV});
  const std::string payload = PlanXml(plan);
  // The limit applies to the whole plan, so a small burn can be refused because of those already
  // stored.
  if (payload.size() > kMaxUploadPayload) {
    std::cerr << kClientPrefix << "the plan has " << payload.size() << " bytes; at most "
              << kMaxUploadPayload << " fit into one message\n";
    return kExitUsage;
  }
  if (const int rc = UploadVerified(link, payload, plan, document, std::cerr); rc != kExitOk) {
    return rc;
  }
  PrintOut(document + "\n");
  return kExitOk;
}

}  // namespace

void AddPlanAddCommand(CLI::App& plan, const Connector& connect, int& exitCode) {
  // Shared with the callback, which reads the options only after parsing has filled them in.
  auto request = std::make_shared<PlanBurnRequest>();
  CLI::App* add = plan.add_subcommand(
      "add",
      "size one burn as \"plan burn\" does, from the mass the plan's burns leave, append it "
      "to the module's plan and read it back");
  AddBurnOptions(*add, *request);
  add->callback([request, connect, &exitCode] {
    LinkConnection link;
    exitCode = connect(link) ? RunPlanAdd(link, *request) : kExitLinkFailure;
  });
}

}  // namespace burnwise::client
