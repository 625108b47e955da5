// MFD modes registered by modules and the displays the host has open.
// All of it runs on the simulation thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/api/HostApi.h"
#include "host/shell/api/HostRecords.h"

namespace simhost {

struct MfdModeInfo {
  int id;
  std::string name;
  int key;
};

std::vector<MfdModeInfo> MfdModes();

// Opens a display of the named mode: sends the opened message to the mode's
// procedure with the size in wparam and the vessel in lparam. Returns the
// display id, or -1 (logged) when the mode is unknown or gives no object.
MfdId OpenMfdDisplay(const std::string& mode, int width, int height, VESSEL* vessel);
void CloseMfdDisplay(MfdId id);
void CloseAllMfdDisplays();
// Closes the displays of the modes whose procedure lies in the given module
// library (about to be unloaded) and forgets those modes.
void DropMfdModesOf(HINSTANCE module);
void ForgetAllMfdModes();

MFD* MfdDisplayObject(MfdId id);
std::vector<MfdId> OpenMfdDisplays();

// Clears the picture, lets the mode draw, and returns the calls it made.
std::vector<SketchCall> RedrawMfdDisplay(MfdId id);
// Redraws every display that asked for it, and all of them every
// `everySteps` calls (the host's refresh rate).
void RedrawDueMfdDisplays(long stepIndex, long everySteps);

bool PressMfdButton(MfdId id, int button, int event);
// Labels of buttons 0.. up to the last one that has a label (empty texts
// for buttons without one).
std::vector<std::string> MfdButtonLabels(MfdId id);
std::vector<std::string> MfdButtonMenu(MfdId id);  // "line1 / line2 (c)" per entry
bool WriteMfdPng(MfdId id, const std::string& path);

// Called by MFD::InvalidateDisplay.
void InvalidateMfd(const MFD* mfd);
// Called by the MFD constructor: a mode's procedure returns its display as
// an int, which on a 64-bit host holds only the low half of the address;
// the display is the object constructed during the call whose address
// ends in those bits.
void NoteMfdConstructed(MFD* mfd);

}  // namespace simhost
