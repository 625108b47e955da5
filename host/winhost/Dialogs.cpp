// Host dialogs on Windows' own window manager: oapiOpenDialogEx creates the
// dialog from the module's dialog template resource with
// CreateDialogIndirectParamA and shows it before it returns, so the module's
// dialog procedure sees the show message during the call.
#include <windows.h>

#include <mutex>
#include <string>
#include <vector>

#include "host/api/HostApi.h"
#include "host/winhost/HostDialogs.h"

namespace winhost {
namespace {

// oapiOpenDialogEx flag: more than one dialog from the same resource may be open.
constexpr DWORD kAllowMultiple = 0x0001;

struct OpenDialog {
  HWND handle;
  HINSTANCE instance;
  int resourceId;
};

// Dialogs the host opened. All on the window thread; the lock only keeps a
// stray call from another thread from corrupting the list.
struct Dialogs {
  std::mutex m;
  std::vector<OpenDialog> open;

  // Drops the entries of dialogs that Windows has destroyed meanwhile (a
  // module may destroy its dialog itself).
  void Prune() {
    std::erase_if(open, [](const OpenDialog& d) { return !IsWindow(d.handle); });
  }
};

Dialogs& D() {
  static Dialogs* d = new Dialogs;  // modules may close dialogs during exit
  return *d;
}

void Log(std::string line) { oapiWriteLog(line.data()); }

}  // namespace

bool IsHostDialog(HWND hWnd) {
  auto& d = D();
  std::lock_guard<std::mutex> lock(d.m);
  d.Prune();
  for (const auto& o : d.open) {
    if (o.handle == hWnd) return true;
  }
  return false;
}

std::vector<HWND> HostDialogs() {
  auto& d = D();
  std::lock_guard<std::mutex> lock(d.m);
  d.Prune();
  std::vector<HWND> list;
  for (const auto& o : d.open) list.push_back(o.handle);
  return list;
}

}  // namespace winhost

using winhost::D;

HWND oapiOpenDialogEx(HINSTANCE hDLLInst, int resourceId, DLGPROC msgProc, DWORD flag,
                      void* context) {
  const std::string what = "oapiOpenDialogEx: resource " + std::to_string(resourceId) + ": ";
  if (msgProc == nullptr) {
    winhost::Log(what + "no dialog procedure");
    return nullptr;
  }
  {
    auto& d = D();
    std::lock_guard<std::mutex> lock(d.m);
    d.Prune();
    if ((flag & winhost::kAllowMultiple) == 0) {
      for (const auto& o : d.open) {
        if (o.instance == hDLLInst && o.resourceId == resourceId) return nullptr;
      }
    }
  }
  HRSRC found = FindResourceA(hDLLInst, MAKEINTRESOURCEA(resourceId), RT_DIALOG);
  HGLOBAL loaded = found != nullptr ? LoadResource(hDLLInst, found) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes == nullptr) {
    winhost::Log(what + "the module has no such dialog resource");
    return nullptr;
  }
  HWND hDlg = CreateDialogIndirectParamA(hDLLInst, static_cast<LPCDLGTEMPLATEA>(bytes), nullptr,
                                         msgProc, reinterpret_cast<LPARAM>(context));
  if (hDlg == nullptr) {
    winhost::Log(what + "the dialog could not be created, error " + std::to_string(GetLastError()));
    return nullptr;
  }
  {
    auto& d = D();
    std::lock_guard<std::mutex> lock(d.m);
    d.open.push_back({hDlg, hDLLInst, resourceId});
  }
  // The host shows every dialog it opens, whatever the template says.
  ShowWindow(hDlg, SW_SHOW);
  return hDlg;
}

void oapiCloseDialog(HWND hDlg) {
  if (!winhost::IsHostDialog(hDlg)) {
    winhost::Log("oapiCloseDialog: not an open dialog");
    return;
  }
  DestroyWindow(hDlg);
  auto& d = D();
  std::lock_guard<std::mutex> lock(d.m);
  d.Prune();
}

BOOL oapiDefDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // The dialog's cancel command (Escape, or the close box through the
      // dialog manager) closes it.
      if (LOWORD(wParam) == IDCANCEL) {
        oapiCloseDialog(hDlg);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

int winhost::PumpWindowMessages() {
  int count = 0;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ++count;
    bool forDialog = false;
    for (HWND d : HostDialogs()) {
      if (IsDialogMessageA(d, &msg)) {
        forDialog = true;
        break;
      }
    }
    if (!forDialog) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
  }
  return count;
}
