// The window stand-in's store: every window with its handle, class, styles,
// rectangle, parent, text and procedure. One table per process, guarded by a
// mutex that is never held while a window procedure runs, so procedures may
// call back into the window functions.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/api/HostApi.h"
#include "platform/WinWindow.h"

namespace simhost::windows {

// The screen that top-level windows live on (DS_CENTER centres on it).
constexpr RECT kScreen{0, 0, 1920, 1080};

// The class name of host dialogs, as on Windows.
constexpr const char* kDialogClass = "#32770";

struct Window {
  HWND handle = nullptr;
  HWND parent = nullptr;  // empty: a top-level window
  std::string className;
  DWORD style = 0;  // WS_VISIBLE is the visibility, as on Windows
  DWORD exStyle = 0;
  RECT rect{};  // relative to the parent's client area; screen for top-level windows
  std::string text;
  WNDPROC proc = nullptr;
  HINSTANCE instance = nullptr;
  bool destroying = false;
  // Host dialogs only.
  DLGPROC dlgProc = nullptr;
  void* context = nullptr;
  int resourceId = 0;
};

// Frame widths around the client area, by the stand-in's fixed rule:
//   border: 8 px with WS_THICKFRAME, else 3 px with WS_DLGFRAME (part of
//           WS_CAPTION), else 1 px with WS_BORDER, else none; on all four sides;
//   caption: 23 px on top when both bits of WS_CAPTION are set (17 px for
//           WS_EX_TOOLWINDOW);
//   menu: 20 px on top when the window has a menu.
struct FrameInsets {
  LONG left = 0, top = 0, right = 0, bottom = 0;
};
FrameInsets FrameFor(DWORD style, DWORD exStyle, bool menu);

class WindowTable {
 public:
  static WindowTable& Get();

  HWND Add(Window window);  // assigns the handle
  void Remove(HWND hWnd);
  std::optional<Window> Find(HWND hWnd) const;
  // Applies change to the window under the lock; false when there is none.
  template <class Change>
  bool Update(HWND hWnd, Change&& change) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_windows.find(Key(hWnd));
    if (it == m_windows.end()) return false;
    change(it->second);
    return true;
  }
  std::vector<Window> All() const;              // in handle order
  std::vector<HWND> Children(HWND hWnd) const;  // direct children, in handle order
  bool IsAncestor(HWND ancestor, HWND hWnd) const;
  RECT ScreenRect(HWND hWnd) const;  // empty rectangle for an unknown window

  bool RegisterClass(const std::string& name, WNDPROC proc);
  WNDPROC ClassProc(const std::string& name) const;

  HWND Active() const;
  void SetActive(HWND hWnd);

 private:
  WindowTable();
  static std::uintptr_t Key(HWND hWnd) { return reinterpret_cast<std::uintptr_t>(hWnd); }
  RECT ScreenRectLocked(std::uintptr_t key) const;

  mutable std::mutex m_mutex;
  std::map<std::uintptr_t, Window> m_windows;
  std::map<std::string, WNDPROC> m_classes;
  std::uintptr_t m_nextHandle = 0x10000;
  HWND m_active = nullptr;
};

}  // namespace simhost::windows
