// In-process fixture for the window tests: windows of a test class whose
// procedure records every message, and clean-up of every window a test
// left behind.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/api/HostApi.h"
#include "host/shell/windows/WindowHost.h"
#include "platform/WinWindow.h"

namespace burnwise::test {

struct Message {
  HWND hWnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  RECT rect;  // what lparam pointed to, for WM_SIZING
};

inline std::vector<Message>& Messages() {
  static std::vector<Message> messages;
  return messages;
}

inline LRESULT RecordingProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  RECT r{};
  if (msg == WM_SIZING && lParam != 0) r = *reinterpret_cast<RECT*>(lParam);
  Messages().push_back({hWnd, msg, wParam, lParam, r});
  return 0;  // handles everything itself: WM_CLOSE does not destroy it
}

// The messages one window got, in order.
inline std::vector<Message> MessagesOf(HWND hWnd) {
  std::vector<Message> mine;
  for (const Message& m : Messages()) {
    if (m.hWnd == hWnd) mine.push_back(m);
  }
  return mine;
}

inline std::vector<UINT> CodesOf(HWND hWnd) {
  std::vector<UINT> codes;
  for (const Message& m : MessagesOf(hWnd)) codes.push_back(m.msg);
  return codes;
}

// This program's instance: its base address, as for a module.
inline HINSTANCE ThisInstance() {
  Dl_info info{};
  dladdr(reinterpret_cast<void*>(&ThisInstance), &info);
  return static_cast<HINSTANCE>(info.dli_fbase);
}

inline bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class WindowTest : public ::testing::Test {
 protected:
  static constexpr const char* kClass = "RecordingWindow";

  void SetUp() override {
    static const bool registered = [] {
      WNDCLASSA wc{};
      wc.lpfnWndProc = &RecordingProc;
      wc.lpszClassName = kClass;
      return RegisterClassA(&wc) != 0;
    }();
    ASSERT_TRUE(registered);
    Messages().clear();
  }

  void TearDown() override {
    for (const auto& w : simhost::windows::ListWindows()) {
      if (w.parent == nullptr) DestroyWindow(w.handle);
    }
    Messages().clear();
  }

  // A hidden top-level window of the recording class.
  static HWND MakeWindow(int x, int y, int width, int height, const char* title = "",
                         DWORD style = 0x00CF0000) {
    return CreateWindowExA(0, kClass, title, style, x, y, width, height, nullptr, nullptr, nullptr,
                           nullptr);
  }

  static RECT WindowRect(HWND h) {
    RECT r{};
    GetWindowRect(h, &r);
    return r;
  }
  static RECT ClientRect(HWND h) {
    RECT r{};
    GetClientRect(h, &r);
    return r;
  }
  static std::string Text(HWND h) {
    std::vector<char> buf(8192);
    int n = GetWindowTextA(h, buf.data(), static_cast<int>(buf.size()));
    return std::string(buf.data(), static_cast<size_t>(n));
  }
};

}  // namespace burnwise::test
