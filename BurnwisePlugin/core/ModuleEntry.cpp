// Exports of module Burnwise that the host looks up by name. The build date
// export, ModuleDate, comes with the host's headers in this one source.
#define ORBITER_MODULE
#include <new>

#include "core/BurnwiseCore.h"
#include "core/Guarded.h"
#include "mfd/BurnwiseMFD.h"

int mfdModeId = 0;

namespace {

constexpr char kModeName[] = "Burnwise";
constexpr int kModeKey = 0x31;

}  // namespace

DLLCLBK void InitModule(HINSTANCE hDLL) {
  // The constructor stores the object in coreInstance; a failed creation
  // registers an empty pointer, as the host expects. Each step is guarded
  // on its own: a display mode without a module object still shows the
  // switches, and a module object without the mode still flies the plan.
  BurnwiseCore* core = nullptr;
  Guarded("creating the module object", [&] { core = new (std::nothrow) BurnwiseCore(hDLL); });
  Guarded("registering the module", [&] { oapiRegisterModule(core); });
  Guarded("registering the display mode", [] {
    // The host reads the name through the char* of its declaration.
    MFDMODESPEC given{const_cast<char*>(kModeName), kModeKey, BurnwiseMFD::MsgProc};
    mfdModeId = oapiRegisterMFDMode(given);
  });
}

// Calls nothing and so cannot throw: no guard needed.
DLLCLBK void ExitModule(HINSTANCE hDLL) { (void)hDLL; }
