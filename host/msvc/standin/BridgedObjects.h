// Stand-in objects for the module objects of the Microsoft ABI that
// orbiter.exe hands over: the stand-in's session calls these as its own,
// and each call goes back to orbiter.exe, which calls the module's object.
#pragma once

#include "host/msvc/Bridge.h"

namespace burnwise::msabi {

// The calls of orbiter.exe, given to StandInMain.
const HostCalls& Host();

class BridgedModule : public oapi::Module {
 public:
  BridgedModule(void* module, HINSTANCE owner) : oapi::Module(owner), module_(module) {}
  ~BridgedModule() override;

#define HOST_FUNCTION(ret, name, dec, params, args)
#define HOST_FUNCTION_OWN(ret, name, dec, params, args)
#define VESSEL_MEMBER(ret, name, dec, params, args)
#define MODULE_VIRTUAL(ret, name, dec, params, args) ret name params override;
#define MFD_VIRTUAL(ret, cls, name, cv, dec, params, args)
#define HOST_MEMBER(ret, cls, name, cv, dec, params, args)
#define HOST_SPECIAL(dec)
#include "host/msvc/HostInterface.inc"

 private:
  void* module_;
};

class BridgedMfd : public MFD2 {
 public:
  BridgedMfd(void* mfd, DWORD w, DWORD h, VESSEL* vessel) : MFD2(w, h, vessel), mfd_(mfd) {}
  ~BridgedMfd() override;

#define HOST_FUNCTION(ret, name, dec, params, args)
#define HOST_FUNCTION_OWN(ret, name, dec, params, args)
#define VESSEL_MEMBER(ret, name, dec, params, args)
#define MODULE_VIRTUAL(ret, name, dec, params, args)
#define MFD_VIRTUAL(ret, cls, name, cv, dec, params, args) ret name params cv override;
#define HOST_MEMBER(ret, cls, name, cv, dec, params, args)
#define HOST_SPECIAL(dec)
#include "host/msvc/HostInterface.inc"
  bool Update(oapi::Sketchpad* skp) override;

 private:
  void* mfd_;
};

}  // namespace burnwise::msabi
