// An MFD display as a cockpit shows it: inside the host's frame, buttons 0
// to 5 down the left side and 6 to 11 down the right, each with its label
// beside it, and the host's own PWR, SEL and MNU buttons below. The display
// sits at (kMfdFrameSide, kMfdFrameTop) of the picture.
#pragma once

#include <string>

#include "host/shell/api/HostRecords.h"

namespace simhost {

constexpr int kMfdFrameSide = 96;
constexpr int kMfdFrameTop = 36;
constexpr int kMfdFrameBottom = 64;

// Writes the display's last redraw in its frame as PNG; false (logged) when
// it cannot. A build without cairo writes the display alone.
bool WriteFramedMfdPng(MfdId id, const std::string& path);

}  // namespace simhost
