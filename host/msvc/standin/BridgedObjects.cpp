// The stand-in objects' calls back into orbiter.exe. A module's object
// goes with its stand-in one: deleting the stand-in object has orbiter.exe
// delete the module's as the host does.
#include "host/msvc/standin/BridgedObjects.h"

namespace burnwise::msabi {

BridgedModule::~BridgedModule() { Host().moduleDelete(module_); }

#define HOST_FUNCTION(ret, name, dec, params, args)
#define HOST_FUNCTION_OWN(ret, name, dec, params, args)
#define VESSEL_MEMBER(ret, name, dec, params, args)
#define MODULE_VIRTUAL(ret, name, dec, params, args) \
  ret BridgedModule::name params { return Host().module_##name BURNWISE_WITH_FIRST(module_, args); }
#define MFD_VIRTUAL(ret, cls, name, cv, dec, params, args) \
  ret BridgedMfd::name params cv { return Host().mfd_##name BURNWISE_WITH_FIRST(mfd_, args); }
#define HOST_MEMBER(ret, cls, name, cv, dec, params, args)
#define HOST_SPECIAL(dec)
#include "host/msvc/HostInterface.inc"

BridgedMfd::~BridgedMfd() { Host().mfdDelete(mfd_); }

bool BridgedMfd::Update(oapi::Sketchpad* skp) { return Host().mfdUpdate(mfd_, skp); }

}  // namespace burnwise::msabi
