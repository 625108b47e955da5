// MFD2's constructor, destructor and slot 0 in a module (see
// ModuleBase.cpp beside this).
#include "host/msvc/module/Forwarders.h"

namespace {

using MfdCtorFn = void*(BURNWISE_THISCALL*)(MFD2*, DWORD, DWORD, VESSEL*);
using MfdDtorFn = void(BURNWISE_THISCALL*)(MFD2*);
BURNWISE_HOST_IMPORT(MfdCtorFn, hostMfdCtor, "??0MFD2@@QAE@KKPAVVESSEL@@@Z");
BURNWISE_HOST_IMPORT(MfdDtorFn, hostMfdDtor, "??1MFD2@@UAE@XZ");

}  // namespace

// Derived classes' fields start where the host's object ends.
static_assert(sizeof(MFD2) == 28, "vptr and the host's six fields");

// The host's MFD2 constructor writes every field.
MFD::MFD(DWORD, DWORD, VESSEL*) {}

MFD2::MFD2(DWORD w, DWORD h, VESSEL* vessel) : MFD(w, h, vessel) {
  hostMfdCtor(this, w, h, vessel);
}

MFD2::~MFD2() { hostMfdDtor(this); }

void* MFD2::ScalarDeletingDestructor(unsigned flags) {
  if (flags & 1U) {
    delete this;
  } else {
    this->~MFD2();
  }
  return this;
}
