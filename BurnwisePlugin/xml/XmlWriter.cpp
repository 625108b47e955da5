/*
 * Appends XML text to the caller's buffer behind a fixed offset, with used_ counting the bytes
 * written. Writers take space from Room first and advance used_ afterwards. Open leaves its start
 * tag unfinished and sets pending_, so that the next child completes it with '>' or Close turns it
 * into an empty element. open_ holds the names of unclosed elements, and its size gives the
 * indent. Finish closes nothing, so each Open needs its Close before it.
 */
#include "xml/XmlWriter.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "xml/NumberText.h"

namespace {

constexpr char kTabs[] = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
constexpr int kTabRun = static_cast<int>(sizeof kTabs - 1);

const char* Entity(char c) {
  switch (c) {
    case '<':
      return "&lt;";
    case '>':
      return "&gt;";
    case '\'':
      return "&apos;";
    case '"':
      return "&quot;";
    case '&':
      return "&amp;";
    default:
      return nullptr;
  }
}

constexpr auto kExpands = [] {
  std::array<bool, 256> table{};
  for (unsigned char c : {'<', '>', '\'', '"', '&'}) table[c] = true;
  return table;
}();

// The first of < > ' " & in [p, end), or end; eight bytes at a time,
// since nearly all of an answer's text is numbers.
const char* NextExpanded(const char* p, const char* end) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighs = 0x8080808080808080ULL;
  // A matching byte becomes 0 in x, and 0x00 - 0x01 borrows to 0xFF, which sets its high bit; ~x
  // drops bytes whose high bit was already set. A borrow can mark a byte wrongly only above a real
  // match, so the answer for the whole word is exact.
  const auto hasByte = [](std::uint64_t word, unsigned char c) {
    const std::uint64_t x = word ^ (kOnes * c);
    return ((x - kOnes) & ~x & kHighs) != 0;
  };
  for (; end - p >= 8; p += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    if (hasByte(word, '<') || hasByte(word, '>') || hasByte(word, '\'') || hasByte(word, '"') ||
        hasByte(word, '&')) {
      break;
    }
  }
  // Finds the exact position in the word that stopped the loop above, or searches the last bytes,
  // fewer than eight.
  for (; p != end; ++p) {
    if (kExpands[static_cast<unsigned char>(*p)]) return p;
  }
  return end;
}

char* Copy(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

}  // namespace

XmlWriter::XmlWriter(std::vector<char>& buffer, std::size_t offset)
    : buffer_(buffer), offset_(offset) {
  open_.reserve(16);
}

// Does not advance used_, and the pointer holds only until the next call, which may move the
// buffer. With 100 bytes and a need of 101 the buffer grows to 200.
char* XmlWriter::Room(std::size_t n) {
  const std::size_t need = offset_ + used_ + n + 1;
  if (buffer_.size() < need) buffer_.resize(std::max(need, 2 * buffer_.size()));
  return buffer_.data() + offset_ + used_;
}

void XmlWriter::Put(const char* text, std::size_t n) {
  std::memcpy(Room(n), text, n);
  used_ += n;
}

void XmlWriter::Char(char c) {
  *Room(1) = c;
  ++used_;
}

void XmlWriter::Tabs(int count) {
  for (; count > kTabRun; count -= kTabRun) Put(kTabs, kTabRun);
  if (count > 0) Put(kTabs, static_cast<std::size_t>(count));
}

void XmlWriter::Expanded(const char* text, std::size_t size, char noexpand) {
  const char* run = text;
  const char* const end = text + size;
  for (const char* p = NextExpanded(text, end); p != end; p = NextExpanded(p + 1, end)) {
    // The character stays in the current run and is copied with it later.
    if (*p == noexpand) continue;
    Put(run, static_cast<std::size_t>(p - run));
    const char* entity = Entity(*p);
    Put(entity, std::strlen(entity));
    run = p + 1;
  }
  Put(run, static_cast<std::size_t>(end - run));
}

void XmlWriter::Child() {
  if (!pending_) return;
  Put(">\n", 2);
  pending_ = false;
}

char* XmlWriter::StartTag(char* p, std::string_view name) const {
  for (std::size_t depth = open_.size(); depth > 0;) {
    const std::size_t run = std::min<std::size_t>(depth, kTabRun);
    std::memcpy(p, kTabs, run);
    p += run;
    depth -= run;
  }
  *p++ = '<';
  p = Copy(p, name);
  *p++ = '>';
  return p;
}

char* XmlWriter::EndTag(char* p, std::string_view name) {
  *p++ = '<';
  *p++ = '/';
  p = Copy(p, name);
  *p++ = '>';
  *p++ = '\n';
  return p;
}

void XmlWriter::Open(std::string_view name) {
  Child();
  Tabs(static_cast<int>(open_.size()));
  Char('<');
  Put(name.data(), name.size());
  pending_ = true;
  // Only the view is kept, so the name's characters must outlive the matching Close.
  open_.push_back(name);
}

void XmlWriter::Close() {
  if (open_.empty()) return;
  const std::string_view name = open_.back();
  open_.pop_back();
  if (pending_) {
    Put("/>\n", 3);
    pending_ = false;
    return;
  }
  Tabs(static_cast<int>(open_.size()));
  char* const start = Room(name.size() + 4);
  used_ += static_cast<std::size_t>(EndTag(start, name) - start);
}

void XmlWriter::Text(std::string_view name, std::string_view text) {
  Child();
  if (text.empty()) {
    Tabs(static_cast<int>(open_.size()));
    Char('<');
    Put(name.data(), name.size());
    Put("/>\n", 3);
    return;
  }
  char* start = Room(open_.size() + name.size() + 2);
  used_ += static_cast<std::size_t>(StartTag(start, name) - start);
  Expanded(text.data(), text.size(), '\0');
  // Expanded may have moved the buffer, so the end tag needs a fresh pointer.
  start = Room(name.size() + 4);
  used_ += static_cast<std::size_t>(EndTag(start, name) - start);
}

// One room check for the whole line: the bulk of a large answer.
void XmlWriter::Number(std::string_view name, double value) {
  Child();
  // The 6 covers "<>" and "</>\n". At depth 2, name "x" takes 2 + 2 + 30 + 6 = 40 bytes.
  char* const start = Room(open_.size() + 2 * name.size() + kNumberTextSize + 6);
  char* p = StartTag(start, name);
  p += FormatNumber(value, p, kNumberTextSize);
  // The end tag starts right behind the digits, over the number's NUL.
  used_ += static_cast<std::size_t>(EndTag(p, name) - start);
}

void XmlWriter::Integer(std::string_view name, std::int32_t value) {
  char text[kIntegerTextSize];
  const int n = FormatInteger(value, text, sizeof text);
  Text(name, std::string_view(text, static_cast<std::size_t>(n)));
}

void XmlWriter::Vector(std::string_view name, const VECTOR3& v) {
  Open(name);
  Number("x", v.x);
  Number("y", v.y);
  Number("z", v.z);
  Close();
}

std::size_t XmlWriter::Finish() {
  Char('\n');
  return used_;
}

void XmlWriter::Rewind() {
  // The buffer keeps its size and the bytes before the offset.
  used_ = 0;
  pending_ = false;
  open_.clear();
}
