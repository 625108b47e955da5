// Host dialogs: oapiOpenDialogEx builds a dialog from the module's template
// resource, as Windows does, and shows it before returning; the dialog's
// window procedure runs the module's dialog procedure.
#include <dlfcn.h>

#include <cmath>
#include <string>

#include "host/shell/api/ModuleRegistry.h"
#include "host/shell/api/ThrowPoint.h"
#include "host/shell/windows/DialogTemplate.h"
#include "host/shell/windows/WindowHost.h"
#include "host/shell/windows/WindowTable.h"

namespace simhost::windows {
namespace {

// oapiOpenDialogEx flag: more than one dialog from the same resource may be open.
constexpr DWORD kAllowMultiple = 0x0001;

void Log(std::string line) { oapiWriteLog(line.data()); }

int Round(double v) { return static_cast<int>(std::lround(v)); }

bool IsOpen(HINSTANCE instance, int resourceId) {
  for (const Window& w : WindowTable::Get().All()) {
    if (w.dlgProc != nullptr && w.instance == instance && w.resourceId == resourceId) return true;
  }
  return false;
}

// A module's resource: from the module the loader loaded, or else from
// whatever library (or program) in the process has that instance as its
// base, such as a test that links module code.
const ResourceData* FindResource(HINSTANCE instance, int resourceId) {
  const std::string symbol = "Resource_" + std::to_string(resourceId);
  if (void* found = simhost::ModuleSymbol(instance, symbol.c_str())) {
    return static_cast<const ResourceData*>(found);
  }
  Dl_info info{};
  if (instance == nullptr || dladdr(instance, &info) == 0 || info.dli_fbase != instance) {
    return nullptr;
  }
  void* library = dlopen(info.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
  void* found = dlsym(library != nullptr ? library : RTLD_DEFAULT, symbol.c_str());
  if (library != nullptr) dlclose(library);
  Dl_info owner{};
  if (found == nullptr || dladdr(found, &owner) == 0 || owner.dli_fbase != instance) return nullptr;
  return static_cast<const ResourceData*>(found);
}

}  // namespace

DialogBaseUnits BaseUnitsFor(int pointSize) {
  if (pointSize <= 0) return DialogBaseUnits{};
  int cy = Round(pointSize * 96.0 / 72.0);
  return DialogBaseUnits{(cy + 1) / 2, cy};
}

// The dialog class's procedure: the module's dialog procedure first; what
// it leaves unprocessed gets the default window processing, except WM_CLOSE,
// which never closes a host dialog by itself (its owner closes it).
LRESULT DialogWindowProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto w = WindowTable::Get().Find(hWnd);
  if (w && w->dlgProc != nullptr) {
    INT_PTR handled = w->dlgProc(hWnd, msg, wParam, lParam);
    if (handled != 0 || msg == WM_CLOSE) return handled;
  }
  return msg == WM_CLOSE ? 0 : DefWindowProcA(hWnd, msg, wParam, lParam);
}

}  // namespace simhost::windows

using namespace simhost::windows;

HWND oapiOpenDialogEx(HINSTANCE hDLLInst, int resourceId, DLGPROC msgProc, DWORD flag,
                      void* context) {
  simhost::InjectedThrowPoint("oapiOpenDialogEx");
  const std::string what = "oapiOpenDialogEx: resource " + std::to_string(resourceId) + ": ";
  if (msgProc == nullptr) {
    Log(what + "no dialog procedure");
    return nullptr;
  }
  if ((flag & kAllowMultiple) == 0 && IsOpen(hDLLInst, resourceId)) return nullptr;
  const ResourceData* resource = FindResource(hDLLInst, resourceId);
  if (resource == nullptr) {
    Log(what + "the module has no such resource");
    return nullptr;
  }
  DialogTemplate t;
  std::string error;
  if (!ParseDialogTemplate(resource->bytes, resource->size, t, error)) {
    Log(what + "bad dialog template: " + error);
    return nullptr;
  }
  if (!t.windowClass.empty()) {
    Log(what + "dialog class " + t.windowClass + " is not supported; using the standard one");
  }

  // The template gives the client area in dialog units.
  DialogBaseUnits units = BaseUnitsFor((t.style & DS_SETFONT) != 0 ? t.pointSize : 0);
  RECT r{0, 0, Round(t.cx * units.cx / 4.0), Round(t.cy * units.cy / 8.0)};
  AdjustWindowRectEx(&r, t.style, t.menu.empty() ? FALSE : TRUE, t.exStyle);
  int width = r.right - r.left, height = r.bottom - r.top;
  int x = Round(t.x * units.cx / 4.0), y = Round(t.y * units.cy / 8.0);
  if ((t.style & DS_CENTER) != 0) {
    x = (kScreen.right - kScreen.left - width) / 2;
    y = (kScreen.bottom - kScreen.top - height) / 2;
  }

  HWND hDlg = CreateWindowExA(t.exStyle, kDialogClass, t.title.c_str(), t.style & ~WS_VISIBLE, x, y,
                              width, height, nullptr, nullptr, hDLLInst, nullptr);
  if (hDlg == nullptr) {
    Log(what + "the dialog window could not be created");
    return nullptr;
  }
  WindowTable::Get().Update(hDlg, [&](Window& w) {
    w.dlgProc = msgProc;
    w.context = context;
    w.resourceId = resourceId;
  });
  SendMessageA(hDlg, WM_INITDIALOG, 0, reinterpret_cast<LPARAM>(context));
  // The host shows every dialog it opens, whatever the template says.
  ShowWindow(hDlg, SW_SHOW);
  return hDlg;
}

void oapiCloseDialog(HWND hDlg) {
  simhost::InjectedThrowPoint("oapiCloseDialog");
  auto w = WindowTable::Get().Find(hDlg);
  if (!w || w->dlgProc == nullptr) {
    Log("oapiCloseDialog: not an open dialog");
    return;
  }
  DestroyWindow(hDlg);
}

BOOL oapiDefDialogProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM /*lParam*/) {
  simhost::InjectedThrowPoint("oapiDefDialogProc");
  switch (msg) {
    case WM_INITDIALOG:
      return TRUE;
    case WM_COMMAND:
      // The dialog's cancel command (Escape) closes it.
      if ((wParam & 0xFFFF) == IDCANCEL) {
        oapiCloseDialog(hDlg);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}
