// The host dialog of module BurnwiseDlg is a real resource of the DLL,
// compiled from its .rc file: read back from the image as the host's
// dialog functions read it.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kHostDialog = 172;

// A little-endian reader over the template, 16-bit strings included.
class TemplateReader {
 public:
  TemplateReader(const BYTE* bytes, DWORD size) : p_(bytes), end_(bytes + size) {}
  WORD Word() {
    if (p_ + 2 > end_) return overrun_ = true, 0;
    WORD v;
    std::memcpy(&v, p_, 2);
    p_ += 2;
    return v;
  }
  DWORD Dword() {
    const DWORD low = Word();
    return low | (DWORD(Word()) << 16);
  }
  BYTE Byte() {
    if (p_ + 1 > end_) return overrun_ = true, 0;
    return *p_++;
  }
  std::string Text() {
    std::string s;
    for (WORD c = Word(); c != 0 && !overrun_; c = Word()) s += char(c);
    return s;
  }
  bool Overrun() const { return overrun_; }

 private:
  const BYTE* p_;
  const BYTE* end_;
  bool overrun_ = false;
};

TEST(DialogResource, IsTheExtendedTemplateOfTheEmptyHostDialog) {
  const char* root = std::getenv("BURNWISE_SIM_ROOT");
  ASSERT_NE(root, nullptr);
  const std::string dll = std::string(root) + "/Modules/Plugin/BurnwiseDlg.dll";
  // As data: the module's start-up code is not run, no host is needed.
  HMODULE image = ::LoadLibraryExA(dll.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(image, nullptr) << dll;
  HRSRC found = ::FindResourceA(image, MAKEINTRESOURCEA(kHostDialog), MAKEINTRESOURCEA(5));
  ASSERT_NE(found, nullptr) << "no dialog resource 172";
  const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(image, found)));
  ASSERT_NE(bytes, nullptr);
  TemplateReader t(bytes, ::SizeofResource(image, found));

  EXPECT_EQ(t.Word(), 1);             // version
  EXPECT_EQ(t.Word(), 0xFFFF);        // signature of the extended template
  EXPECT_EQ(t.Dword(), 0u);           // help identifier
  EXPECT_EQ(t.Dword(), 0x00000080u);  // WS_EX_TOOLWINDOW
  EXPECT_EQ(t.Dword(),
            0x80CC0844u);    // popup, caption, system menu, sizing frame, centred, font, 3-D
  EXPECT_EQ(t.Word(), 0);    // no controls
  EXPECT_EQ(t.Word(), 0);    // x
  EXPECT_EQ(t.Word(), 0);    // y
  EXPECT_EQ(t.Word(), 186);  // width, dialog units
  EXPECT_EQ(t.Word(), 90);   // height
  EXPECT_EQ(t.Word(), 0);    // no menu
  EXPECT_EQ(t.Word(), 0);    // the standard dialog class
  EXPECT_EQ(t.Text(), "Dialog");
  EXPECT_EQ(t.Word(), 10);   // points
  EXPECT_EQ(t.Word(), 400);  // weight
  EXPECT_EQ(t.Byte(), 0);    // not italic
  EXPECT_EQ(t.Byte(), 1);    // character set
  EXPECT_EQ(t.Text(), "Courier New");
  EXPECT_FALSE(t.Overrun());
  ::FreeLibrary(image);
}

}  // namespace
