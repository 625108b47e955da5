// Plain types of the host's module interface: vectors, matrices, handles,
// thruster groups, MFD mode records and the constants modules use. Each is
// declared as the host's SDK declares it (layout, constness, packing), so
// that module code built against these headers builds against the SDK and,
// in the Microsoft ABI, binds to the host.
#pragma once

#include "platform/WinTypes.h"

// Functions and classes the host exports. In the Microsoft ABI a module
// imports them (their names then carry __imp_); a host built with these
// headers defines BURNWISE_HOST_IMPLEMENTATION and exports them. Elsewhere
// they are plain declarations resolved at load.
#if defined(_MSC_VER)
#if defined(BURNWISE_HOST_IMPLEMENTATION)
#define OAPIFUNC __declspec(dllexport)
#else
#define OAPIFUNC __declspec(dllimport)
#endif
#else
#define OAPIFUNC
#endif

// Module exports the host looks up by their plain names.
#if defined(_WIN32)
#define DLLCLBK extern "C" __declspec(dllexport)
#else
#define DLLCLBK extern "C" __attribute__((visibility("default")))
#endif

// The host's vector and matrix are unions of an array and named fields
// (anonymous structures, which ISO C++ lacks but every compiler of the
// host's platforms accepts).
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#endif

typedef union {
  double data[3];
  struct {
    double x, y, z;
  };
} VECTOR3;

// Row-major 3x3 matrix; m12 is row 1, column 2.
typedef union {
  double data[9];
  struct {
    double m11, m12, m13, m21, m22, m23, m31, m32, m33;
  };
} MATRIX3;

#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

// Opaque handles; a null pointer is the empty handle ("none").
typedef void* OBJHANDLE;
typedef void* FILEHANDLE;
typedef void* THRUSTER_HANDLE;
typedef void* THGROUP_HANDLE;
typedef void* DOCKHANDLE;
typedef void* ATTACHMENTHANDLE;
typedef void* SURFHANDLE;

// Thruster group numbers.
enum THGROUP_TYPE {
  THGROUP_MAIN,
  THGROUP_RETRO,
  THGROUP_HOVER,
  THGROUP_ATT_PITCHUP,
  THGROUP_ATT_PITCHDOWN,
  THGROUP_ATT_YAWLEFT,
  THGROUP_ATT_YAWRIGHT,
  THGROUP_ATT_BANKLEFT,
  THGROUP_ATT_BANKRIGHT,
  THGROUP_ATT_RIGHT,
  THGROUP_ATT_LEFT,
  THGROUP_ATT_UP,
  THGROUP_ATT_DOWN,
  THGROUP_ATT_FORWARD,
  THGROUP_ATT_BACK,
  THGROUP_USER = 0x40
};

// An MFD mode: its name, its key and the message procedure that creates
// its displays. The procedure returns an int (the display object's address
// on the 32-bit host).
typedef struct {
  char* name;
  DWORD key;
  int (*msgproc)(UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam);
} MFDMODESPEC;

typedef struct {
  char* name;
  DWORD key;
  void* context;
  int (*msgproc)(UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam);
} MFDMODESPECEX;

// One entry of an MFD's button menu. Packed: a menu array has a 9-byte
// stride on the 32-bit host.
#pragma pack(push, 1)
typedef struct {
  const char* line1;
  const char* line2;
  char selchar;
} MFDBUTTONMENU;
#pragma pack(pop)

// MFD button and panel mouse events (bit flags).
#define PANEL_MOUSE_IGNORE 0x00
#define PANEL_MOUSE_LBDOWN 0x01
#define PANEL_MOUSE_RBDOWN 0x02
#define PANEL_MOUSE_LBUP 0x04
#define PANEL_MOUSE_RBUP 0x08
#define PANEL_MOUSE_LBPRESSED 0x10
#define PANEL_MOUSE_RBPRESSED 0x20
#define PANEL_MOUSE_DOWN 0x03
#define PANEL_MOUSE_UP 0x0C
#define PANEL_MOUSE_PRESSED 0x30
#define PANEL_MOUSE_ONREPLAY 0x40

// Messages to an MFD mode's procedure.
#define OAPI_MSG_MFD_OPENED 1
#define OAPI_MSG_MFD_CLOSED 2
#define OAPI_MSG_MFD_UPDATE 3
#define OAPI_MSG_MFD_OPENEDEX 4

#if !defined(_WIN32)
// The system's dialog procedure type on Windows (with its calling convention).
typedef INT_PTR(CALLBACK* DLGPROC)(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam);
#endif

// A custom command's function.
typedef void (*CustomFunc)(void* context);
