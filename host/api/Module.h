// Base class of module objects. A module registers one with
// oapiRegisterModule; the host then calls its callbacks on the simulation
// thread. The order of the virtual functions is part of the interface.
#pragma once

#include "host/api/HostTypes.h"

namespace oapi {

class Module {
 public:
  explicit Module(HINSTANCE hDLL);
  virtual ~Module();                                                      // slot 0
  virtual void clbkSimulationStart(int renderMode);                       // slot 1
  virtual void clbkSimulationEnd();                                       // slot 2
  virtual void clbkPreStep(double simt, double simdt, double mjd);        // slot 3
  virtual void clbkPostStep(double simt, double simdt, double mjd);       // slot 4
  virtual void clbkTimeJump(double simt, double simdt, double mjd);       // slot 5
  virtual void clbkFocusChanged(OBJHANDLE newFocus, OBJHANDLE oldFocus);  // slot 6
  virtual void clbkTimeAccChanged(double newWarp, double oldWarp);        // slot 7
  virtual void clbkNewVessel(OBJHANDLE hVessel);                          // slot 8
  virtual void clbkDeleteVessel(OBJHANDLE hVessel);                       // slot 9
  virtual void clbkVesselJump(OBJHANDLE hVessel);                         // slot 10
  virtual void clbkPause(bool pause);                                     // slot 11

  HINSTANCE GetModule() const { return hModule; }

 protected:
  HINSTANCE hModule;
};

}  // namespace oapi
