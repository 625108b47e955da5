// The display mode registered as InitModule registers it, one display
// open on it, and its drawing as one line of text per Sketchpad call.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "mfd/BurnwiseMFD.h"
#include "tests/core/CoreFixture.h"

namespace core_test {

// "Text 5 14 No Maneuvers", "Line 5 180 215 180", "SetTextColor 00ffff", ...
inline std::string Describe(const simhost::SketchCall& c) {
  char buf[64];
  if (c.op == "Text")
    return "Text " + std::to_string(c.x0) + " " + std::to_string(c.y0) + " " + c.text;
  if (c.op == "Title") return "Title " + c.text;
  if (c.op == "Line" || c.op == "Ellipse") {
    std::snprintf(buf, sizeof buf, "%s %d %d %d %d", c.op.c_str(), c.x0, c.y0, c.x1, c.y1);
    return buf;
  }
  if (c.op == "SetTextColor") {
    std::snprintf(buf, sizeof buf, "SetTextColor %06lx", static_cast<unsigned long>(c.colour));
    return buf;
  }
  return c.op;
}

class MfdFixture : public CoreFixture {
 protected:
  MfdFixture() {
    static char name[] = "Burnwise";
    MFDMODESPEC given{name, 0x31, BurnwiseMFD::MsgProc};
    oapiRegisterMFDMode(given);
    world_.StartSimulation();
  }

  simhost::MfdId Open(int w = 400, int h = 400) {
    const simhost::MfdId id = world_.OpenMfd("Burnwise", w, h);
    EXPECT_NE(id, -1);
    return id;
  }

  std::vector<std::string> Draw(simhost::MfdId id) {
    std::vector<std::string> out;
    for (const auto& c : world_.Redraw(id)) out.push_back(Describe(c));
    return out;
  }

  BurnwiseMFD* Object(simhost::MfdId id) {
    return dynamic_cast<BurnwiseMFD*>(world_.MfdObject(id));
  }
};

}  // namespace core_test
