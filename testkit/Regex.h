// Regular expressions for tests and tools: std::regex (its ECMAScript
// grammar, default flags) behind a class of the testkit library. The
// standard library's regex templates take seconds to compile in each source
// that uses them; behind this class they are compiled once.
//
//   const burnwise::test::Regex mjd("^mjd: ([0-9.]+)$");
//   if (auto m = mjd.MatchGroups(line)) use((*m)[1]);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace burnwise::test {

class Regex {
 public:
  // A match and its groups: [0] is the whole match, a group that took no
  // part in it is empty.
  using Groups = std::vector<std::string>;

  // Throws std::regex_error for a pattern that is none, as std::regex does.
  explicit Regex(const std::string& pattern);

  // Whether the pattern matches somewhere in text (std::regex_search).
  bool Search(const std::string& text) const;
  // Whether it matches the whole of text (std::regex_match).
  bool Matches(const std::string& text) const;
  // The first match in text; nullopt when there is none.
  std::optional<Groups> Find(const std::string& text) const;
  // The match of the whole of text; nullopt when it does not match.
  std::optional<Groups> MatchGroups(const std::string& text) const;
  // Every match in text, left to right, none overlapping (std::sregex_iterator).
  std::vector<Groups> FindAll(const std::string& text) const;
  // text with every match replaced by format, where $1 is a group
  // (std::regex_replace).
  std::string Replace(const std::string& text, const std::string& format) const;

 private:
  struct Compiled;
  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace burnwise::test
