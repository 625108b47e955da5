// Functions of the host's module interface. Module code includes this file
// (and the class headers it pulls in) and nothing else of the host. Every
// declaration is the host's: constness, types and default arguments.
#pragma once

#include "HostTypes.h"
#include "Mfd.h"
#include "Module.h"
#include "Sketchpad.h"
#include "Vessel.h"

// Module registration, and the start-up library's call into the host.
OAPIFUNC void InitLib(HINSTANCE hModule);
OAPIFUNC void oapiRegisterModule(oapi::Module* module);
OAPIFUNC int oapiRegisterMFDMode(MFDMODESPEC& mode);
OAPIFUNC int oapiRegisterMFDMode(MFDMODESPECEX& mode);

// Time and log.
OAPIFUNC double oapiGetSimTime();
OAPIFUNC double oapiGetSimMJD();
OAPIFUNC double oapiGetTimeAcceleration();
OAPIFUNC void oapiSetTimeAcceleration(double warp);
// Appends one line to the host's log. Safe to call from any thread.
OAPIFUNC void oapiWriteLog(char* line);

// Objects: celestial bodies and vessels. Names the host does not know give
// the empty handle.
OAPIFUNC DWORD oapiGetGbodyCount();
OAPIFUNC OBJHANDLE oapiGetGbodyByIndex(int index);
OAPIFUNC OBJHANDLE oapiGetGbodyByName(char* name);
// Copies the object's name into name (at most n - 1 characters, always
// terminated); an empty handle gives an empty name.
OAPIFUNC void oapiGetObjectName(OBJHANDLE hObj, char* name, int n);
OAPIFUNC double oapiGetMass(OBJHANDLE hObj);
OAPIFUNC double oapiGetSize(OBJHANDLE hObj);
OAPIFUNC void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos);
// Barycentre of a body and the bodies that orbit it, global frame.
OAPIFUNC void oapiGetBarycentre(OBJHANDLE hObj, VECTOR3* bary);
// Position / velocity of hObj relative to hRef, global frame.
OAPIFUNC void oapiGetRelativePos(OBJHANDLE hObj, OBJHANDLE hRef, VECTOR3* pos);
OAPIFUNC void oapiGetRelativeVel(OBJHANDLE hObj, OBJHANDLE hRef, VECTOR3* vel);

OAPIFUNC OBJHANDLE oapiGetVesselByName(char* name);
OAPIFUNC VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel);
OAPIFUNC VESSEL* oapiGetFocusInterface();

// Scenario files. Lines are "KEY value"; reading gives a module's block
// line by line, starting at the key, and returns false after the last.
OAPIFUNC void oapiWriteScenario_string(FILEHANDLE scn, char* item, char* string);
OAPIFUNC bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line);

// Custom commands and dialogs (window thread).
OAPIFUNC DWORD oapiRegisterCustomCmd(char* label, char* desc, CustomFunc func, void* context);
OAPIFUNC bool oapiUnregisterCustomCmd(int cmdId);
OAPIFUNC HWND oapiOpenDialogEx(HINSTANCE hDLLInst, int resourceId, DLGPROC msgProc, DWORD flag = 0,
                               void* context = 0);
OAPIFUNC void oapiCloseDialog(HWND hDlg);
OAPIFUNC BOOL oapiDefDialogProc(HWND hDlg, UINT uMsg, WPARAM wParam, LPARAM lParam);

// The one source of a module that defines ORBITER_MODULE before including
// this file gets the module's build date export, as from the host's SDK.
// Builds that pin their date say it in BURNWISE_BUILD_DATE.
#if defined(ORBITER_MODULE)
#if !defined(BURNWISE_BUILD_DATE)
#define BURNWISE_BUILD_DATE __DATE__
#endif
DLLCLBK char* ModuleDate() { return const_cast<char*>(BURNWISE_BUILD_DATE); }
#endif
