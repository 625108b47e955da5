/*
 * Keeps the windows and window classes of the process in two maps and works out frames and screen
 * positions from them. Each public operation on the table takes the mutex for its own duration and
 * hands out copies or handles, so callers hold no references into the maps. Nothing here sends
 * messages: the window functions change the table first or last and call the procedures
 * themselves. A sequence of several calls is not atomic, so a window found by one call may be gone
 * by the next.
 */
#include "host/shell/windows/WindowTable.h"

namespace simhost::windows {

LRESULT DialogWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The border tests run from widest to narrowest and the first match wins. WS_CAPTION alone
// includes WS_DLGFRAME, so its border is 3 and its top inset 3 + 23 = 26.
FrameInsets FrameFor(DWORD style, DWORD exStyle, bool menu) {
  LONG border = 0;
  if ((style & WS_THICKFRAME) != 0) {
    border = 8;
  } else if ((style & WS_DLGFRAME) != 0) {
    border = 3;
  } else if ((style & WS_BORDER) != 0) {
    border = 1;
  }
  FrameInsets f{border, border, border, border};
  // WS_CAPTION is two bits, so the comparison must be with the full value; WS_BORDER alone would
  // pass a test for nonzero.
  if ((style & WS_CAPTION) == WS_CAPTION) f.top += (exStyle & WS_EX_TOOLWINDOW) != 0 ? 17 : 23;
  if (menu) f.top += 20;
  return f;
}

// Never destroyed: modules may close their windows while they are
// unloaded during the exit of the process.
WindowTable& WindowTable::Get() {
  static WindowTable* table = new WindowTable;
  return *table;
}

// The dialog class is there from the start, so a later attempt to register its name fails.
WindowTable::WindowTable() { m_classes[kDialogClass] = &DialogWindowProc; }

HWND WindowTable::Add(Window window) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Even handles, never zero, never reused within a process.
  std::uintptr_t key = m_nextHandle;
  m_nextHandle += 2;
  window.handle = reinterpret_cast<HWND>(key);
  m_windows.emplace(key, std::move(window));
  return reinterpret_cast<HWND>(key);
}

void WindowTable::Remove(HWND hWnd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_windows.erase(Key(hWnd));
  // Keeps the active handle from naming a window that no longer exists.
  if (m_active == hWnd) m_active = nullptr;
}

std::optional<Window> WindowTable::Find(HWND hWnd) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_windows.find(Key(hWnd));
  if (it == m_windows.end()) return std::nullopt;
  return it->second;
}

std::vector<Window> WindowTable::All() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<Window> all;
  all.reserve(m_windows.size());
  for (const auto& [key, w] : m_windows) all.push_back(w);
  return all;
}

std::vector<HWND> WindowTable::Children(HWND hWnd) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::vector<HWND> children;
  for (const auto& [key, w] : m_windows) {
    // A null hWnd matches the top-level windows.
    if (w.parent == hWnd) children.push_back(w.handle);
  }
  return children;
}

bool WindowTable::IsAncestor(HWND ancestor, HWND hWnd) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  // Parent chains are acyclic (SetParent refuses cycles), so this ends.
  for (auto it = m_windows.find(Key(hWnd)); it != m_windows.end();
       it = m_windows.find(Key(it->second.parent))) {
    if (it->second.parent == ancestor) return true;
  }
  return false;
}

RECT WindowTable::ScreenRect(HWND hWnd) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return ScreenRectLocked(Key(hWnd));
}

// Needs the mutex already held. It calls itself for the parent, and locking again would deadlock.
// A child at 10, 10 in a parent at 100, 100 with insets 8 and 31 is at 118, 141 on the screen.
RECT WindowTable::ScreenRectLocked(std::uintptr_t key) const {
  auto it = m_windows.find(key);
  if (it == m_windows.end()) return RECT{0, 0, 0, 0};
  RECT r = it->second.rect;
  auto parent = m_windows.find(Key(it->second.parent));
  if (parent == m_windows.end()) return r;
  // A child's rectangle is relative to its parent's client area.
  RECT p = ScreenRectLocked(parent->first);
  FrameInsets f = FrameFor(parent->second.style, parent->second.exStyle, false);
  LONG dx = p.left + f.left, dy = p.top + f.top;
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

bool WindowTable::RegisterClass(const std::string& name, WNDPROC proc) {
  std::lock_guard<std::mutex> lock(m_mutex);
  // emplace never replaces an entry, so the first procedure registered for a name stays.
  return m_classes.emplace(name, proc).second;
}

WNDPROC WindowTable::ClassProc(const std::string& name) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto it = m_classes.find(name);
  return it == m_classes.end() ? nullptr : it->second;
}

HWND WindowTable::Active() const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_active;
}

void WindowTable::SetActive(HWND hWnd) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_active = hWnd;
}

}  // namespace simhost::windows
