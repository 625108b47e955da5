// The line grammar shared by system and class files:
//   KEYWORD [NAME] key=value key=value ...   # comment
// Values are numbers or comma-separated number triples; blank lines and
// lines starting with '#' are skipped.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "host/world/Vec3.h"

namespace simhost {

class LineFields {
 public:
  // False (with the problem) when the line is malformed; an empty line
  // parses to an empty keyword.
  bool Parse(const std::string& line, std::string& problem);

  const std::string& Keyword() const { return keyword_; }
  const std::vector<std::string>& Names() const { return names_; }
  bool Has(const std::string& key) const { return fields_.count(key) != 0; }
  // Each getter fails with a problem text on a bad value; a missing key
  // gives the fallback (or fails when there is none).
  bool Number(const std::string& key, double& out, std::string& problem,
              std::optional<double> fallback = std::nullopt) const;
  bool Vector(const std::string& key, Vec3& out, std::string& problem,
              std::optional<Vec3> fallback = std::nullopt) const;
  bool Integers(const std::string& key, std::vector<int>& out, std::string& problem) const;
  bool Text(const std::string& key, std::string& out) const;
  // The first key not in the list, if any (catches typing errors).
  std::optional<std::string> UnknownKey(const std::vector<std::string>& known) const;

 private:
  // The value text, or nullptr (a missing-field problem unless a fallback exists).
  const std::string* Lookup(const std::string& key, std::string& problem, bool haveFallback) const;

  std::string keyword_;
  std::vector<std::string> names_;
  std::map<std::string, std::string> fields_;
};

// Reads a whole text file into lines; false if it cannot be opened.
bool ReadLines(const std::string& path, std::vector<std::string>& lines);

}  // namespace simhost
