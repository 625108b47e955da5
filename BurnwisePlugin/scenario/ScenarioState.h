// The module's lines in scenario files: the controlled vessel, one line per
// maneuver of the plan, and the target list.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/api/HostApi.h"
#include "plan/ManeuverData.h"

// The MANEUVER value of a record: "%.8lf %.8lf \"%s\" %.16lf %.16lf %.16lf %lf"
// with the reference body's name (empty for a record without one).
std::string FormatManeuverLine(const ManeuverData& record);
// A MANEUVER value read back; nullopt when the text does not have that
// form. The body name is looked up with the host (empty handle if unknown).
std::optional<ManeuverData> ParseManeuverLine(const char* value);
// The TARGETS value of a list: each name in double quotes and a space.
std::string FormatTargetsLine(const std::vector<std::string>& names);
// The names between successive pairs of double quotes; text outside them
// is ignored, and an opening quote without a closing one ends the list.
std::vector<std::string> ReadTargetNames(const char* value);

DLLCLBK void opcSaveState(FILEHANDLE scn);
DLLCLBK void opcLoadState(FILEHANDLE scn);
