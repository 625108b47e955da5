// printf into a std::string, for the planner's one-line texts.
#pragma once

#include <cstdio>
#include <string>

namespace burnwise::client {

template <typename... Values>
std::string Printf(const char* format, Values... values) {
  const int n = std::snprintf(nullptr, 0, format, values...);
  if (n <= 0) return {};
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, values...);
  text.resize(static_cast<size_t>(n));
  return text;
}

}  // namespace burnwise::client
