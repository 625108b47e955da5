/*
 * Drawing helpers that do not depend on how a picture is made: the title, bounded text and the
 * colour table.
 */
#include "host/shell/pictures/MfdPicture.h"

#include <cstring>

namespace simhost {

void DrawMfdTitle(oapi::Sketchpad* skp, const char* title) {
  if (skp == nullptr) return;
  if (auto* pad = dynamic_cast<HostSketchpad*>(skp)) {
    pad->DrawTitle(title);
  } else if (title != nullptr) {
    skp->Text(2, 1, title, int(std::strlen(title)));
  }
}

std::string TextOf(const char* str, int len) {
  if (str == nullptr || len <= 0) return {};
  return std::string(str, strnlen(str, static_cast<size_t>(len)));
}

DWORD MfdColour(DWORD colourIndex, DWORD intensity) {
  static const DWORD kBright[] = {0x00FF00, 0x00FFFF, 0xFFFFFF, 0x0000FF, 0xFF8080};
  // Indices wrap, so 7 picks entry 2, white. Dimmed, 0xFFFFFF becomes 0xFEFEFE and then 0x7F7F7F;
  // the mask keeps a channel's low bit from sliding into its neighbour.
  DWORD c = kBright[colourIndex % 5];
  if (intensity == 0) return c;
  // Dim: half of each channel.
  return ((c & 0xFEFEFE) >> 1);
}

}  // namespace simhost
