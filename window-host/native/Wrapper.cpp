#include "window-host/native/Wrapper.h"

#include "window-host/native/DialogProc.h"
#include "window-host/native/Guarded.h"

namespace Burnwise::Client {
namespace {

constexpr const char* kNoDialog = "BurnwiseDlg: the host dialog could not be opened";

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
    oapiWriteLog(const_cast<char*>(kNoDialog));  // the host only reads it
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

// The application calls the hosting functions from managed code: nothing
// may be thrown back into it.
void CreateUnmanagedDialog(Wrapper* target, HWND managed) {
  if (target == nullptr) return;
  Guarded("a hosting call", [&] { target->CreateUnmanagedDialog(managed); });
}

void CloseUnmanagedDialog(Wrapper* target, HWND managed) {
  if (target == nullptr) return;
  Guarded("a hosting call", [&] { target->CloseUnmanagedDialog(managed); });
}

}  // namespace Burnwise::Client
