// Helpers shared by the simhost tests: the test module, files, log lines
// and PNG pixels.
#pragma once

#include <cairo.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace simhost::testing {

// The host's declarations take texts as char*; it only reads them.
inline char* Text(const char* text) { return const_cast<char*>(text); }

// Puts the test module into a simulator root's plugin folder.
inline void AddTestModule(const std::filesystem::path& root) {
  std::filesystem::copy_file(TEST_MODULE_PATH, root / "Modules" / "Plugin" / "TestModule.so",
                             std::filesystem::copy_options::overwrite_existing);
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::trunc);
  out << text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

// True when a line contains the text.
inline bool Logged(const std::vector<std::string>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

// The test module's own log lines without "TestModule: ", redraws left out.
inline std::vector<std::string> ModuleLines(const std::vector<std::string>& log) {
  std::vector<std::string> lines;
  for (const auto& l : log) {
    if (l.rfind("TestModule: ", 0) == 0 && l != "TestModule: redraw") lines.push_back(l.substr(12));
  }
  return lines;
}

// A PNG file read back with cairo; pixels as 0xRRGGBB.
class Picture {
 public:
  explicit Picture(const std::string& path)
      : surface_(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Picture() { cairo_surface_destroy(surface_); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  bool Ok() const { return cairo_surface_status(surface_) == CAIRO_STATUS_SUCCESS; }
  int Width() const { return cairo_image_surface_get_width(surface_); }
  int Height() const { return cairo_image_surface_get_height(surface_); }
  unsigned Rgb(int x, int y) const {
    const unsigned char* row =
        cairo_image_surface_get_data(surface_) + y * cairo_image_surface_get_stride(surface_);
    unsigned px;
    std::memcpy(&px, row + 4 * x, 4);
    return px & 0xFFFFFF;
  }

 private:
  cairo_surface_t* surface_;
};

}  // namespace simhost::testing
