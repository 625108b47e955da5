// oapi::ModuleNV and oapi::Module: the base of module objects; every
// callback does nothing unless the module overrides it.
#include "host/api/Module.h"

namespace oapi {

// This host gives module objects no version of their own.
ModuleNV::ModuleNV(HINSTANCE hDLL) : version(0), hModule(hDLL) {}

Module::Module(HINSTANCE hDLL) : ModuleNV(hDLL) {}
Module::~Module() = default;
void Module::clbkSimulationStart(RenderMode) {}
void Module::clbkSimulationEnd() {}
void Module::clbkPreStep(double, double, double) {}
void Module::clbkPostStep(double, double, double) {}
void Module::clbkTimeJump(double, double, double) {}
void Module::clbkFocusChanged(OBJHANDLE, OBJHANDLE) {}
void Module::clbkTimeAccChanged(double, double) {}
void Module::clbkNewVessel(OBJHANDLE) {}
void Module::clbkDeleteVessel(OBJHANDLE) {}
void Module::clbkVesselJump(OBJHANDLE) {}
void Module::clbkPause(bool) {}
bool Module::clbkProcessMouse(UINT, DWORD, DWORD, DWORD) { return false; }
bool Module::clbkProcessKeyboardImmediate(char[256], bool) { return false; }
bool Module::clbkProcessKeyboardBuffered(DWORD, char[256], bool) { return false; }

}  // namespace oapi
