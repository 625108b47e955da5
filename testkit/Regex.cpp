/*
 * The constructor compiles the pattern once into a const std::regex that copies of a Regex share;
 * each query runs a standard algorithm over it, and matches come back through GroupsOf as strings
 * of their own.
 */
#include "testkit/Regex.h"

#include <regex>

namespace burnwise::test {

struct Regex::Compiled {
  std::regex re;
};

namespace {

Regex::Groups GroupsOf(const std::smatch& m) {
  Regex::Groups groups;
  groups.reserve(m.size());
  // An unmatched group still takes its slot, so indexes stay the pattern's group numbers: (a)|(b)
  // on "b" gives {"b", "", "b"}.
  for (const auto& g : m) groups.push_back(g.matched ? g.str() : std::string());
  return groups;
}

}  // namespace

Regex::Regex(const std::string& pattern)
    : compiled_(std::make_shared<const Compiled>(Compiled{std::regex(pattern)})) {}

bool Regex::Search(const std::string& text) const { return std::regex_search(text, compiled_->re); }

bool Regex::Matches(const std::string& text) const { return std::regex_match(text, compiled_->re); }

std::optional<Regex::Groups> Regex::Find(const std::string& text) const {
  // m holds iterators into text, hence the copy made before returning.
  std::smatch m;
  if (!std::regex_search(text, m, compiled_->re)) return std::nullopt;
  return GroupsOf(m);
}

std::optional<Regex::Groups> Regex::MatchGroups(const std::string& text) const {
  std::smatch m;
  if (!std::regex_match(text, m, compiled_->re)) return std::nullopt;
  return GroupsOf(m);
}

std::vector<Regex::Groups> Regex::FindAll(const std::string& text) const {
  std::vector<Groups> all;
  // Empty matches count too: a* on "baa" yields "", "aa", "".
  for (std::sregex_iterator it(text.begin(), text.end(), compiled_->re), end; it != end; ++it) {
    all.push_back(GroupsOf(*it));
  }
  return all;
}

std::string Regex::Replace(const std::string& text, const std::string& format) const {
  return std::regex_replace(text, compiled_->re, format);
}

}  // namespace burnwise::test
