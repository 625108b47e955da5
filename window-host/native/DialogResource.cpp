// Resource 172: the empty host dialog, as the resource compiler lays out an
// extended dialog template (DLGTEMPLATEEX, little-endian, UTF-16 strings).
#include <array>
#include <cstddef>
#include <string_view>

#include "host/api/HostApi.h"
#include "platform/WinWindow.h"
#include "window-host/native/DialogProc.h"

namespace {

constexpr DWORD kStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_CENTER | DS_SETFONT | DS_3DLOOK;
static_assert(kStyle == 0x80CC0844);

constexpr std::string_view kTitle = "Dialog";
constexpr std::string_view kFace = "Courier New";

// Header, menu and class fields, title, font fields, face; no controls.
constexpr std::size_t kSize = 26 + 2 + 2 + 2 * (kTitle.size() + 1) + 6 + 2 * (kFace.size() + 1);

class Writer {
 public:
  constexpr void Word(unsigned v) {
    Byte(v & 0xFF);
    Byte((v >> 8) & 0xFF);
  }
  constexpr void Dword(DWORD v) {
    Word(v & 0xFFFF);
    Word(v >> 16);
  }
  constexpr void Byte(unsigned v) { bytes[pos++] = static_cast<BYTE>(v); }
  constexpr void Text(std::string_view s) {
    for (char c : s) Word(static_cast<unsigned char>(c));
    Word(0);
  }
  std::array<BYTE, kSize> bytes{};
  std::size_t pos = 0;
};

constexpr std::array<BYTE, kSize> Build() {
  Writer w;
  w.Word(1);                  // dlgVer
  w.Word(0xFFFF);             // signature
  w.Dword(0);                 // helpID
  w.Dword(WS_EX_TOOLWINDOW);  // exStyle
  w.Dword(kStyle);            // style
  w.Word(0);                  // cDlgItems
  w.Word(0);                  // x
  w.Word(0);                  // y
  w.Word(186);                // cx, dialog units
  w.Word(90);                 // cy, dialog units
  w.Word(0);                  // menu: none
  w.Word(0);                  // windowClass: the standard dialog class
  w.Text(kTitle);
  w.Word(10);   // pointsize
  w.Word(400);  // weight
  w.Byte(0);    // italic
  w.Byte(1);    // charset
  w.Text(kFace);
  return w.pos == kSize ? w.bytes : std::array<BYTE, kSize>{};
}

constexpr std::array<BYTE, kSize> kTemplate = Build();
static_assert(kTemplate[0] == 1, "template layout does not fill its size");

}  // namespace

// Found by the host under this name (see platform/WinWindow.h).
extern "C" __attribute__((visibility("default"))) const ResourceData Resource_172;
const ResourceData Resource_172 = {kTemplate.data(), static_cast<DWORD>(kTemplate.size())};
static_assert(Burnwise::Client::kHostDialogResource == 172);
