/*
 * Writes a display's picture as a PNG surrounded by a bezel with labelled buttons. The display's
 * own PNG goes to the target path first, is loaded from there, painted into a larger surface and
 * written over the same path. Helpers draw each button and its label, and the context's font must
 * be set before they are called. Built without cairo's header, the function only writes the plain
 * display.
 */
#include "host/shell/pictures/MfdFrame.h"

#include "host/shell/api/Log.h"
#include "host/shell/api/MfdDisplays.h"

#if __has_include(<cairo.h>)
#include <cairo.h>

#include <cmath>
#include <vector>

namespace simhost {
namespace {

constexpr int kButtonsPerSide = 6;
constexpr double kButtonWidth = 34, kButtonHeight = 26;
constexpr char kFrameFont[] = "DejaVu Sans";
constexpr double kLabelSize = 13;

// Red is in the high byte here, the reverse of the sketchpad's colours: 0x5A5F66 has red 0x5A and
// blue 0x66.
void Rgb(cairo_t* cr, unsigned rgb) {
  cairo_set_source_rgb(cr, (rgb >> 16 & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

// The arcs run clockwise from the top right corner, and cairo joins them with the straight edges.
// The new sub-path prevents a line from an earlier current point. The radius must not exceed half
// the shorter side; buttons use 5 with a height of 26.
void RoundedBox(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

// A push button with its centre at (cx, cy); the label goes on the side
// `labelSide` (-1 left, +1 right, 0 below).
void DrawButton(cairo_t* cr, double cx, double cy, const std::string& label, int labelSide) {
  RoundedBox(cr, cx - kButtonWidth / 2, cy - kButtonHeight / 2, kButtonWidth, kButtonHeight, 5);
  Rgb(cr, 0x5A5F66);
  cairo_fill_preserve(cr);
  Rgb(cr, 0x1C1E21);
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  if (label.empty()) return;
  cairo_text_extents_t te;
  cairo_text_extents(cr, label.c_str(), &te);
  double x = cx - te.x_advance / 2, y = cy + kButtonHeight / 2 + 15;
  if (labelSide != 0) {
    const double gap = kButtonWidth / 2 + 5;
    x = labelSide > 0 ? cx + gap : cx - gap - te.x_advance;
    // y_bearing is the distance from the baseline to the text's top, negative upwards. With a
    // bearing of -10 and a height of 10, the baseline lands 5 below the centre and the text spans
    // 5 either way.
    y = cy - te.y_bearing - te.height / 2;  // the text's middle on the button's
  }
  Rgb(cr, 0xF2F2E6);
  cairo_move_to(cr, x, y);
  cairo_show_text(cr, label.c_str());
}

}  // namespace

// The display is written as it is, read back and framed.
bool WriteFramedMfdPng(MfdId id, const std::string& path) {
  if (!WriteMfdPng(id, path)) return false;
  cairo_surface_t* display = cairo_image_surface_create_from_png(path.c_str());
  // A failed load still returns a surface object that carries the error, hence the status test and
  // the destroy. The unframed picture stays at the path in this case.
  if (cairo_surface_status(display) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(display);
    WriteLogLine("simhost: cannot read back " + path);
    return false;
  }
  const int dw = cairo_image_surface_get_width(display);
  const int dh = cairo_image_surface_get_height(display);
  const int w = dw + 2 * kMfdFrameSide, h = dh + kMfdFrameTop + kMfdFrameBottom;
  cairo_surface_t* picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(picture);
  // The bezel, and a dark rim around the glass.
  Rgb(cr, 0x34383D);
  cairo_paint(cr);
  Rgb(cr, 0x101112);
  cairo_rectangle(cr, kMfdFrameSide - 4, kMfdFrameTop - 4, dw + 8, dh + 8);
  cairo_fill(cr);
  cairo_set_source_surface(cr, display, kMfdFrameSide, kMfdFrameTop);
  cairo_paint(cr);
  // The context still holds its own reference to the display as its source, so letting go of this
  // one is fine.
  cairo_surface_destroy(display);

  cairo_select_font_face(cr, kFrameFont, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, kLabelSize);
  const auto labels = MfdButtonLabels(id);
  for (int i = 0; i < 2 * kButtonsPerSide; ++i) {
    const bool left = i < kButtonsPerSide;
    const int row = i % kButtonsPerSide;
    // Rows are centred in six equal bands of the display's height: for 300 pixels they lie at 25,
    // 75 and so on up to 275.
    const double cy = kMfdFrameTop + dh * (row + 0.5) / kButtonsPerSide;
    const double cx = left ? 4 + kButtonWidth / 2 : w - 4 - kButtonWidth / 2;
    // Labels 0 to 5 go down the left side and 6 to 11 down the right. When the list is shorter,
    // the remaining buttons are drawn without text.
    const std::string label = size_t(i) < labels.size() ? labels[size_t(i)] : "";
    DrawButton(cr, cx, cy, label, left ? 1 : -1);
  }
  // The host's buttons under the display: power, mode selection, menu.
  const double by = kMfdFrameTop + dh + 6 + kButtonHeight / 2;
  const char* const kHostButtons[] = {"PWR", "SEL", "MNU"};
  for (int k = 0; k < 3; ++k) {
    // The three buttons sit at quarters of the display's width: 100, 200 and 300 for a 400-pixel
    // display.
    DrawButton(cr, kMfdFrameSide + dw * (k + 1) / 4.0, by, kHostButtons[k], 0);
  }
  cairo_destroy(cr);
  const bool ok = cairo_surface_write_to_png(picture, path.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(picture);
  if (!ok) WriteLogLine("simhost: cannot write " + path);
  return ok;
}

}  // namespace simhost

#else  // a build without cairo draws no frame

namespace simhost {
bool WriteFramedMfdPng(MfdId id, const std::string& path) { return WriteMfdPng(id, path); }
}  // namespace simhost

#endif
