// Entry points of module BurnwiseDlg: the custom command that opens the
// planning application, and its preparation at every simulation start. The
// build date export, ModuleDate, comes with the host's headers in this one
// source.
#define ORBITER_MODULE
#include "host/api/HostApi.h"
#include "platform/WinWindow.h"
#include "window-host/native/DialogProc.h"
#include "window-host/native/Guarded.h"
#include "window-host/native/Wrapper.h"

namespace {

constexpr const char* kCommandLabel = "Burnwise";
constexpr const char* kCommandDescription =
    "Burnwise.\r\nDisplays the Burnwise window inside Orbiter.";

using Burnwise::Client::Guarded;

void OpenCommand(void* /*context*/) {
  Guarded("the Burnwise command", [] { Burnwise::Client::Bridge().Open(); });
}

}  // namespace

DLLCLBK void InitModule(HINSTANCE hModule) {
  g_hInst = hModule;
  Guarded("registering the command", [] {
    // The host reads both texts through the char* of its declaration.
    g_dwCmd = oapiRegisterCustomCmd(const_cast<char*>(kCommandLabel),
                                    const_cast<char*>(kCommandDescription), &OpenCommand, nullptr);
  });
}

// The command is withdrawn so that a host that unloads modules keeps none
// that points into this one.
DLLCLBK void ExitModule(HINSTANCE /*hModule*/) {
  Guarded("withdrawing the command", [] {
    if (g_dwCmd != 0) oapiUnregisterCustomCmd(static_cast<int>(g_dwCmd));
  });
  g_dwCmd = 0;
}

DLLCLBK void opcOpenRenderViewport(HWND /*hRenderWnd*/, DWORD /*width*/, DWORD /*height*/,
                                   BOOL /*fullscreen*/) {
  Guarded("the simulation start", [] { Burnwise::Client::Bridge().Init(); });
}
