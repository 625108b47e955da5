// What the window stand-in offers the rest of simhost and the tests: the
// user's actions on windows (activate, close, drag an edge), the list of
// windows, and the custom commands.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "host/api/HostApi.h"
#include "platform/WinWindow.h"

namespace simhost::windows {

struct WindowInfo {
  HWND handle = nullptr;
  HWND parent = nullptr;
  std::string className;
  DWORD style = 0;
  DWORD exStyle = 0;
  RECT screenRect{};  // as GetWindowRect gives it
  RECT clientRect{};  // as GetClientRect gives it
  bool visible = false;
  std::string text;
  bool dialog = false;  // opened by oapiOpenDialogEx
};
std::vector<WindowInfo> ListWindows();
// One line per window: handle, parent, class, styles, screen rectangle,
// visibility, text (the console's "windows").
void PrintWindows(std::ostream& out);

// The user activates a top-level window: the active one gets WM_ACTIVATE
// with WA_INACTIVE, then this one WM_ACTIVATE with WA_ACTIVE.
bool ActivateWindow(HWND hWnd);
HWND ActiveWindow();
// The caption's close button: WM_CLOSE.
bool CloseWindow(HWND hWnd);
// The user drags an edge to the given screen rectangle: WM_SIZING with the
// drag rectangle, then the window takes the rectangle as the procedure left it.
bool DragWindowEdge(HWND hWnd, WPARAM edge, RECT drag);

struct CustomCommandInfo {
  DWORD id = 0;
  std::string label;
  std::string description;
};
std::vector<CustomCommandInfo> CustomCommands();
// Runs the custom command with this label; false when there is none.
bool RunCustomCommand(const std::string& label);

// Dialog-unit conversion for a dialog font of pointSize points (0: no font,
// the system font): base units cy = round(pointSize * 96 / 72) and
// cx = (cy + 1) / 2; the system font has 8 x 16. Pixels are
// x * cx / 4 and y * cy / 8, rounded.
struct DialogBaseUnits {
  int cx = 8;
  int cy = 16;
};
DialogBaseUnits BaseUnitsFor(int pointSize);

}  // namespace simhost::windows
