// MFD pictures drawn with cairo into an image surface.
#include <cairo.h>

#include "host/shell/api/Log.h"
#include "host/shell/pictures/CairoSketchpad.h"
#include "host/shell/pictures/MfdPicture.h"

namespace simhost {
namespace {

// Owns its surface from construction to destruction, and the surface keeps the last picture
// between redraws, so WritePng can be called at any later time. Copying is deleted because two
// owners would each destroy the same surface.
class CairoMfdPicture : public MfdPicture {
 public:
  CairoMfdPicture(int width, int height)
      : width_(width),
        height_(height),
        surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)) {}
  ~CairoMfdPicture() override { cairo_surface_destroy(surface_); }
  CairoMfdPicture(const CairoMfdPicture&) = delete;
  CairoMfdPicture& operator=(const CairoMfdPicture&) = delete;

  // The old picture is still on the surface, so it is first painted black, through a short-lived
  // context whose settings do not reach the pad. The calls are returned as a copy because the pad
  // that holds them dies here.
  std::vector<SketchCall> Redraw(const std::function<void(oapi::Sketchpad&)>& draw) override {
    cairo_t* cr = cairo_create(surface_);
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    CairoSketchpad pad(surface_, width_, height_);
    draw(pad);
    // Finishes pending drawing before the surface is used outside the pad.
    cairo_surface_flush(surface_);
    return pad.Calls();
  }

  bool WritePng(const std::string& path) override {
    if (cairo_surface_write_to_png(surface_, path.c_str()) != CAIRO_STATUS_SUCCESS) {
      WriteLogLine("simhost: cannot write " + path);
      return false;
    }
    return true;
  }

 private:
  int width_, height_;
  cairo_surface_t* surface_;
};

}  // namespace

std::unique_ptr<MfdPicture> MakeMfdPicture(int width, int height) {
  return std::make_unique<CairoMfdPicture>(width, height);
}

oapi::Font* MfdFont(DWORD displayHeight, DWORD index) {
  return DefaultMfdFont(displayHeight, index);
}

oapi::Pen* MfdPen(DWORD colourIndex, DWORD intensity, DWORD style) {
  return DefaultMfdPen(colourIndex, intensity, style);
}

}  // namespace simhost
