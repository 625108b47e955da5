// The picture behind one MFD display, and the host's drawing tools that
// modes get from MFD2. The Linux host draws with cairo (CairoMfdPicture);
// the Windows build records the drawing calls without drawing
// (RecordedMfdPicture), as Debian has no cairo for MinGW.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/api/Sketchpad.h"
#include "host/shell/api/HostRecords.h"

namespace simhost {

// The Sketchpads of this host: they also draw the host's title.
class HostSketchpad : public oapi::Sketchpad {
 public:
  using oapi::Sketchpad::Sketchpad;
  // The title in the title style; the mode's text colour, font and pen
  // stay as they were.
  virtual void DrawTitle(const char* title) = 0;
};

class MfdPicture {
 public:
  virtual ~MfdPicture() = default;
  // Clears the picture, lets `draw` draw on it through a Sketchpad of this
  // host, and returns the calls it made.
  virtual std::vector<SketchCall> Redraw(const std::function<void(oapi::Sketchpad&)>& draw) = 0;
  // Writes the last redraw's picture as PNG; false (logged) when it cannot.
  virtual bool WritePng(const std::string& path) = 0;
};

// A new, cleared picture of `width` x `height` pixels.
std::unique_ptr<MfdPicture> MakeMfdPicture(int width, int height);

// The host's title on a Sketchpad of this host, in the title style; on any
// other Sketchpad, a plain text at the title's place.
void DrawMfdTitle(oapi::Sketchpad* skp, const char* title);
// Host-owned fonts and pens shared by all displays: font 0 is the standard
// text font, sized for the display height.
oapi::Font* MfdFont(DWORD displayHeight, DWORD index);
oapi::Pen* MfdPen(DWORD colourIndex, DWORD intensity, DWORD style);

// The MFD colour of an index (0x00BBGGRR), bright or dimmed (intensity 1).
DWORD MfdColour(DWORD colourIndex, DWORD intensity);
// Text of a drawing call: at most len characters, never past the
// terminator (modules pass lengths that may not match the text).
std::string TextOf(const char* str, int len);

}  // namespace simhost
