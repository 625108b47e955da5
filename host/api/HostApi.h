// Functions of the host's module interface. Module code includes this file
// (and the class headers it pulls in) and nothing else of the host.
#pragma once

#include "host/api/HostTypes.h"
#include "host/api/Mfd.h"
#include "host/api/Module.h"
#include "host/api/Sketchpad.h"
#include "host/api/Vessel.h"

// Module registration and the start-up library's call into the host.
void InitLib(HINSTANCE hModule);
void oapiRegisterModule(oapi::Module* module);
int oapiRegisterMFDMode(MFDMODESPEC& given);
bool oapiUnregisterMFDMode(int mode);

// Time and log.
double oapiGetSimTime();
double oapiGetSimStep();
double oapiGetSimMJD();
double oapiGetTimeAcceleration();
void oapiSetTimeAcceleration(double warp);
// Appends one line to the host's log. Safe to call from any thread.
void oapiWriteLog(const char* line);

// Objects: celestial bodies and vessels. Names the host does not know give
// the empty handle.
DWORD oapiGetGbodyCount();
OBJHANDLE oapiGetGbodyByIndex(int index);
OBJHANDLE oapiGetGbodyByName(const char* name);
// Copies the object's name into buf (at most n - 1 characters, always
// terminated); an empty handle gives an empty name.
void oapiGetObjectName(OBJHANDLE hObj, char* buf, int n);
double oapiGetMass(OBJHANDLE hObj);
double oapiGetSize(OBJHANDLE hObj);
void oapiGetGlobalPos(OBJHANDLE hObj, VECTOR3* pos);
void oapiGetGlobalVel(OBJHANDLE hObj, VECTOR3* vel);
// Barycentre of a body and the bodies that orbit it, global frame.
void oapiGetBarycentre(OBJHANDLE hObj, VECTOR3* bary);
// Position / velocity of hObj relative to hRef, global frame.
void oapiGetRelativePos(OBJHANDLE hObj, OBJHANDLE hRef, VECTOR3* pos);
void oapiGetRelativeVel(OBJHANDLE hObj, OBJHANDLE hRef, VECTOR3* vel);

DWORD oapiGetVesselCount();
OBJHANDLE oapiGetVesselByIndex(int index);
OBJHANDLE oapiGetVesselByName(const char* name);
VESSEL* oapiGetVesselInterface(OBJHANDLE hVessel);
OBJHANDLE oapiGetFocusObject();
VESSEL* oapiGetFocusInterface();

// Scenario files. Lines are "KEY value"; reading gives a module's block
// line by line, starting at the key, and returns false after the last.
void oapiWriteScenario_string(FILEHANDLE scn, const char* item, const char* string);
bool oapiReadScenario_nextline(FILEHANDLE scn, char*& line);

// Custom commands and dialogs (window thread).
using CustomFunc = void (*)(void* context);
DWORD oapiRegisterCustomCmd(const char* label, const char* desc, CustomFunc func, void* context);
bool oapiUnregisterCustomCmd(int cmdId);
#if !defined(_WIN32)
// The system's dialog procedure type on Windows (with its calling convention).
using DLGPROC = INT_PTR(CALLBACK*)(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
#endif
HWND oapiOpenDialogEx(HINSTANCE hDLLInst, int resourceId, DLGPROC msgProc, DWORD flag = 0,
                      void* context = nullptr);
bool oapiCloseDialog(HWND hDlg);
INT_PTR oapiDefDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

// Module exports are looked up by these plain names.
#if defined(_WIN32)
#define DLLCLBK extern "C" __declspec(dllexport)
#else
#define DLLCLBK extern "C" __attribute__((visibility("default")))
#endif
