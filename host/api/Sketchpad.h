// Drawing surface handed to MFD modes at each redraw. The order of the
// virtual functions is part of the interface (slot 0 is the destructor).
#pragma once

#include "host/api/HostTypes.h"

namespace oapi {

class Font {
 public:
  virtual ~Font() = default;
};

class Pen {
 public:
  virtual ~Pen() = default;
};

class Brush {
 public:
  virtual ~Brush() = default;
};

struct IVECTOR2 {
  long x;
  long y;
};

class Sketchpad {
 public:
  enum TAlign_horizontal { LEFT, CENTER, RIGHT };
  enum TAlign_vertical { TOP, BASELINE, BOTTOM };
  enum BkgMode { BK_TRANSPARENT, BK_OPAQUE };

  explicit Sketchpad(SURFHANDLE s) : surf(s) {}
  virtual ~Sketchpad() = default;                                                   // 0
  virtual Font* SetFont(Font* font) const { (void)font; return nullptr; }          // 1
  virtual Pen* SetPen(Pen* pen) const { (void)pen; return nullptr; }               // 2
  virtual Brush* SetBrush(Brush* brush) const { (void)brush; return nullptr; }     // 3
  virtual void SetTextAlign(TAlign_horizontal h = LEFT, TAlign_vertical v = TOP) {  // 4
    (void)h; (void)v;
  }
  virtual DWORD SetTextColor(DWORD col) { (void)col; return 0; }                    // 5
  virtual DWORD SetBackgroundColor(DWORD col) { (void)col; return 0; }              // 6
  virtual void SetBackgroundMode(BkgMode mode) { (void)mode; }                      // 7
  virtual DWORD GetCharSize() { return 0; }                                         // 8
  virtual DWORD GetTextWidth(const char* str, int len = 0) {                        // 9
    (void)str; (void)len; return 0;
  }
  virtual void SetOrigin(int x, int y) { (void)x; (void)y; }                        // 10
  virtual bool Text(int x, int y, const char* str, int len) {                       // 11
    (void)x; (void)y; (void)str; (void)len; return false;
  }
  virtual bool TextBox(int x1, int y1, int x2, int y2, const char* str, int len) {  // 12
    (void)x1; (void)y1; (void)x2; (void)y2; (void)str; (void)len; return false;
  }
  virtual void Pixel(int x, int y, DWORD col) { (void)x; (void)y; (void)col; }      // 13
  virtual void MoveTo(int x, int y) { (void)x; (void)y; }                           // 14
  virtual void LineTo(int x, int y) { (void)x; (void)y; }                           // 15
  virtual void Line(int x0, int y0, int x1, int y1) {                               // 16
    (void)x0; (void)y0; (void)x1; (void)y1;
  }
  virtual void Rectangle(int x0, int y0, int x1, int y1) {                          // 17
    (void)x0; (void)y0; (void)x1; (void)y1;
  }
  virtual void Ellipse(int x0, int y0, int x1, int y1) {                            // 18
    (void)x0; (void)y0; (void)x1; (void)y1;
  }
  virtual void Polygon(const IVECTOR2* pt, int npt) { (void)pt; (void)npt; }        // 19
  virtual void Polyline(const IVECTOR2* pt, int npt) { (void)pt; (void)npt; }       // 20
  virtual HDC GetDC() { return nullptr; }                                           // 21

  SURFHANDLE GetSurface() const { return surf; }

 protected:
  SURFHANDLE surf;
};

}  // namespace oapi
