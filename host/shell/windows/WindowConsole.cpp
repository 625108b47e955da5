// The user's side of the window stand-in: listing windows, acting on them,
// and the console commands "cmd", "windows" and "window".
#include <cstdio>
#include <sstream>

#include "host/shell/session/ConsoleCommands.h"
#include "host/shell/windows/WindowHost.h"
#include "host/shell/windows/WindowTable.h"

namespace simhost::windows {
namespace {

// digits is the minimum number of hex digits after the literal 0x: 0x80 with digits 8 gives
// 0x00000080, with 0 it gives 0x80.
std::string Hex(std::uintptr_t v, int digits = 0) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%0*llx", digits, static_cast<unsigned long long>(v));
  return buf;
}

std::string Hex(HWND h) { return Hex(reinterpret_cast<std::uintptr_t>(h)); }

// Base 0 lets the user write 0x10000 or 65536 for the same handle. Trailing characters make it
// fail, and h is then left as it was. Whether the window exists is for the caller to find out.
bool ParseHandle(std::istream& in, HWND& h) {
  std::string text;
  if (!(in >> text)) return false;
  char* end = nullptr;
  unsigned long long v = std::strtoull(text.c_str(), &end, 0);
  if (end == text.c_str() || *end != '\0') return false;
  h = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(v));
  return true;
}

void CmdCommand(const std::string& args, std::ostream& out) {
  std::istringstream in(args);
  std::string label;
  // The whole line is the label, since a label may contain blanks; only trailing blanks and
  // carriage returns are dropped.
  std::getline(in, label);
  while (!label.empty() && (label.back() == ' ' || label.back() == '\r')) label.pop_back();
  if (label.empty()) {
    for (const auto& c : CustomCommands()) out << "command " << c.id << ' ' << c.label << '\n';
    return;
  }
  if (!RunCustomCommand(label)) {
    out << "error: no custom command \"" << label << "\" (cmd alone lists them)\n";
    return;
  }
  out << "cmd: " << label << " done\n";
}

void WindowCommand(const std::string& args, std::ostream& out) {
  static const char* const kUsage =
      "error: window needs activate HANDLE | close HANDLE | "
      "size HANDLE EDGE LEFT TOP RIGHT BOTTOM\n";
  std::istringstream in(args);
  std::string action;
  HWND h = nullptr;
  if (!(in >> action) || !ParseHandle(in, h)) {
    out << kUsage;
    return;
  }
  bool done = false;
  if (action == "activate") {
    done = ActivateWindow(h);
  } else if (action == "close") {
    done = CloseWindow(h);
  } else if (action == "size") {
    WPARAM edge = 0;
    RECT r{};
    // The edge is typed as a plain number and reaches the window procedure unchanged as the wParam
    // of WM_SIZING.
    if (!(in >> edge >> r.left >> r.top >> r.right >> r.bottom)) {
      out << kUsage;
      return;
    }
    done = DragWindowEdge(h, edge, r);
  } else {
    out << kUsage;
    return;
  }
  if (!done) {
    out << "error: window " << action << ' ' << Hex(h) << ": no such window\n";
    return;
  }
  out << "window " << action << ' ' << Hex(h) << " done\n";
}

// Initialising this constant is what registers the commands. Because of the &&, each one is
// registered only if those before it succeeded.
const bool kRegistered =
    RegisterConsoleCommand("cmd", "cmd LABEL: run a custom command (no label: list them)",
                           CmdCommand) &&
    RegisterConsoleCommand("windows",
                           "windows: list every window (handle, parent, styles, rectangle, text)",
                           [](const std::string&, std::ostream& out) { PrintWindows(out); }) &&
    RegisterConsoleCommand("window",
                           "window activate|close HANDLE, window size HANDLE EDGE L T R B: "
                           "act on a window as the user would",
                           WindowCommand);

}  // namespace

std::vector<WindowInfo> ListWindows() {
  std::vector<WindowInfo> list;
  // All returns copies and releases the table's lock, so the rectangle calls below can take it
  // again. If a window goes away in between, its rectangles stay zero.
  for (const Window& w : WindowTable::Get().All()) {
    WindowInfo info;
    info.handle = w.handle;
    info.parent = w.parent;
    info.className = w.className;
    info.style = w.style;
    info.exStyle = w.exStyle;
    GetWindowRect(w.handle, &info.screenRect);
    GetClientRect(w.handle, &info.clientRect);
    info.visible = (w.style & WS_VISIBLE) != 0;
    info.text = w.text;
    info.dialog = w.dlgProc != nullptr;
    list.push_back(std::move(info));
  }
  return list;
}

void PrintWindows(std::ostream& out) {
  auto list = ListWindows();
  for (const WindowInfo& w : list) {
    const RECT& r = w.screenRect;
    // The client rectangle starts at 0, 0, so its right and bottom are the client width and
    // height.
    const RECT& c = w.clientRect;
    out << "window " << Hex(w.handle) << " parent " << Hex(w.parent) << " class " << w.className
        << " style " << Hex(w.style, 8) << " exstyle " << Hex(w.exStyle, 8) << " rect " << r.left
        << ' ' << r.top << ' ' << r.right << ' ' << r.bottom << " client " << c.right << ' '
        << c.bottom << " visible " << (w.visible ? 1 : 0) << " text \"" << w.text << "\"\n";
  }
  out << "windows: " << list.size() << '\n';
}

// True means that the message was sent, not that the window closed: DefWindowProcA destroys the
// window on WM_CLOSE, but a dialog's procedure leaves it open.
bool CloseWindow(HWND hWnd) {
  if (!WindowTable::Get().Find(hWnd)) return false;
  SendMessageA(hWnd, WM_CLOSE, 0, 0);
  return true;
}

bool DragWindowEdge(HWND hWnd, WPARAM edge, RECT drag) {
  if (!WindowTable::Get().Find(hWnd)) return false;
  // The procedure gets a pointer to the local copy and may change it. The call is synchronous, so
  // the changes are in drag when it returns.
  SendMessageA(hWnd, WM_SIZING, edge, reinterpret_cast<LPARAM>(&drag));
  // The drag rectangle is in screen coordinates; a child's position is not.
  auto w = WindowTable::Get().Find(hWnd);
  if (!w) return true;  // the procedure destroyed it
  RECT now = WindowTable::Get().ScreenRect(hWnd);
  // Only the distance moved on the screen is added to the stored position. For a child stored at
  // left 10 and shown at 118, a drag to 138 gives 10 + (138 - 118) = 30.
  int x = w->rect.left + (drag.left - now.left), y = w->rect.top + (drag.top - now.top);
  SetWindowPos(hWnd, nullptr, x, y, drag.right - drag.left, drag.bottom - drag.top, 0);
  return true;
}

}  // namespace simhost::windows
