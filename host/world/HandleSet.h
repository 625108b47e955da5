// The handles of live objects, for the check every host call makes: an
// open-addressing set of addresses, one probe for most lookups.
#pragma once

#include <cstdint>
#include <vector>

namespace simhost {

class HandleSet {
 public:
  void Insert(const void* h) {
    if (h == nullptr || Contains(h)) return;
    // Sized by the live handles: markers of erased ones go at a rehash, so
    // vessels made and deleted over and over do not grow the table.
    if (2 * (used_ + 1) > slots_.size()) {
      std::size_t size = 64;
      while (size < 4 * (live_ + 1)) size *= 2;
      Rehash(size);
    }
    std::size_t k = Slot(h);
    while (slots_[k] != nullptr && slots_[k] != Gone()) k = (k + 1) & (slots_.size() - 1);
    if (slots_[k] == nullptr) ++used_;
    slots_[k] = h;
    ++live_;
  }

  void Erase(const void* h) {
    if (h == nullptr || slots_.empty()) return;
    for (std::size_t k = Slot(h); slots_[k] != nullptr; k = (k + 1) & (slots_.size() - 1)) {
      if (slots_[k] == h) {
        slots_[k] = Gone();  // kept as a marker: later entries of the probe stay reachable
        --live_;
        return;
      }
    }
  }

  bool Contains(const void* h) const {
    if (h == nullptr || slots_.empty()) return false;
    for (std::size_t k = Slot(h); slots_[k] != nullptr; k = (k + 1) & (slots_.size() - 1)) {
      if (slots_[k] == h) return true;
    }
    return false;
  }

 private:
  // Never an object's address: objects are aligned.
  static const void* Gone() { return reinterpret_cast<const void*>(std::uintptr_t{1}); }

  std::size_t Slot(const void* h) const {
    const auto a = reinterpret_cast<std::uintptr_t>(h) >> 4;
    return static_cast<std::size_t>((a * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
  }

  void Rehash(std::size_t size) {
    std::vector<const void*> old(size, nullptr);
    old.swap(slots_);
    used_ = 0;
    live_ = 0;
    for (const void* h : old) {
      if (h != nullptr && h != Gone()) Insert(h);
    }
  }

  std::vector<const void*> slots_;
  std::size_t used_ = 0;  // slots ever filled, markers included
  std::size_t live_ = 0;  // handles in the set
};

}  // namespace simhost
