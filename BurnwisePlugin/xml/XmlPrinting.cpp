// Printing documents into the link's answer buffer, and the memory the
// answer documents are built in.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <rapidxml/rapidxml_print.hpp>
#include <string>

#include "xml/XmlDocument.h"
#include "xml/XmlWriter.h"

namespace {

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

// The text of rapidxml::print with flags 0 for documents of elements and
// data, written in whole runs: the library's printer spends most of its
// time on its per-character output iterator.
class DocumentPrinter {
 public:
  explicit DocumentPrinter(XmlWriter& out) : out_(out) {}

  // false when the document has a node of another kind.
  bool Node(const XmlNode& node, int indent) {
    switch (node.type()) {
      case rapidxml::node_document:
        if (!Children(node, indent)) return false;
        break;
      case rapidxml::node_element:
        if (!Element(node, indent)) return false;
        break;
      case rapidxml::node_data:
        out_.Tabs(indent);
        out_.Expanded(node.value(), node.value_size(), '\0');
        break;
      default:
        return false;
    }
    out_.Char('\n');
    return true;
  }

 private:
  bool Children(const XmlNode& node, int indent) {
    for (const XmlNode* child = node.first_node(); child != nullptr;
         child = child->next_sibling()) {
      if (!Node(*child, indent)) return false;
    }
    return true;
  }

  bool Element(const XmlNode& node, int indent) {
    out_.Tabs(indent);
    out_.Char('<');
    out_.Put(node.name(), node.name_size());
    for (const auto* a = node.first_attribute(); a != nullptr; a = a->next_attribute()) {
      Attribute(*a);
    }
    const XmlNode* child = node.first_node();
    if (node.value_size() == 0 && child == nullptr) {
      out_.Put("/>", 2);
      return true;
    }
    out_.Char('>');
    if (child == nullptr) {
      out_.Expanded(node.value(), node.value_size(), '\0');
    } else if (child->next_sibling() == nullptr && child->type() == rapidxml::node_data) {
      out_.Expanded(child->value(), child->value_size(), '\0');
    } else {
      out_.Char('\n');
      if (!Children(node, indent + 1)) return false;
      out_.Tabs(indent);
    }
    out_.Put("</", 2);
    out_.Put(node.name(), node.name_size());
    out_.Char('>');
    return true;
  }

  // Quoted with ' where the value holds a ", else with ".
  void Attribute(const rapidxml::xml_attribute<char>& a) {
    if (a.name() == nullptr || a.value() == nullptr) return;
    out_.Char(' ');
    out_.Put(a.name(), a.name_size());
    out_.Char('=');
    const bool apostrophes = std::memchr(a.value(), '"', a.value_size()) != nullptr;
    const char quote = apostrophes ? '\'' : '"';
    out_.Char(quote);
    out_.Expanded(a.value(), a.value_size(), apostrophes ? '"' : '\'');
    out_.Char(quote);
  }

  XmlWriter& out_;
};

}  // namespace

void ReusePoolBlocks(XmlDocument& doc) {
  doc.set_allocator(PoolBlocks::Allocate, PoolBlocks::Free);
}

std::size_t PrintDocument(const XmlDocument& doc, std::vector<char>& buffer, std::size_t offset) {
  // The buffer is kept between answers: once it has grown to a document's
  // size, the next one of that size is printed in place.
  XmlWriter out(buffer, offset);
  if (DocumentPrinter(out).Node(doc, 0)) return out.Length();
  // Node kinds the answers never have: the library's printer.
  std::string text;
  rapidxml::print(std::back_inserter(text), doc, 0);
  out.Rewind();
  out.Put(text.data(), text.size());
  return out.Length();
}
