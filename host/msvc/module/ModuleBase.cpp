// oapi::Module's constructor, destructor and slot 0 in a module. The
// host's constructor and destructor do the work on the object's storage;
// slot 0 destroys the most derived object through MinGW's own destructor
// slots and frees it with the module's allocator only when asked.
#include "host/msvc/module/Forwarders.h"

namespace {

using ModuleCtorFn = void*(BURNWISE_THISCALL*)(oapi::Module*, HINSTANCE);
using ModuleDtorFn = void(BURNWISE_THISCALL*)(oapi::Module*);
BURNWISE_HOST_IMPORT(ModuleCtorFn, hostModuleCtor, "??0Module@oapi@@QAE@PAUHINSTANCE__@@@Z");
BURNWISE_HOST_IMPORT(ModuleDtorFn, hostModuleDtor, "??1Module@oapi@@UAE@XZ");

}  // namespace

static_assert(sizeof(oapi::Module) == 12, "vptr, version, hModule");

namespace oapi {

// The host's Module constructor writes these fields.
ModuleNV::ModuleNV(HINSTANCE) {}

Module::Module(HINSTANCE hDLL) : ModuleNV(hDLL) { hostModuleCtor(this, hDLL); }

Module::~Module() { hostModuleDtor(this); }

void* Module::ScalarDeletingDestructor(unsigned flags) {
  if (flags & 1U) {
    delete this;
  } else {
    this->~Module();
  }
  return this;
}

}  // namespace oapi
