// What the window tests expect of a host dialog, from the system's own
// frame metrics (AdjustWindowRect(Ex)), never from constants.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

namespace burnwise::test {

inline ::testing::AssertionResult SameRect(const RECT& a, const RECT& b) {
  if (a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "{" << a.left << ", " << a.top << ", " << a.right << ", " << a.bottom << "} is not {"
         << b.left << ", " << b.top << ", " << b.right << ", " << b.bottom << "}";
}

// The dialog around an embedded window: the window's rectangle widened by
// a caption frame without sizing border.
inline RECT DialogAround(RECT window) {
  AdjustWindowRect(&window, WS_POPUP | WS_CAPTION | WS_SYSMENU, FALSE);
  return window;
}

// The client rectangle a window of this style has at this window size: the
// size less the frame that AdjustWindowRectEx puts around a client area.
inline RECT ClientFor(DWORD style, DWORD exStyle, int width, int height) {
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  return RECT{0, 0, width - (frame.right - frame.left), height - (frame.bottom - frame.top)};
}

}  // namespace burnwise::test
