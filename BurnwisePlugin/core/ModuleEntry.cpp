// Exports of module Burnwise that the host looks up by name.
#include <new>

#include "core/BurnwiseCore.h"
#include "mfd/BurnwiseMFD.h"

int mfdModeId = 0;

namespace {

constexpr char kModuleDate[] = "Nov 14 2010";
constexpr char kModeName[] = "Burnwise";
constexpr int kModeKey = 0x31;

}  // namespace

DLLCLBK void InitModule(HINSTANCE hDLL) {
  // The constructor stores the object in coreInstance; a failed creation
  // registers an empty pointer, as the host expects.
  BurnwiseCore* core = new (std::nothrow) BurnwiseCore(hDLL);
  oapiRegisterModule(core);
  MFDMODESPEC given{kModeName, kModeKey, BurnwiseMFD::MsgProc};
  mfdModeId = oapiRegisterMFDMode(given);
}

DLLCLBK void ExitModule(HINSTANCE hDLL) { (void)hDLL; }

DLLCLBK const char* ModuleDate() { return kModuleDate; }
