// The Windows window functions of the stand-in. Messages are delivered
// synchronously by calling the window's procedure, as SendMessage does on
// Windows; no lock is held while a procedure runs.
#include <algorithm>
#include <cstring>
#include <string>

#include "host/shell/api/ThrowPoint.h"
#include "host/shell/windows/WindowTable.h"

using simhost::windows::FrameFor;
using simhost::windows::Window;
using simhost::windows::WindowTable;

namespace {

WindowTable& Table() { return WindowTable::Get(); }

// Sizes given as CW_USEDEFAULT, as Windows places a new overlapped window.
constexpr int kDefaultX = 100, kDefaultY = 100, kDefaultWidth = 640, kDefaultHeight = 480;

// The table is changed before either message goes out, so a procedure that asks for the active
// window already sees the new one. Each message carries the other window's handle in lParam. A
// null hWnd leaves no window active.
void Activate(HWND hWnd) {
  HWND old = Table().Active();
  if (old == hWnd) return;
  Table().SetActive(hWnd);
  if (old != nullptr) SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hWnd));
  if (hWnd != nullptr) SendMessageA(hWnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
}

// Lists a window before its descendants, the order in which DestroyWindow sends WM_DESTROY.
void CollectSubtree(HWND hWnd, std::vector<HWND>& out) {
  out.push_back(hWnd);
  for (HWND child : Table().Children(hWnd)) CollectSubtree(child, out);
}

}  // namespace

namespace simhost::windows {

// Child windows are refused just like unknown handles. A window that is already active gives true
// without any message.
bool ActivateWindow(HWND hWnd) {
  auto w = Table().Find(hWnd);
  if (!w || (w->style & WS_CHILD) != 0) return false;
  Activate(hWnd);
  return true;
}

HWND ActiveWindow() { return Table().Active(); }

}  // namespace simhost::windows

extern "C" {

ATOM WINAPI RegisterClassA(const WNDCLASSA* wc) {
  if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpfnWndProc == nullptr) return 0;
  static ATOM nextAtom = 0xC000;
  // A name that is already taken fails and uses up no atom. Windows are created by class name
  // here, so the atom serves only as a nonzero result.
  if (!Table().RegisterClass(wc->lpszClassName, wc->lpfnWndProc)) return 0;
  return nextAtom++;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU /*menu*/,
                            HINSTANCE instance, void* /*param*/) {
  if (className == nullptr) return nullptr;
  WNDPROC proc = Table().ClassProc(className);
  if (proc == nullptr) return nullptr;
  if (parent != nullptr && !Table().Find(parent)) return nullptr;
  // The default in x replaces y as well, and the default in width replaces height, whatever was
  // passed for them.
  if (x == CW_USEDEFAULT) x = kDefaultX, y = kDefaultY;
  if (width == CW_USEDEFAULT) width = kDefaultWidth, height = kDefaultHeight;
  Window w;
  w.parent = parent;
  w.className = className;
  // The window is stored hidden even if WS_VISIBLE was asked for. ShowWindow below then sees a
  // real change and sends WM_SHOWWINDOW; with the bit already set it would send none.
  w.style = style & ~WS_VISIBLE;
  w.exStyle = exStyle;
  w.rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  w.text = windowName != nullptr ? windowName : "";
  w.proc = proc;
  w.instance = instance;
  HWND hWnd = Table().Add(std::move(w));
  if ((style & WS_VISIBLE) != 0) ShowWindow(hWnd, SW_SHOW);
  return hWnd;
}

BOOL WINAPI DestroyWindow(HWND hWnd) {
  bool first = false;
  // Testing and setting the flag in one locked step lets only the first call go on. A procedure
  // that calls DestroyWindow again from its WM_DESTROY gets FALSE instead of endless recursion. An
  // unknown handle also ends here.
  Table().Update(hWnd, [&](Window& w) {
    first = !w.destroying;
    w.destroying = true;
  });
  if (!first) return FALSE;
  // As on Windows: the window gets WM_DESTROY before its children do.
  std::vector<HWND> subtree;
  CollectSubtree(hWnd, subtree);
  for (HWND h : subtree) {
    // Marking each descendant gives it the same protection against a repeated call. If a procedure
    // has already destroyed one of the listed windows, the update, the message and the removal
    // below do nothing for it.
    Table().Update(h, [](Window& w) { w.destroying = true; });
    SendMessageA(h, WM_DESTROY, 0, 0);
  }
  // Removal waits until every window has had its message, so the procedures can still look up the
  // whole subtree.
  for (HWND h : subtree) Table().Remove(h);
  return TRUE;
}

BOOL WINAPI IsWindow(HWND hWnd) { return Table().Find(hWnd) ? TRUE : FALSE; }

BOOL WINAPI IsWindowVisible(HWND hWnd) {
  auto w = Table().Find(hWnd);
  return w && (w->style & WS_VISIBLE) != 0 ? TRUE : FALSE;
}

HWND WINAPI GetParent(HWND hWnd) {
  auto w = Table().Find(hWnd);
  return w ? w->parent : nullptr;
}

LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT msg, WPARAM /*wParam*/, LPARAM /*lParam*/) {
  if (msg == WM_CLOSE) DestroyWindow(hWnd);
  return 0;
}

HWND WINAPI SetParent(HWND child, HWND newParent) {
  if (!Table().Find(child)) return nullptr;
  if (newParent != nullptr) {
    // A window may not become its own parent or move under one of its descendants. Such a loop
    // would keep IsAncestor and the screen rectangle calculation from ending.
    if (newParent == child || !Table().Find(newParent) || Table().IsAncestor(child, newParent)) {
      return nullptr;
    }
  }
  // The rectangle keeps its numbers, now relative to the new parent's client area.
  HWND old = nullptr;
  Table().Update(child, [&](Window& w) {
    old = w.parent;
    w.parent = newParent;
  });
  return old;
}

BOOL WINAPI SetWindowPos(HWND hWnd, HWND /*insertAfter*/, int x, int y, int cx, int cy,
                         UINT flags) {
  return Table().Update(hWnd,
                        [&](Window& w) {
                          // The size is taken before the left and top edges change, because right
                          // and bottom are rebuilt from it. With SWP_NOSIZE, a window from 10 to
                          // 110 moved to x = 50 ends at 150.
                          LONG width = w.rect.right - w.rect.left,
                               height = w.rect.bottom - w.rect.top;
                          if ((flags & SWP_NOSIZE) == 0)
                            width = std::max(cx, 0), height = std::max(cy, 0);
                          if ((flags & SWP_NOMOVE) == 0) w.rect.left = x, w.rect.top = y;
                          w.rect.right = w.rect.left + width;
                          w.rect.bottom = w.rect.top + height;
                        })
             ? TRUE
             : FALSE;
}

BOOL WINAPI GetWindowRect(HWND hWnd, RECT* rect) {
  if (rect == nullptr || !Table().Find(hWnd)) return FALSE;
  *rect = Table().ScreenRect(hWnd);
  return TRUE;
}

BOOL WINAPI GetClientRect(HWND hWnd, RECT* rect) {
  simhost::InjectedThrowPoint("GetClientRect");
  auto w = Table().Find(hWnd);
  if (rect == nullptr || !w) return FALSE;
  // Takes the frame off the stored outer size. With WS_CAPTION and WS_THICKFRAME, 640 x 480 leaves
  // 640 - 16 = 624 by 480 - 31 - 8 = 441; a window smaller than its frame gives zero.
  auto f = FrameFor(w->style, w->exStyle, false);
  LONG width = w->rect.right - w->rect.left - f.left - f.right;
  LONG height = w->rect.bottom - w->rect.top - f.top - f.bottom;
  *rect = RECT{0, 0, std::max<LONG>(width, 0), std::max<LONG>(height, 0)};
  return TRUE;
}

BOOL WINAPI AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  // The reverse of GetClientRect: for the same styles and no menu, 0, 0, 624, 441 becomes -8, -31,
  // 632, 449, which is 640 x 480.
  auto f = FrameFor(style, exStyle, menu != FALSE);
  rect->left -= f.left;
  rect->top -= f.top;
  rect->right += f.right;
  rect->bottom += f.bottom;
  return TRUE;
}

BOOL WINAPI AdjustWindowRect(RECT* rect, DWORD style, BOOL menu) {
  return AdjustWindowRectEx(rect, style, menu, 0);
}

LONG WINAPI GetWindowLongA(HWND hWnd, int index) {
  auto w = Table().Find(hWnd);
  if (!w) return 0;
  if (index == GWL_STYLE) return static_cast<LONG>(w->style);
  if (index == GWL_EXSTYLE) return static_cast<LONG>(w->exStyle);
  return 0;
}

// Returns the previous value. An unknown window or any other index changes nothing and gives 0.
LONG WINAPI SetWindowLongA(HWND hWnd, int index, LONG value) {
  LONG old = 0;
  Table().Update(hWnd, [&](Window& w) {
    if (index == GWL_STYLE) {
      old = static_cast<LONG>(w.style);
      // Visibility changes only through ShowWindow, as on Windows.
      w.style = (static_cast<DWORD>(value) & ~WS_VISIBLE) | (w.style & WS_VISIBLE);
    } else if (index == GWL_EXSTYLE) {
      old = static_cast<LONG>(w.exStyle);
      w.exStyle = static_cast<DWORD>(value);
    }
  });
  return old;
}

int WINAPI GetWindowTextA(HWND hWnd, LPSTR text, int maxCount) {
  auto w = Table().Find(hWnd);
  if (text == nullptr || maxCount <= 0) return 0;
  if (!w) {
    text[0] = '\0';
    return 0;
  }
  // One place is kept for the terminator: with maxCount 5, "Window" is copied as "Wind" and the
  // result is 4.
  std::size_t n = std::min<std::size_t>(w->text.size(), static_cast<std::size_t>(maxCount - 1));
  std::memcpy(text, w->text.data(), n);
  text[n] = '\0';
  return static_cast<int>(n);
}

BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR text) {
  return Table().Update(hWnd, [&](Window& w) { w.text = text != nullptr ? text : ""; }) ? TRUE
                                                                                        : FALSE;
}

BOOL WINAPI ShowWindow(HWND hWnd, int cmdShow) {
  auto w = Table().Find(hWnd);
  if (!w) return FALSE;
  bool wasVisible = (w->style & WS_VISIBLE) != 0;
  bool show = cmdShow != SW_HIDE;
  // WM_SHOWWINDOW goes out only when visibility really changes, and after the table has been
  // updated.
  if (show != wasVisible) {
    Table().Update(hWnd, [&](Window& win) {
      win.style = show ? (win.style | WS_VISIBLE) : (win.style & ~WS_VISIBLE);
    });
    SendMessageA(hWnd, WM_SHOWWINDOW, show ? 1 : 0, 0);
  }
  bool topLevel = (w->style & WS_CHILD) == 0;
  // Showing a window that is already visible still activates it. Other show commands make it
  // visible without activation, and hiding the active window leaves none active.
  if (topLevel && show && (cmdShow == SW_SHOW || cmdShow == SW_SHOWNORMAL)) {
    Activate(hWnd);
  } else if (topLevel && !show && Table().Active() == hWnd) {
    Activate(nullptr);
  }
  return wasVisible ? TRUE : FALSE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  simhost::InjectedThrowPoint("SendMessageA");
  // Find hands back a copy and releases the lock before the procedure runs, so the procedure may
  // call any window function. An unknown window gives 0, which a procedure may also return.
  auto w = Table().Find(hWnd);
  if (!w || w->proc == nullptr) return 0;
  return w->proc(hWnd, msg, wParam, lParam);
}

}  // extern "C"
