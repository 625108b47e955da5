#include "window-host/native/Wrapper.h"

#include <exception>

#include "window-host/native/DialogProc.h"

namespace Burnwise::Client {
namespace {

constexpr const char* kHostingFailed = "BurnwiseDlg: a hosting call failed: ";
constexpr const char* kNoDialog = "BurnwiseDlg: the host dialog could not be opened";

// The application calls the hosting functions from managed code: nothing
// may be thrown back into it.
template <class Fn>
void Guarded(Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    oapiWriteLog((std::string(kHostingFailed) + e.what()).c_str());
  } catch (...) {
    oapiWriteLog((std::string(kHostingFailed) + "unknown failure").c_str());
  }
}

}  // namespace

Wrapper::Wrapper(GcRoot launcherRoot) : launcher(std::move(launcherRoot)) {
  void* self = this;
  void* args[] = {&self};
  if (!launcher.Empty()) launcher.Invoke("SetWrapper", args, 1);
}

Wrapper::~Wrapper() {
  if (wrapper == this) wrapper = nullptr;  // late dialog messages find no bridge
  managedByDialog.clear();
  dialogByManaged.clear();
  launcher.Release();
}

void Wrapper::Open() {
  if (!launcher.Empty()) launcher.Invoke("Open", nullptr, 0);
}

void Wrapper::Init() {
  if (!launcher.Empty()) launcher.Invoke("Init", nullptr, 0);
}

void Wrapper::CreateUnmanagedDialog(HWND managed) {
  pendingManaged = managed;
  struct ClearPending {
    HWND& pending;
    ~ClearPending() { pending = nullptr; }
  } clearPending{pendingManaged};
  // The dialog procedure gets the show message during this call and embeds
  // the pending window; the maps learn the pair only afterwards.
  HWND dialog =
      oapiOpenDialogEx(g_hInst, kHostDialogResource, &MsgProc, kDialogAllowMultiple, nullptr);
  // No dialog, no pair: an empty key would make a later close close nothing.
  if (dialog == nullptr) {
    oapiWriteLog(kNoDialog);
    return;
  }
  managedByDialog[dialog] = managed;
  dialogByManaged[managed] = dialog;
}

void Wrapper::CloseUnmanagedDialog(HWND managed) {
  auto it = dialogByManaged.find(managed);
  if (it == dialogByManaged.end()) return;
  HWND dialog = it->second;
  oapiCloseDialog(dialog);
  managedByDialog.erase(dialog);
  dialogByManaged.erase(managed);
}

HWND Wrapper::GetManaged(HWND dialog) const {
  if (pendingManaged != nullptr) return pendingManaged;
  auto it = managedByDialog.find(dialog);
  return it == managedByDialog.end() ? nullptr : it->second;
}

void CreateUnmanagedDialog(Wrapper* target, HWND managed) {
  if (target == nullptr) return;
  Guarded([&] { target->CreateUnmanagedDialog(managed); });
}

void CloseUnmanagedDialog(Wrapper* target, HWND managed) {
  if (target == nullptr) return;
  Guarded([&] { target->CloseUnmanagedDialog(managed); });
}

}  // namespace Burnwise::Client
