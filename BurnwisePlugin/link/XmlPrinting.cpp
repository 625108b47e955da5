// Printing documents into the link's answer buffer, and the memory the
// answer documents are built in.
#include <algorithm>
#include <cstring>
#include <new>
#include <rapidxml/rapidxml_print.hpp>

#include "link/XmlDocument.h"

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
