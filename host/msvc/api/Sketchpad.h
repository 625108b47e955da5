// oapi::Sketchpad as the host's Microsoft-ABI build lays it out, declared
// for MinGW: the host implements it and modules only call it, so slot 0
// (the host's scalar deleting destructor) is a placeholder and there is no
// virtual destructor to add MinGW's two slots.
#pragma once

#include "host/api/HostTypes.h"

namespace oapi {

// Incomplete types are enough here, because only pointers to them pass through the calls below.
class Font;
class Pen;
class Brush;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
typedef union {
  long data[2];
  struct {
    long x, y;
  };
} IVECTOR2;
#pragma GCC diagnostic pop

// A call goes through the host's table by position, not by name: on the 32-bit host Text, slot 12,
// is read at byte 48. Inserting, dropping or moving a virtual function would send the later calls
// to the wrong host function. The host's fields are not declared, so sizeof says nothing about the
// real object.
class Sketchpad {
 public:
  // Enumerators cross as plain integers, so their order must match host/api/Sketchpad.h: CENTER
  // and BASELINE are both 1.
  enum TAlign_horizontal { LEFT, CENTER, RIGHT };
  enum TAlign_vertical { TOP, BASELINE, BOTTOM };
  enum BkgMode { BK_TRANSPARENT, BK_OPAQUE };

  // Not for calling: it only keeps SetFont at slot 1, and its signature lacks the flags that a
  // scalar deleting destructor takes.
  virtual void HostDestructorSlot() = 0;                                                   // 0
  virtual Font* SetFont(Font* font) const = 0;                                             // 1
  virtual Pen* SetPen(Pen* pen) const = 0;                                                 // 2
  virtual Brush* SetBrush(Brush* brush) const = 0;                                         // 3
  // Default arguments are filled in by the calling module from this declaration.
  virtual void SetTextAlign(TAlign_horizontal tah = LEFT, TAlign_vertical tav = TOP) = 0;  // 4
  virtual DWORD SetTextColor(DWORD col) = 0;                                               // 5
  virtual DWORD SetBackgroundColor(DWORD col) = 0;                                         // 6
  virtual void SetBackgroundMode(BkgMode mode) = 0;                                        // 7
  virtual DWORD GetCharSize() = 0;                                                         // 8
  virtual DWORD GetTextWidth(const char* str, int len = 0) = 0;                            // 9
  virtual void SetOrigin(int x, int y) = 0;                                                // 10
  virtual void GetOrigin(int* x, int* y) const = 0;                                        // 11
  virtual bool Text(int x, int y, const char* str, int len) = 0;                           // 12
  virtual bool TextW(int x, int y, const LPWSTR str, int len) = 0;                         // 13
  virtual bool TextBox(int x1, int y1, int x2, int y2, const char* str, int len) = 0;      // 14
  virtual void Pixel(int x, int y, DWORD col) = 0;                                         // 15
  virtual void MoveTo(int x, int y) = 0;                                                   // 16
  virtual void LineTo(int x, int y) = 0;                                                   // 17
  virtual void Line(int x0, int y0, int x1, int y1) = 0;                                   // 18
  virtual void Rectangle(int x0, int y0, int x1, int y1) = 0;                              // 19
  virtual void Ellipse(int x0, int y0, int x1, int y1) = 0;                                // 20
  virtual void Polygon(const IVECTOR2* pt, int npt) = 0;                                   // 21
  virtual void Polyline(const IVECTOR2* pt, int npt) = 0;                                  // 22
  virtual void PolyPolygon(const IVECTOR2* pt, const int* npt, const int nline) = 0;       // 23
  virtual void PolyPolyline(const IVECTOR2* pt, const int* npt, const int nline) = 0;      // 24
  virtual HDC GetDC() = 0;                                                                 // 25

 protected:
  // Protected, so module code cannot delete the host's object through a Sketchpad pointer.
  ~Sketchpad() = default;
};

}  // namespace oapi
