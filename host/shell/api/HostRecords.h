// What the host records of the modules' calls (thruster commands, time
// acceleration changes, host calls, refusals, drawing calls), kept in the
// host state while recording is on and read back by the test API
// (host/shell/testapi/TestWorld.h).
#pragma once

#include <string>
#include <string_view>

#include "host/api/HostApi.h"

namespace simhost {

// One SetThrusterGroupLevel call by a module.
struct ThrusterCommand {
  long step;  // index of the step (pre-step) in which it was commanded; -1 before the first
  OBJHANDLE vessel;
  int group;     // THGROUP_TYPE number
  double level;  // as commanded
};

// One change of the time acceleration by a module (oapiSetTimeAcceleration).
struct TimeAccChange {
  long step;  // as in ThrusterCommand
  double from;
  double to;  // after the host's limits (0.1 to 100000)
};

// One call of a host function by a module.
struct HostCall {
  OBJHANDLE vessel;  // nullptr for functions that take no vessel
  // e.g. "GetRelativePos", "SetThrusterGroupLevel": the host's own name
  // literal, so that a record costs no copy of it.
  std::string_view function;
};

// One host call that the host refused to serve, as logged in the line
// "simhost: FUNCTION: PROBLEM" (an empty or unknown handle, a level or
// factor that is not a number, an index out of range, ...).
struct RefusedCall {
  long step;  // as in ThrusterCommand
  std::string function;
  std::string problem;
  bool emptyHandle;  // made with an empty handle, which modules must never do
};

// Receives each host call that a module made with an empty handle while
// the check is on (TestWorld::SetEmptyHandleCheck); test programs install
// one that fails the running test. Called on the calling thread.
using EmptyHandleReporter = void (*)(const std::string& what);
// Returns the reporter it replaces.
EmptyHandleReporter SetEmptyHandleReporter(EmptyHandleReporter reporter);

// One drawing call on the host's Sketchpad during a redraw.
struct SketchCall {
  std::string op;  // "Title", "SetFont", "SetTextColor", "Text", "Line", "Ellipse", ...
  // Coordinates as passed: Text x0, y0; Line, Rectangle, Ellipse x0, y0, x1, y1;
  // LineTo from the pen position (x0, y0) to (x1, y1); SetTextAlign x0 = h, y0 = v.
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  std::string text;  // Text, TextBox, Title: the text (at most len characters)
  DWORD colour = 0;  // 0x00BBGGRR: SetTextColor, Text (the colour drawn), Pixel, SetPen
};

// An open MFD display; -1 is none.
using MfdId = int;

}  // namespace simhost
