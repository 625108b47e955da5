#include "link/XmlDocument.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <rapidxml/rapidxml_print.hpp>
#include <string>

#include "link/UploadNesting.h"
#include "link/Utf8.h"

namespace {

constexpr std::size_t kNumberTextSize = 30;
constexpr std::size_t kIntegerTextSize = 12;

bool IsUtf8(const char* text, std::size_t size) { return FindInvalidUtf8(text, size) == size; }

// The first value of the parsed document (a text or an attribute value)
// that is not UTF-8, or nullptr. Only character references can make one
// out of a text that was UTF-8 before the parse.
const char* FirstInvalidValue(XmlDocument& doc) {
  XmlNode* const top = &doc;
  XmlNode* node = doc.first_node();
  while (node != nullptr) {
    if (!IsUtf8(node->value(), node->value_size())) return node->value();
    for (auto* a = node->first_attribute(); a != nullptr; a = a->next_attribute()) {
      if (!IsUtf8(a->value(), a->value_size())) return a->value();
    }
    if (node->first_node() != nullptr) {
      node = node->first_node();
      continue;
    }
    while (node != top && node->next_sibling() == nullptr) node = node->parent();
    node = node == top ? nullptr : node->next_sibling();
  }
  return nullptr;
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

std::string UploadResult::Message() const {
  if (status == UploadStatus::Ok || status == UploadStatus::NoRoot) return description;
  return description + " at byte " + std::to_string(offset);
}

UploadResult ParseUpload(XmlDocument& doc, char* text) {
  UploadResult result;
  // Taken before the parse, which writes NULs into the text.
  const std::size_t length = std::strlen(text);
  if (const std::size_t bad = FindInvalidUtf8(text, length); bad != length) {
    result.status = UploadStatus::NotUtf8;
    result.offset = bad;
    result.description = "text that is not UTF-8";
    return result;
  }
  const bool references = std::strstr(text, "&#") != nullptr;
  const NestingScan nesting = ScanNesting(text, kMaxUploadDepth);
  if (!nesting.within) {
    result.status = UploadStatus::TooDeep;
    result.offset = nesting.offset;
    result.description =
        "elements nested deeper than " + std::to_string(kMaxUploadDepth) + " levels";
    return result;
  }
  try {
    doc.parse<0>(text);
  } catch (const rapidxml::parse_error& ex) {
    const char* where = ex.where<char>();
    result.status = UploadStatus::Malformed;
    result.description = ex.what();
    result.offset = where != nullptr && where >= text ? static_cast<std::size_t>(where - text) : 0;
    return result;
  }
  if (const char* bad = references ? FirstInvalidValue(doc) : nullptr; bad != nullptr) {
    result.status = UploadStatus::NotUtf8;
    result.offset = static_cast<std::size_t>(bad - text);  // where its value was written
    result.description = "a character reference that is not UTF-8";
    return result;
  }
  for (XmlNode* node = doc.first_node(); node != nullptr; node = node->next_sibling()) {
    if (node->type() == rapidxml::node_element) {
      result.status = UploadStatus::Ok;
      result.root = node;
      return result;
    }
  }
  result.offset = length;
  result.description = "no root element";
  return result;
}

void ChildrenNamed(const XmlNode* parent, const std::string_view* names, std::size_t count,
                   XmlNode** found, bool ignoreCase) {
  std::fill(found, found + count, nullptr);
  if (parent == nullptr) return;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  // Names are short: a loop beats a call into the C library.
  const auto same = [&](const char* a, std::string_view b) {
    std::size_t i = 0;
    if (ignoreCase) {
      while (i < b.size() && lower(a[i]) == lower(b[i])) ++i;
    } else {
      while (i < b.size() && a[i] == b[i]) ++i;
    }
    return i == b.size();
  };
  std::size_t missing = count;
  for (XmlNode* child = parent->first_node(); child && missing > 0; child = child->next_sibling()) {
    if (child->type() != rapidxml::node_element) continue;
    for (std::size_t k = 0; k < count; ++k) {
      if (found[k] == nullptr && child->name_size() == names[k].size() &&
          same(child->name(), names[k])) {
        found[k] = child;
        --missing;
      }
    }
  }
}

XmlNode* ChildNamed(const XmlNode* parent, const char* name, bool ignoreCase) {
  const std::string_view names[] = {name};
  XmlNode* found = nullptr;
  ChildrenNamed(parent, names, 1, &found, ignoreCase);
  return found;
}

NumberRead ReadNumber(const XmlNode* element) {
  if (element == nullptr) return {};
  return ReadNumberText(element->value(), element->value_size());
}
