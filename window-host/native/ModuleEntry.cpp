// Entry points of module BurnwiseDlg: the custom command that opens the
// planning application, and its preparation at every simulation start.
#include <exception>
#include <string>

#include "host/api/HostApi.h"
#include "platform/WinWindow.h"
#include "window-host/native/DialogProc.h"
#include "window-host/native/Wrapper.h"

namespace {

constexpr const char* kCommandLabel = "Burnwise";
constexpr const char* kCommandDescription =
    "Burnwise.\r\nDisplays the Burnwise window inside Orbiter.";
constexpr const char* kModuleDate = "Nov 14 2010";

// Runs a call into the bridge; nothing it throws reaches the host.
template <class Fn>
void Guarded(const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    oapiWriteLog((std::string("BurnwiseDlg: ") + what + " failed: " + e.what()).c_str());
  } catch (...) {
    oapiWriteLog((std::string("BurnwiseDlg: ") + what + " failed").c_str());
  }
}

void OpenCommand(void* /*context*/) {
  Guarded("the Burnwise command", [] { Burnwise::Client::Bridge().Open(); });
}

}  // namespace

DLLCLBK void InitModule(HINSTANCE hModule) {
  g_hInst = hModule;
  g_dwCmd = oapiRegisterCustomCmd(kCommandLabel, kCommandDescription, &OpenCommand, nullptr);
}

// The command is withdrawn so that a host that unloads modules keeps none
// that points into this one.
DLLCLBK void ExitModule(HINSTANCE /*hModule*/) {
  if (g_dwCmd != 0) oapiUnregisterCustomCmd(static_cast<int>(g_dwCmd));
  g_dwCmd = 0;
}

DLLCLBK const char* ModuleDate() { return kModuleDate; }

DLLCLBK void opcOpenRenderViewport(HWND /*hRenderWnd*/, DWORD /*width*/, DWORD /*height*/,
                                   BOOL /*fullscreen*/) {
  Guarded("the simulation start", [] { Burnwise::Client::Bridge().Init(); });
}
