// Reading an extended dialog template (DLGTEMPLATEEX) from a module's
// resource bytes, as Windows does when it creates a dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/WinTypes.h"

namespace simhost::windows {

struct DialogTemplate {
  DWORD helpId = 0;
  DWORD exStyle = 0;
  DWORD style = 0;
  WORD controlCount = 0;
  short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
  std::string menu;                    // empty: none
  std::string windowClass;             // empty: the standard dialog class
  std::string title;
  // Present only with DS_SETFONT.
  WORD pointSize = 0;
  WORD weight = 0;
  bool italic = false;
  BYTE charset = 0;
  std::string typeface;
};

// Parses the header of a DLGTEMPLATEEX. Strings are UTF-16; characters
// beyond ASCII become '?'. On failure returns false and says why in error
// (with the byte offset), leaving out untouched.
bool ParseDialogTemplate(const BYTE* bytes, std::size_t size, DialogTemplate& out,
                         std::string& error);

}  // namespace simhost::windows
