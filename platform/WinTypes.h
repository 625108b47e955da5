// Windows scalar and handle types that module code uses. On Windows these
// come from the system headers; everywhere else we define them here so that
// module sources compile unchanged on both.
#pragma once

#include <cstdint>

#if defined(_WIN32)
// Windows Sockets 2 first: windows.h would otherwise bring in the older
// sockets header, which clashes with it.
#include <windows.h>
#include <winsock2.h>
#else

// Calling conventions: the Windows API's (stdcall on 32-bit Windows) and
// that of callbacks the system calls; nothing to say elsewhere.
#define WINAPI
#define CALLBACK

using DWORD = std::uint32_t;
using UINT = unsigned int;
using BOOL = int;
using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using INT_PTR = std::intptr_t;
using WCHAR = wchar_t;
using LPWSTR = WCHAR*;

struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HWND__;
using HWND = HWND__*;
struct HDC__;
using HDC = HDC__*;

struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#endif
