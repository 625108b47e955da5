// The calls into module objects that the stand-in makes through this host:
// each is a plain C++ call here, which clang makes through the object's
// Microsoft virtual table (`delete` through slot 0, the scalar deleting
// destructor, with flag 1).
#include "host/msvc/orbiter/HostSide.h"

namespace burnwise::msabi {

namespace {

oapi::Module* AsModule(void* m) { return static_cast<oapi::Module*>(m); }
MFD* AsMfd(void* m) { return static_cast<MFD*>(m); }

#define HOST_FUNCTION(ret, name, dec, params, args)
#define HOST_FUNCTION_OWN(ret, name, dec, params, args)
#define VESSEL_MEMBER(ret, name, dec, params, args)
#define MODULE_VIRTUAL(ret, name, dec, params, args)            \
  ret Module_##name BURNWISE_WITH_FIRST(void* module, params) { \
    return AsModule(module)->name args;                         \
  }
#define MFD_VIRTUAL(ret, cls, name, cv, dec, params, args) \
  ret Mfd_##name BURNWISE_WITH_FIRST(void* mfd, params) {  \
    return static_cast<cls*>(AsMfd(mfd))->name args;       \
  }
#define HOST_MEMBER(ret, cls, name, cv, dec, params, args)
#define HOST_SPECIAL(dec)
#include "host/msvc/HostInterface.inc"

void ModuleDelete(void* module) { delete AsModule(module); }

bool MfdUpdate(void* mfd, void* skp) {
  HostSketchpad pad(skp);
  return static_cast<MFD2*>(AsMfd(mfd))->Update(&pad);
}

void MfdDelete(void* mfd) {
  ForgetBridgedMfd(AsMfd(mfd));
  delete AsMfd(mfd);
}

HostCalls MakeTable() {
  HostCalls t{};
#define HOST_FUNCTION(ret, name, dec, params, args)
#define HOST_FUNCTION_OWN(ret, name, dec, params, args)
#define VESSEL_MEMBER(ret, name, dec, params, args)
#define MODULE_VIRTUAL(ret, name, dec, params, args) t.module_##name = &Module_##name;
#define MFD_VIRTUAL(ret, cls, name, cv, dec, params, args) t.mfd_##name = &Mfd_##name;
#define HOST_MEMBER(ret, cls, name, cv, dec, params, args)
#define HOST_SPECIAL(dec)
#include "host/msvc/HostInterface.inc"
  t.moduleDelete = &ModuleDelete;
  t.mfdUpdate = &MfdUpdate;
  t.mfdDelete = &MfdDelete;
  return t;
}

const HostCalls table = MakeTable();

}  // namespace

const HostCalls& HostCallTable() { return table; }

}  // namespace burnwise::msabi
