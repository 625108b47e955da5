/*
 * Decodes the header of an extended Windows dialog template into a DialogTemplate.
 * ParseDialogTemplate pulls the fields in their stored order through one Reader, whose position
 * advances with each read. The first failed read stops the chain, and the reader's message becomes
 * the error. The result is handed over only after the last field, so a failed parse leaves out
 * untouched. Controls are counted but not parsed.
 */
#include "host/shell/windows/DialogTemplate.h"

#include "platform/WinWindow.h"

namespace simhost::windows {
namespace {

// Little-endian reader that fails instead of reading past the end.
class Reader {
 public:
  Reader(const BYTE* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}

  bool Word(WORD& v) {
    if (m_pos + 2 > m_size) return Fail("truncated");
    // Low byte first: 0x34, 0x12 gives 0x1234.
    v = static_cast<WORD>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
    m_pos += 2;
    return true;
  }
  bool Dword(DWORD& v) {
    WORD lo = 0, hi = 0;
    if (!Word(lo) || !Word(hi)) return false;
    v = static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16);
    return true;
  }
  bool Short(short& v) {
    WORD w = 0;
    if (!Word(w)) return false;
    v = static_cast<short>(w);
    return true;
  }
  bool Byte(BYTE& v) {
    if (m_pos + 1 > m_size) return Fail("truncated");
    v = m_bytes[m_pos++];
    return true;
  }
  // A zero-terminated UTF-16 string.
  bool String(std::string& s) {
    s.clear();
    for (;;) {
      WORD c = 0;
      if (!Word(c)) return Fail("unterminated string");
      if (c == 0) return true;
      // Only ASCII is kept; each other UTF-16 unit becomes one '?', so a surrogate pair gives two.
      s.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    }
  }
  // A menu or class field: 0x0000 none, 0xFFFF then an ordinal, or a string.
  bool StringOrOrdinal(std::string& s) {
    std::size_t start = m_pos;
    WORD first = 0;
    if (!Word(first)) return false;
    if (first == 0) {
      s.clear();
      return true;
    }
    if (first == 0xFFFF) {
      WORD ordinal = 0;
      if (!Word(ordinal)) return false;
      s = "#" + std::to_string(ordinal);
      return true;
    }
    // The word just read was the string's first character, so go back and read it again as text.
    m_pos = start;
    return String(s);
  }
  bool Fail(const char* what) {
    // Keeps the first message, which names the place where reading went wrong.
    if (m_error.empty()) m_error = std::string(what) + " at byte " + std::to_string(m_pos);
    return false;
  }
  const std::string& Error() const { return m_error; }

 private:
  const BYTE* m_bytes;
  std::size_t m_size;
  std::size_t m_pos = 0;
  std::string m_error;
};

}  // namespace

bool ParseDialogTemplate(const BYTE* bytes, std::size_t size, DialogTemplate& out,
                         std::string& error) {
  if (bytes == nullptr) {
    error = "no template bytes";
    return false;
  }
  Reader r(bytes, size);
  DialogTemplate t;
  WORD version = 0, signature = 0;
  bool ok = r.Word(version) && r.Word(signature);
  // Tested only when both words were read; shorter input falls through to the reader's own error.
  if (ok && (version != 1 || signature != 0xFFFF)) {
    error = "not an extended dialog template (version " + std::to_string(version) + ", signature " +
            std::to_string(signature) + ")";
    return false;
  }
  ok = ok && r.Dword(t.helpId) && r.Dword(t.exStyle) && r.Dword(t.style) &&
       r.Word(t.controlCount) && r.Short(t.x) && r.Short(t.y) && r.Short(t.cx) && r.Short(t.cy) &&
       r.StringOrOrdinal(t.menu) && r.StringOrOrdinal(t.windowClass) && r.String(t.title);
  // The font fields are present only with this style bit; reading them without it would consume
  // bytes of the first control.
  if (ok && (t.style & DS_SETFONT) != 0) {
    BYTE italic = 0;
    ok = r.Word(t.pointSize) && r.Word(t.weight) && r.Byte(italic) && r.Byte(t.charset) &&
         r.String(t.typeface);
    t.italic = italic != 0;
  }
  if (!ok) {
    error = r.Error();
    return false;
  }
  out = std::move(t);
  return true;
}

}  // namespace simhost::windows
