// The line a module's border guard logs when a call into it threw
// std::bad_alloc: "<prefix><what> failed: std::bad_alloc".
#pragma once

#include <string>
#include <string_view>

namespace burnwise::test {

inline bool IsBorderFailure(const std::string& line, std::string_view prefix) {
  constexpr std::string_view kEnd = "failed: std::bad_alloc";
  const std::string_view l(line);
  return l.substr(0, prefix.size()) == prefix && l.size() >= kEnd.size() &&
         l.substr(l.size() - kEnd.size()) == kEnd;
}

}  // namespace burnwise::test
