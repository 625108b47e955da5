#include "link/XmlDocument.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <rapidxml/rapidxml_print.hpp>
#include <string>

namespace {

constexpr std::size_t kNumberTextSize = 30;
constexpr std::size_t kIntegerTextSize = 12;

bool StartsWith(const char* p, const char* prefix) {
  return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// Past the first occurrence of end at or after p, or nullptr.
const char* Past(const char* p, const char* end) {
  const char* hit = std::strstr(p, end);
  return hit != nullptr ? hit + std::strlen(end) : nullptr;
}

// Past the '>' that ends the tag at p, skipping quoted attribute values
// and, for a DOCTYPE, bracketed internal subsets.
const char* PastTag(const char* p, bool& selfClosing) {
  char quote = 0;
  int brackets = 0;
  for (const char* q = p + 1; *q != '\0'; ++q) {
    if (quote != 0) {
      if (*q == quote) quote = 0;
    } else if (*q == '"' || *q == '\'') {
      quote = *q;
    } else if (*q == '[') {
      ++brackets;
    } else if (*q == ']') {
      --brackets;
    } else if (*q == '>' && brackets <= 0) {
      selfClosing = q[-1] == '/';
      return q + 1;
    }
  }
  return nullptr;
}

// True when no element of the text is nested deeper than maxDepth. Counts
// the way the parser reads tags; text it would reject anyway passes here.
bool NestingWithin(const char* text, int maxDepth) {
  int depth = 0;
  const char* p = text;
  while (p != nullptr && (p = std::strchr(p, '<')) != nullptr) {
    bool selfClosing = false;
    if (p[1] == '/') {
      --depth;
      p = std::strchr(p, '>');
    } else if (p[1] == '?') {
      p = Past(p + 2, "?>");
    } else if (p[1] != '!') {
      p = PastTag(p, selfClosing);
      if (!selfClosing && ++depth > maxDepth) return false;
    } else if (StartsWith(p, "<!--")) {
      p = Past(p + 4, "-->");
    } else if (StartsWith(p, "<![CDATA[")) {
      p = Past(p + 9, "]]>");
    } else {
      p = PastTag(p, selfClosing);  // DOCTYPE
    }
  }
  return true;
}

}  // namespace

int FormatNumber(double value, char* buf, std::size_t size) {
  if (std::isnan(value)) return std::snprintf(buf, size, "NaN");
  if (std::isinf(value)) return std::snprintf(buf, size, value < 0 ? "-INF" : "INF");
  // The digits of "%.16e" (both round correctly), several times faster than
  // the C library on the answers' hot path; the exponent gets at least
  // three digits, which the C library does not give everywhere.
  char raw[kNumberTextSize + 8];
  const auto [end, ec] =
      std::to_chars(raw, raw + sizeof raw, value, std::chars_format::scientific, 16);
  const char* e = std::find(raw, end, 'e');
  if (ec != std::errc() || end - e < 3) return std::snprintf(buf, size, "%.16e", value);
  const char* digits = e + 2;  // after the exponent's sign
  const std::size_t mantissa = static_cast<std::size_t>(digits - raw);
  const std::size_t width = static_cast<std::size_t>(end - digits);
  const std::size_t pad = width < 3 ? 3 - width : 0;
  const std::size_t length = mantissa + pad + width;
  if (length + 1 > size) return std::snprintf(buf, size, "%.16e", value);
  std::memcpy(buf, raw, mantissa);
  std::memset(buf + mantissa, '0', pad);
  std::memcpy(buf + mantissa + pad, digits, width);
  buf[length] = '\0';
  return static_cast<int>(length);
}

XmlNode* NumberElement(XmlDocument& doc, const char* name, double value) {
  char* text = doc.allocate_string(nullptr, kNumberTextSize);
  FormatNumber(value, text, kNumberTextSize);
  return doc.allocate_node(rapidxml::node_element, name, text);
}

XmlNode* IntegerElement(XmlDocument& doc, const char* name, std::int32_t value) {
  char* text = doc.allocate_string(nullptr, kIntegerTextSize);
  std::snprintf(text, kIntegerTextSize, "%i", value);
  return doc.allocate_node(rapidxml::node_element, name, text);
}

XmlNode* VectorElement(XmlDocument& doc, const char* name, const VECTOR3& v) {
  XmlNode* node = doc.allocate_node(rapidxml::node_element, name);
  node->append_node(NumberElement(doc, "x", v.x));
  node->append_node(NumberElement(doc, "y", v.y));
  node->append_node(NumberElement(doc, "z", v.z));
  return node;
}

namespace {

// The printer's output straight into a buffer: what does not fit is only
// counted, so a buffer that is too small is grown once and printed again.
// The writer is one pointer to the shared position (copies of it write
// on where the last one stopped), so the printer passes it in a register.
class BoundedWriter {
 public:
  struct Position {
    char* base;
    std::size_t room;
    std::size_t index;
  };
  explicit BoundedWriter(Position& at) : at_(&at) {}
  BoundedWriter& operator*() { return *this; }
  BoundedWriter& operator++() { return *this; }
  BoundedWriter operator++(int) { return *this; }
  BoundedWriter& operator=(char c) {
    if (at_->index < at_->room) at_->base[at_->index] = c;
    ++at_->index;
    return *this;
  }

  BoundedWriter& Put(const char* text, std::size_t n) {
    if (at_->index < at_->room) {
      std::memcpy(at_->base + at_->index, text, std::min(n, at_->room - at_->index));
    }
    at_->index += n;
    return *this;
  }
  BoundedWriter& Fill(char c, std::size_t n) {
    if (at_->index < at_->room) {
      std::memset(at_->base + at_->index, c, std::min(n, at_->room - at_->index));
    }
    at_->index += n;
    return *this;
  }

 private:
  Position* at_;
};

// The printer's character loops, found for this writer by argument lookup:
// whole runs at once, the same characters and entities as the printer's own.
BoundedWriter copy_chars(const char* begin, const char* end, BoundedWriter out) {
  return out.Put(begin, static_cast<std::size_t>(end - begin));
}

BoundedWriter fill_chars(BoundedWriter out, int n, char c) {
  return n > 0 ? out.Fill(c, static_cast<std::size_t>(n)) : out;
}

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

BoundedWriter copy_and_expand_chars(const char* begin, const char* end, char noexpand,
                                    BoundedWriter out) {
  const char* run = begin;
  for (const char* p = begin; p != end; ++p) {
    const char* entity = *p != noexpand ? Entity(*p) : nullptr;
    if (entity == nullptr) continue;
    out.Put(run, static_cast<std::size_t>(p - run)).Put(entity, std::strlen(entity));
    run = p + 1;
  }
  return out.Put(run, static_cast<std::size_t>(end - run));
}

// Pool blocks of one thread. Each block carries its size in front, so that
// only blocks of the pool's usual size are kept.
class PoolBlocks {
 public:
  ~PoolBlocks() {
    for (void* b : kept_) ::operator delete(b);
  }
  static void* Allocate(std::size_t n) {
    PoolBlocks& store = Mine();
    char* block = nullptr;
    if (n == kUsualSize && !store.kept_.empty()) {
      block = static_cast<char*>(store.kept_.back());
      store.kept_.pop_back();
    } else {
      block = static_cast<char*>(::operator new(n + kHeader));
      std::memcpy(block, &n, sizeof n);
    }
    return block + kHeader;
  }
  static void Free(void* p) {
    char* block = static_cast<char*>(p) - kHeader;
    std::size_t n = 0;
    std::memcpy(&n, block, sizeof n);
    PoolBlocks& store = Mine();
    if (n == kUsualSize && store.kept_.size() < kMaxKept) {
      store.kept_.push_back(block);
    } else {
      ::operator delete(block);
    }
  }

 private:
  static constexpr std::size_t kHeader = 16;  // keeps the pool's alignment
  static constexpr std::size_t kMaxKept = 64;
  // What the pool asks for a block of its usual size: its header (one
  // pointer), room for two alignments and the block.
  static constexpr std::size_t kUsualSize =
      sizeof(char*) + (2 * RAPIDXML_ALIGNMENT - 2) + RAPIDXML_DYNAMIC_POOL_SIZE;
  static PoolBlocks& Mine() {
    thread_local PoolBlocks store;
    return store;
  }
  std::vector<void*> kept_;
};

std::size_t PrintInto(const XmlDocument& doc, std::vector<char>& buffer, std::size_t offset) {
  // One byte stays free for the answer's terminator.
  BoundedWriter::Position at{buffer.data() + offset, buffer.size() - offset - 1, 0};
  rapidxml::print(BoundedWriter(at), doc, 0);
  return at.index;
}

}  // namespace

void ReusePoolBlocks(XmlDocument& doc) {
  doc.set_allocator(PoolBlocks::Allocate, PoolBlocks::Free);
}

std::size_t PrintDocument(const XmlDocument& doc, std::vector<char>& buffer, std::size_t offset) {
  // The buffer is kept between answers: once it has grown to a document's
  // size, the next one of that size is printed in one pass, in place.
  if (buffer.size() < offset + 1) buffer.resize(offset + 1);
  std::size_t n = PrintInto(doc, buffer, offset);
  if (buffer.size() < offset + n + 1) {
    buffer.resize(offset + n + 1);
    n = PrintInto(doc, buffer, offset);
  }
  return n;
}

XmlNode* ParseUpload(XmlDocument& doc, char* text, std::string& error) {
  if (!NestingWithin(text, kMaxUploadDepth)) {
    error = "elements nested deeper than " + std::to_string(kMaxUploadDepth) + " levels";
    return nullptr;
  }
  try {
    doc.parse<0>(text);
  } catch (const rapidxml::parse_error& ex) {
    const char* where = ex.where<char>();
    error = ex.what();
    if (where != nullptr && where >= text) error += " at byte " + std::to_string(where - text);
    return nullptr;
  }
  for (XmlNode* node = doc.first_node(); node != nullptr; node = node->next_sibling()) {
    if (node->type() == rapidxml::node_element) return node;
  }
  error = "no root element";
  return nullptr;
}

XmlNode* ChildNamed(const XmlNode* parent, const char* name, bool ignoreCase) {
  if (parent == nullptr) return nullptr;
  const std::size_t len = std::strlen(name);
  for (XmlNode* child = parent->first_node(); child; child = child->next_sibling()) {
    if (child->type() != rapidxml::node_element || child->name_size() != len) continue;
    bool same = true;
    for (std::size_t i = 0; i < len && same; ++i) {
      char a = child->name()[i], b = name[i];
      same = ignoreCase ? std::tolower(static_cast<unsigned char>(a)) ==
                              std::tolower(static_cast<unsigned char>(b))
                        : a == b;
    }
    if (same) return child;
  }
  return nullptr;
}

bool ReadNumber(const XmlNode* element, double& value) {
  if (element == nullptr) return false;
  // A terminated copy: the text need not end where the value does.
  char small[64];
  const std::size_t size = element->value_size();
  if (size < sizeof small) {
    std::memcpy(small, element->value(), size);
    small[size] = '\0';
    return std::sscanf(small, "%lf", &value) == 1;
  }
  const std::string text(element->value(), size);
  return std::sscanf(text.c_str(), "%lf", &value) == 1;
}
