// Base classes of module objects. A module registers one with
// oapiRegisterModule; the host then calls its callbacks on the simulation
// thread. The fields and the order of the virtual functions are the host's.
#pragma once

#include "HostTypes.h"

namespace oapi {

class OAPIFUNC ModuleNV {
 public:
  ModuleNV(HINSTANCE hDLL);
  int Version() const { return version; }
  HINSTANCE GetModule() const { return hModule; }

 protected:
  int version;
  HINSTANCE hModule;
};

// vptr at 0, then ModuleNV's fields: 12 bytes on the 32-bit host.
class OAPIFUNC Module : public ModuleNV {
 public:
  enum RenderMode { RENDER_NONE, RENDER_FULLSCREEN, RENDER_WINDOW };

  Module(HINSTANCE hDLL);
  virtual ~Module();                                                                       // 0
  virtual void clbkSimulationStart(RenderMode mode);                                       // 1
  virtual void clbkSimulationEnd();                                                        // 2
  virtual void clbkPreStep(double simt, double simdt, double mjd);                         // 3
  virtual void clbkPostStep(double simt, double simdt, double mjd);                        // 4
  virtual void clbkTimeJump(double simt, double simdt, double mjd);                        // 5
  virtual void clbkFocusChanged(OBJHANDLE new_focus, OBJHANDLE old_focus);                 // 6
  virtual void clbkTimeAccChanged(double new_warp, double old_warp);                       // 7
  virtual void clbkNewVessel(OBJHANDLE hVessel);                                           // 8
  virtual void clbkDeleteVessel(OBJHANDLE hVessel);                                        // 9
  virtual void clbkVesselJump(OBJHANDLE hVessel);                                          // 10
  virtual void clbkPause(bool pause);                                                      // 11
  virtual bool clbkProcessMouse(UINT event, DWORD state, DWORD x, DWORD y);                // 12
  virtual bool clbkProcessKeyboardImmediate(char kstate[256], bool simRunning);            // 13
  virtual bool clbkProcessKeyboardBuffered(DWORD key, char kstate[256], bool simRunning);  // 14
};

}  // namespace oapi
