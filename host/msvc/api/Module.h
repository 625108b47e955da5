// oapi::Module as the host's Microsoft-ABI build lays it out, declared for
// MinGW: the host calls slot 0 as its scalar deleting destructor, so that
// slot is a function of its own here, and the virtual destructor (two slots
// in MinGW's ABI) comes after every slot the host calls. Fields, order and
// names are the host's; constructor, destructor and the callbacks' defaults
// are the host's too, reached through host/msvc/module.
#pragma once

#include "host/api/HostTypes.h"

namespace oapi {

class ModuleNV {
 public:
  explicit ModuleNV(HINSTANCE hDLL);
  int Version() const { return version; }
  HINSTANCE GetModule() const { return hModule; }

 protected:
  int version;
  HINSTANCE hModule;
};

class Module : public ModuleNV {
 public:
  enum RenderMode { RENDER_NONE, RENDER_FULLSCREEN, RENDER_WINDOW };

  explicit Module(HINSTANCE hDLL);
  // Slot 0: what the host's `delete` calls; flags bit 0 asks to free.
  virtual void* ScalarDeletingDestructor(unsigned flags);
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
  // Past the host's slots: the module's own code destroys through these.
  virtual ~Module();
};

}  // namespace oapi
