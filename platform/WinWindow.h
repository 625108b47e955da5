// Windows window functions, messages and constants that the window-host
// module uses. On Windows they come from the system header; elsewhere
// libsimhost implements them as a small window stand-in (host/shell/windows).
// They have C linkage so that managed programs can reach them by name.
#pragma once

#include "platform/WinTypes.h"

#if !defined(_WIN32)

using LPCSTR = const char*;
using LPSTR = char*;
using ATOM = WORD;
struct HMENU__;
using HMENU = HMENU__*;
using WNDPROC = LRESULT(CALLBACK*)(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

struct WNDCLASSA {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  void* hIcon;
  void* hCursor;
  void* hbrBackground;
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_CAPTION = 0x00C00000;  // WS_BORDER | WS_DLGFRAME
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;

// Dialog template styles.
constexpr DWORD DS_SETFONT = 0x00000040;
constexpr DWORD DS_3DLOOK = 0x00000004;
constexpr DWORD DS_CENTER = 0x00000800;

// Messages.
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SIZING = 0x0214;

// WM_ACTIVATE states (low word of wparam).
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

// WM_SIZING edges.
constexpr WPARAM WMSZ_LEFT = 1;
constexpr WPARAM WMSZ_RIGHT = 2;
constexpr WPARAM WMSZ_TOP = 3;
constexpr WPARAM WMSZ_BOTTOM = 6;
constexpr WPARAM WMSZ_BOTTOMRIGHT = 8;

// Dialog command identifiers.
constexpr WPARAM IDOK = 1;
constexpr WPARAM IDCANCEL = 2;

// GetWindowLongA / SetWindowLongA indexes.
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

extern "C" {
ATOM WINAPI RegisterClassA(const WNDCLASSA* wc);
HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, void* param);
BOOL WINAPI DestroyWindow(HWND hWnd);
BOOL WINAPI IsWindow(HWND hWnd);
BOOL WINAPI IsWindowVisible(HWND hWnd);
HWND WINAPI GetParent(HWND hWnd);
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
HWND WINAPI SetParent(HWND child, HWND newParent);
BOOL WINAPI SetWindowPos(HWND hWnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL WINAPI GetWindowRect(HWND hWnd, RECT* rect);
BOOL WINAPI GetClientRect(HWND hWnd, RECT* rect);
BOOL WINAPI AdjustWindowRect(RECT* rect, DWORD style, BOOL menu);
BOOL WINAPI AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
LONG WINAPI GetWindowLongA(HWND hWnd, int index);
LONG WINAPI SetWindowLongA(HWND hWnd, int index, LONG value);
int WINAPI GetWindowTextA(HWND hWnd, LPSTR text, int maxCount);
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR text);
BOOL WINAPI ShowWindow(HWND hWnd, int cmdShow);
LRESULT WINAPI SendMessageA(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The full path of the module's file; the number of characters copied
// (at most size - 1, always terminated), 0 for an unknown module.
DWORD WINAPI GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
}

// Resources. Where the resource compiler is not at hand, a module carries
// each resource as an exported data symbol named "Resource_<id>" of this
// type; the host finds it by module instance and id.
struct ResourceData {
  const BYTE* bytes;
  DWORD size;
};

#endif
