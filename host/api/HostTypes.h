// Plain types of the host's module interface: vectors, matrices, handles and
// thruster group numbers. Layouts follow the host's, so that module code
// could be built against the real host unchanged apart from the include.
#pragma once

#include "platform/WinTypes.h"

struct VECTOR3 {
  double x;
  double y;
  double z;
};

// Row-major 3x3 matrix; m12 is row 1, column 2.
struct MATRIX3 {
  double m11, m12, m13;
  double m21, m22, m23;
  double m31, m32, m33;
};

// Opaque handles; nullptr is the empty handle ("none").
using OBJHANDLE = void*;
using THRUSTER_HANDLE = void*;
using DOCKHANDLE = void*;
using ATTACHMENTHANDLE = void*;
using PROPELLANT_HANDLE = void*;
using FILEHANDLE = void*;
using SURFHANDLE = void*;

// Thruster group numbers.
enum THGROUP_TYPE {
  THGROUP_MAIN = 0,
  THGROUP_RETRO = 1,
  THGROUP_HOVER = 2,
  THGROUP_ATT_PITCHUP = 3,
  THGROUP_ATT_PITCHDOWN = 4,
  THGROUP_ATT_YAWLEFT = 5,
  THGROUP_ATT_YAWRIGHT = 6,
  THGROUP_ATT_BANKLEFT = 7,
  THGROUP_ATT_BANKRIGHT = 8,
  THGROUP_ATT_RIGHT = 9,
  THGROUP_ATT_LEFT = 10,
  THGROUP_ATT_UP = 11,
  THGROUP_ATT_DOWN = 12,
  THGROUP_ATT_FORWARD = 13,
  THGROUP_ATT_BACK = 14,
  THGROUP_USER = 0x40
};

// Result type of MFD mode message procedures: wide enough for a pointer.
using OAPI_MSGTYPE = std::intptr_t;

// MFD messages.
constexpr UINT OAPI_MSG_MFD_OPENED = 1;

// MFD button events (bit flags).
constexpr int PANEL_MOUSE_LBDOWN = 0x01;
constexpr int PANEL_MOUSE_LBUP = 0x08;
constexpr int PANEL_MOUSE_LBPRESSED = 0x20;

struct MFDMODESPEC {
  const char* name;
  int key;
  OAPI_MSGTYPE (*msgproc)(UINT msg, UINT mfd, WPARAM wparam, LPARAM lparam);
};

struct MFDBUTTONMENU {
  const char* line1;
  const char* line2;
  char selchar;
};
