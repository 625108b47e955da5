// A module for winhost's tests: the window host's hosting code (the bridge
// and the dialog procedure of BurnwiseDlg) with a native window in place of
// the planning application, which Wine cannot run. Its commands do what the
// application does through the two hosting functions, and it logs what its
// window receives, so that a test sees the dialogs of winhost.exe from
// outside: "HostedWindow: ..." lines.
//   cmd HostWindow    a new top-level window, hosted in a dialog
//   cmd CloseWindow   the last one's dialog closed
//   cmd StartTimer    a timer of the window, due after the command's own
//                     delivery of messages: only the host's window loop
//                     between frames delivers it
// and "HostedWindow: render viewport" at every simulation start.
#include <windows.h>

#include <cstdio>
#include <string>

#include "host/api/HostApi.h"
#include "window-host/native/DialogProc.h"
#include "window-host/native/ManagedRuntime.h"
#include "window-host/native/Wrapper.h"

namespace {

constexpr const char* kClass = "BurnwiseHostedWindow";
// Where the window is before it is hosted, screen pixels.
constexpr int kX = 200, kY = 150, kWidth = 400, kHeight = 300;
constexpr UINT_PTR kTimer = 1;
constexpr UINT kTimerMs = 100;

Burnwise::Client::Wrapper* bridge = nullptr;
HWND app = nullptr;
DWORD hostCommand = 0, closeCommand = 0, timerCommand = 0;

// The host's declarations take texts as char*; it only reads them.
char* Text(const char* text) { return const_cast<char*>(text); }

void Log(const std::string& line) {
  std::string text = "HostedWindow: " + line;
  oapiWriteLog(text.data());
}

std::string Rect(const RECT& r) {
  char text[80];
  std::snprintf(text, sizeof text, "%ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
  return text;
}

LRESULT CALLBACK AppProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SIZING:
      Log("WM_SIZING " + std::to_string(wParam) + " " +
          Rect(*reinterpret_cast<const RECT*>(lParam)));
      return TRUE;
    case WM_CLOSE:
      Log("WM_CLOSE");
      return 0;  // the application decides; it closes nothing here
    case WM_TIMER:
      KillTimer(hWnd, kTimer);
      Log("WM_TIMER");
      return 0;
    default:
      return DefWindowProcA(hWnd, msg, wParam, lParam);
  }
}

// What a test needs to check the embedding with the system's own metrics.
void LogHosting() {
  HWND dialog = GetParent(app);
  RECT window{}, client{};
  GetWindowRect(dialog, &window);
  GetClientRect(dialog, &client);
  char title[64] = {};
  GetWindowTextA(dialog, title, sizeof title);
  Log("dialog " + Rect(window) + " client " + Rect(client) + " style " +
      std::to_string(GetWindowLongA(dialog, GWL_STYLE)) + " exstyle " +
      std::to_string(GetWindowLongA(dialog, GWL_EXSTYLE)) + " title " + title);
  Log(std::string("window child ") +
      ((GetWindowLongA(app, GWL_STYLE) & WS_CHILD) != 0 ? "yes" : "no") + " visible " +
      (IsWindowVisible(app) ? "yes" : "no"));
}

void HostWindow(void*) {
  app = CreateWindowExA(0, kClass, "Planner", WS_OVERLAPPEDWINDOW, kX, kY, kWidth, kHeight, nullptr,
                        nullptr, g_hInst, nullptr);
  RECT before{};
  GetWindowRect(app, &before);
  Log("window " + Rect(before));
  Burnwise::Client::CreateUnmanagedDialog(bridge, app);
  LogHosting();
}

void CloseWindow(void*) {
  HWND dialog = GetParent(app);
  Burnwise::Client::CloseUnmanagedDialog(bridge, app);
  Log(std::string("closed dialog ") + (IsWindow(dialog) ? "open" : "gone") + " window " +
      (IsWindow(app) ? "open" : "gone"));
}

void StartTimer(void*) { SetTimer(app, kTimer, kTimerMs, nullptr); }

}  // namespace

DLLCLBK void InitModule(HINSTANCE hModule) {
  g_hInst = hModule;
  WNDCLASSA wc{};
  wc.lpfnWndProc = &AppProc;
  wc.hInstance = hModule;
  wc.lpszClassName = kClass;
  RegisterClassA(&wc);
  bridge = new Burnwise::Client::Wrapper(Burnwise::Client::GcRoot{});
  Burnwise::Client::wrapper = bridge;  // the dialog procedure's bridge
  hostCommand =
      oapiRegisterCustomCmd(Text("HostWindow"), Text("hosts a new window"), &HostWindow, nullptr);
  closeCommand =
      oapiRegisterCustomCmd(Text("CloseWindow"), Text("closes its dialog"), &CloseWindow, nullptr);
  timerCommand =
      oapiRegisterCustomCmd(Text("StartTimer"), Text("starts a timer"), &StartTimer, nullptr);
}

DLLCLBK void opcOpenRenderViewport(HWND, DWORD, DWORD, BOOL) { Log("render viewport"); }

DLLCLBK void ExitModule(HINSTANCE hModule) {
  oapiUnregisterCustomCmd(static_cast<int>(hostCommand));
  oapiUnregisterCustomCmd(static_cast<int>(closeCommand));
  oapiUnregisterCustomCmd(static_cast<int>(timerCommand));
  delete bridge;
  bridge = nullptr;
  UnregisterClassA(kClass, hModule);
}
