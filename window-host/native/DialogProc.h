// The host dialog around an application window: its resource, its dialog
// procedure and the module globals they use.
#pragma once

#include "host/api/HostApi.h"
#include "platform/WinWindow.h"

// The module instance received by InitModule; opens the dialog resource.
extern HINSTANCE g_hInst;
// What oapiRegisterCustomCmd returned for the module's command.
extern DWORD g_dwCmd;

namespace Burnwise::Client {

// The empty dialog that hosts one application window.
constexpr int kHostDialogResource = 172;
// oapiOpenDialogEx flag: several of these dialogs may be open at once.
constexpr DWORD kDialogAllowMultiple = 1;

// Room for a window title; GetWindowTextA is given one less than this.
constexpr int kTitleBufferSize = 1025;
constexpr int kTitleLimit = 1024;

// Embeds the application window when the dialog is first shown and forwards
// activation, close and sizing to it.
INT_PTR CALLBACK MsgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace Burnwise::Client
