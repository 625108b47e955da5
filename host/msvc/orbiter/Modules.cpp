// oapi::ModuleNV and oapi::Module as the host has them (constructor,
// destructor, callbacks that do nothing), and module registration: the
// stand-in gets a stand-in object that calls this one.
#include "host/msvc/orbiter/HostSide.h"

namespace oapi {

// This host gives module objects no version of their own.
ModuleNV::ModuleNV(HINSTANCE hDLL) : version(0), hModule(hDLL) {}

Module::Module(HINSTANCE hDLL) : ModuleNV(hDLL) {}
Module::~Module() = default;

#define HOST_FUNCTION(ret, name, dec, params, args)
#define HOST_FUNCTION_OWN(ret, name, dec, params, args)
#define VESSEL_MEMBER(ret, name, dec, params, args)
#define MODULE_VIRTUAL(ret, name, dec, params, args) \
  ret Module::name params { return burnwise::msabi::Nothing<ret>(); }
#define MFD_VIRTUAL(ret, cls, name, cv, dec, params, args)
#define HOST_MEMBER(ret, cls, name, cv, dec, params, args)
#define HOST_SPECIAL(dec)
#include "host/msvc/HostInterface.inc"

}  // namespace oapi

static_assert(sizeof(oapi::Module) == 12, "vptr, version, hModule");

void oapiRegisterModule(oapi::Module* module) {
  if (module == nullptr) {
    burnwise::msabi::StandIn().registerModule(nullptr, nullptr);
    return;
  }
  burnwise::msabi::StandIn().registerModule(module, module->GetModule());
}
