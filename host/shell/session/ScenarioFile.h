// Scenario files of simhost: plain text, one item a line, in blocks.
//
//   ; comment (also lines starting with #); blank lines are ignored
//   BEGIN_DESC            free text up to END, kept but not interpreted
//   BEGIN_ENVIRONMENT
//     SYSTEM Sol.sys      system file in <root>/Config
//     MJD 51544.5
//   END
//   BEGIN_FOCUS
//     SHIP Explorer
//   END
//   BEGIN_VESSEL Explorer  one block per vessel; the name is the rest of the line
//     CLASS Generic       class file <root>/Config/Vessels/<CLASS>.cfg (the world's)
//     REF Earth           the body the state is relative to
//     RPOS x y z          position relative to REF, global frame, m
//     RVEL x y z          velocity relative to REF, m/s
//     ROT m11 m12 m13 m21 m22 m23 m31 m32 m33   vessel frame to global frame
//     AVEL x y z          angular velocity, vessel frame, rad/s
//     PROPELLANT kg
//     THLEVEL group level thruster group level (held until set again)
//     DOCK port otherPort Other Name      docked to port otherPort of vessel Other Name
//     ATTACH point childPoint Child Name  child hangs on this vessel's point
//   END
//   BEGIN_<Module>        one block per module; lines go to its opcLoadState
//     KEY value
//   END
//
// The block names ENVIRONMENT, FOCUS, VESSEL and DESC are the host's; any
// other BEGIN_<name> is a module's block. Module lines are kept verbatim
// apart from leading blanks (they may be of any length). A bad line is
// reported (file, line, problem, the line's first 200 bytes) and skipped;
// the rest loads. A block other than DESC that has no END ends, reported,
// before the next BEGIN_ line.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/api/HostTypes.h"
#include "host/world/LoadProblem.h"

namespace simhost {

struct ScenarioVessel {
  struct Dock {
    int port = 0;
    int otherPort = 0;
    std::string other;
  };
  struct Attachment {
    int point = 0;
    int childPoint = 0;
    std::string child;
  };
  std::string name;
  std::string className;
  std::string ref;
  VECTOR3 rpos{0, 0, 0};
  VECTOR3 rvel{0, 0, 0};
  MATRIX3 rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
  VECTOR3 angularVel{0, 0, 0};
  std::optional<double> propellant;
  std::vector<std::pair<int, double>> groupLevels;
  std::vector<Dock> docks;
  std::vector<Attachment> attachments;
};

struct ScenarioBlock {
  std::string module;
  std::vector<std::string> lines;
};

struct ScenarioData {
  std::vector<std::string> description;
  std::string system;
  std::optional<double> mjd;
  std::string focus;
  std::vector<ScenarioVessel> vessels;
  std::vector<ScenarioBlock> moduleBlocks;  // in file order
};

// Parses a scenario text; `file` names it in the reports.
ScenarioData ParseScenario(const std::string& text, const std::string& file,
                           const ProblemSink& problem);
// Reads a file; nullopt when it cannot be read.
std::optional<ScenarioData> ReadScenarioFile(const std::string& path, const ProblemSink& problem);

std::string FormatScenario(const ScenarioData& data);
bool WriteScenarioFile(const std::string& path, const ScenarioData& data);

// Shortest text that reads back as the same double.
std::string FormatNumber(double v);

}  // namespace simhost
