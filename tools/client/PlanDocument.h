// The plan as the link carries it (ArrayOfManeuverData) read into records
// and written back, and the upload that checks the module took it.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "testkit/LinkConnection.h"

namespace burnwise::client {

struct PlannedBurn {
  double mjdStart = 0, mjdEnd = 0;
  std::string refBodyName;
  double x = 0, y = 0, z = 0;  // thrustDir, burn frame
  double deltaV = 0;           // m/s
};

// Every child of the root, as the module reads them (names of the root and
// its children not looked at, x y z in any letter case); none when it does
// not parse or a record lacks a field.
std::optional<std::vector<PlannedBurn>> ParsePlanDocument(const std::string& document);
std::string PlanXml(const std::vector<PlannedBurn>& burns);

// Whether the module's read-back holds what was sent: the same records,
// numbers equal to the digits the module prints.
bool SamePlan(const std::vector<PlannedBurn>& sent, const std::vector<PlannedBurn>& held);

// What differs between the plan sent and the one held, in a few words;
// empty when nothing does.
std::string PlanDifference(const std::vector<PlannedBurn>& sent,
                           const std::vector<PlannedBurn>& held);

// Reads the module's plan ("04"); false with a line on err.
bool ReadPlan(LinkConnection& link, std::vector<PlannedBurn>& plan, std::string& document,
              std::ostream& err);

// Uploads payload ("03"), reads the plan back and compares it with sent
// (none: the payload did not parse here, so the module cannot hold it).
// Returns the exit code: 0 when the module holds it, 1 otherwise with one
// line on err: refused (the plan from before the upload is still there) or
// what came back changed. document receives the read-back.
int UploadVerified(LinkConnection& link, const std::string& payload,
                   const std::optional<std::vector<PlannedBurn>>& sent, std::string& document,
                   std::ostream& err);

}  // namespace burnwise::client
