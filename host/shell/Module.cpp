// oapi::Module: the base of module objects; every callback does nothing
// unless the module overrides it.
#include "host/api/Module.h"

namespace oapi {

Module::Module(HINSTANCE hDLL) : hModule(hDLL) {}
Module::~Module() = default;
void Module::clbkSimulationStart(int) {}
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

}  // namespace oapi
