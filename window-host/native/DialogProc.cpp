#include "window-host/native/DialogProc.h"

#include "border/Guarded.h"
#include "window-host/native/Wrapper.h"

HINSTANCE g_hInst = nullptr;
DWORD g_dwCmd = 0;

namespace Burnwise::Client {
namespace {

// The dialog's frame without its sizing border: the application window
// fills what remains of the dialog when it is first embedded.
constexpr DWORD kEmbedFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
static_assert(kEmbedFrameStyle == 0x80C80000);

HWND ManagedFor(HWND hDlg) { return wrapper != nullptr ? wrapper->GetManaged(hDlg) : nullptr; }

void Embed(HWND hDlg, HWND managed) {
  // Carries a title between the two windows; one of them at a time.
  static char title[kTitleBufferSize];

  SetWindowLongA(
      managed, GWL_STYLE,
      static_cast<LONG>(static_cast<DWORD>(GetWindowLongA(managed, GWL_STYLE)) | WS_CHILD));
  RECT rect{};
  GetWindowRect(managed, &rect);
  AdjustWindowRect(&rect, kEmbedFrameStyle, FALSE);
  SetParent(managed, hDlg);
  SetWindowPos(hDlg, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
               0);
  GetWindowTextA(managed, title, kTitleLimit);
  SetWindowTextA(hDlg, title);
  ShowWindow(managed, SW_SHOW);
  RECT client{};
  GetClientRect(hDlg, &client);
  SendMessageA(managed, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&client));
}

INT_PTR HandleMessage(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ACTIVATE:
    case WM_CLOSE:
      SendMessageA(ManagedFor(hDlg), msg, wParam, lParam);
      break;
    case WM_SHOWWINDOW:
      // Nothing to embed leaves the dialog as it is (no move to an empty rectangle).
      if (wParam == 1 && ManagedFor(hDlg) != nullptr) Embed(hDlg, ManagedFor(hDlg));
      break;
    case WM_SIZING: {
      // The application sizes itself to the dialog's client area, not to
      // the rectangle being dragged.
      RECT client{};
      GetClientRect(hDlg, &client);
      SendMessageA(ManagedFor(hDlg), WM_SIZING, wParam, reinterpret_cast<LPARAM>(&client));
      break;
    }
    default:
      break;
  }
  return oapiDefDialogProc(hDlg, msg, wParam, lParam);
}

}  // namespace

// A message that fails is answered as not processed.
INT_PTR CALLBACK MsgProc(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  INT_PTR result = FALSE;
  Guarded(kDialogBorder, "a dialog message",
          [&] { result = HandleMessage(hDlg, msg, wParam, lParam); });
  return result;
}

}  // namespace Burnwise::Client
