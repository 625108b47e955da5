// winhost's dialogs and window messages. The host API's dialog functions
// (oapiOpenDialogEx, oapiCloseDialog, oapiDefDialogProc) are Windows' own
// dialogs here; these are what the rest of winhost and the tests see of them.
#pragma once

#include <windows.h>

#include <vector>

namespace winhost {

// Whether hWnd is a dialog that oapiOpenDialogEx opened and that still exists.
bool IsHostDialog(HWND hWnd);
// The host dialogs that are open, oldest first.
std::vector<HWND> HostDialogs();

// Delivers the window messages posted to this thread (dialog messages
// through the dialog manager), as the host's window loop does between
// frames; returns how many there were.
int PumpWindowMessages();

}  // namespace winhost
