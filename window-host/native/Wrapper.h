// The bridge between the host and the planning application: it owns the
// managed launcher and knows which host dialog hosts which application
// window. Everything here runs on the host's window thread.
#pragma once

#include <map>

#include "platform/WinWindow.h"
#include "window-host/native/ManagedRuntime.h"

namespace Burnwise::Client {

class Wrapper {
 public:
  // Takes the launcher and hands it this wrapper's address, so the
  // application knows it before it is asked anything else.
  explicit Wrapper(GcRoot launcherRoot);
  ~Wrapper();
  Wrapper(const Wrapper&) = delete;
  Wrapper& operator=(const Wrapper&) = delete;

  void Open();  // the application's "Open"
  void Init();  // the application's "Init"

  // Opens a host dialog around the application window managed.
  void CreateUnmanagedDialog(HWND managed);
  // Closes the dialog that hosts managed and forgets the pair.
  void CloseUnmanagedDialog(HWND managed);
  // The application window hosted by dialog; while a dialog is being opened,
  // the window being hosted, whatever the dialog.
  HWND GetManaged(HWND dialog) const;

  const std::map<HWND, HWND>& DialogByManaged() const { return dialogByManaged; }
  const std::map<HWND, HWND>& ManagedByDialog() const { return managedByDialog; }
  HWND PendingManaged() const { return pendingManaged; }

 private:
  GcRoot launcher;
  std::map<HWND, HWND> dialogByManaged;  // application window -> its host dialog
  std::map<HWND, HWND> managedByDialog;  // host dialog -> the application window in it
  HWND pendingManaged = nullptr;
};

// The two hosting functions handed to the application as native addresses
// (plain C calls: the caller removes the arguments).
void CreateUnmanagedDialog(Wrapper* wrapper, HWND managed);
void CloseUnmanagedDialog(Wrapper* wrapper, HWND managed);

// The one bridge of the process: empty until the first call into it.
extern Wrapper* wrapper;
// Creates the bridge on first use and returns it.
Wrapper& Bridge();

}  // namespace Burnwise::Client
