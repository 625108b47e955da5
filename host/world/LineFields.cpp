/*
 * Splits one text line into a keyword, bare names and key=value texts, and converts those texts
 * only when a getter asks. Parse refills the whole state, so it must run before the getters, which
 * are const and can be called in any order. Number and Vector share Lookup for the missing-key
 * rule, while Integers and Text search the map themselves. A problem text is written only on
 * failure.
 */
#include "host/world/LineFields.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace simhost {
namespace {

bool ParseNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  // strtod leaves errno alone on success, so an old ERANGE would reject a good number.
  errno = 0;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  // The end check refuses leftovers such as "12km" and isfinite refuses "inf" and "nan"; out keeps
  // its old value on failure.
  if (end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(v)) return false;
  out = v;
  return true;
}

std::vector<std::string> SplitCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(text);
  while (std::getline(in, part, ',')) parts.push_back(part);
  // getline yields no empty part after a final comma. Without this, "1,2,3," would pass as three
  // numbers; with it there are four parts.
  if (!text.empty() && text.back() == ',') parts.emplace_back();
  return parts;
}

}  // namespace

bool LineFields::Parse(const std::string& line, std::string& problem) {
  keyword_.clear();
  names_.clear();
  fields_.clear();
  // Without a '#', find gives npos and substr keeps the whole line.
  std::istringstream in(line.substr(0, line.find('#')));
  std::string token;
  if (!(in >> keyword_)) return true;
  while (in >> token) {
    const auto eq = token.find('=');
    if (eq == std::string::npos) {
      names_.push_back(token);
      continue;
    }
    // Only the first '=' splits, so "k=a=b" stores "a=b" under k, and "k=" stores an empty text.
    const std::string key = token.substr(0, eq);
    if (key.empty()) {
      problem = "field without a key: '" + token + "'";
      return false;
    }
    // emplace keeps the first value of a repeated key and reports the second through its bool.
    if (!fields_.emplace(key, token.substr(eq + 1)).second) {
      problem = "field '" + key + "' given twice";
      return false;
    }
  }
  return true;
}

// The pointer leads into fields_, so it is good only until the next Parse.
const std::string* LineFields::Lookup(const std::string& key, std::string& problem,
                                      bool haveFallback) const {
  const auto it = fields_.find(key);
  if (it != fields_.end()) return &it->second;
  if (!haveFallback) problem = "missing field '" + key + "'";
  return nullptr;
}

bool LineFields::Number(const std::string& key, double& out, std::string& problem,
                        std::optional<double> fallback) const {
  const std::string* text = Lookup(key, problem, fallback.has_value());
  if (!text) {
    if (fallback) out = *fallback;
    return fallback.has_value();
  }
  if (!ParseNumber(*text, out)) {
    problem = "field '" + key + "' is not a finite number: '" + *text + "'";
    return false;
  }
  return true;
}

bool LineFields::Vector(const std::string& key, Vec3& out, std::string& problem,
                        std::optional<Vec3> fallback) const {
  const std::string* text = Lookup(key, problem, fallback.has_value());
  if (!text) {
    if (fallback) out = *fallback;
    return fallback.has_value();
  }
  const auto parts = SplitCommas(*text);
  // Parsed into a scratch array so that out changes only when all three parts are good.
  double c[3];
  bool ok = parts.size() == 3;
  for (size_t i = 0; ok && i < 3; ++i) ok = ParseNumber(parts[i], c[i]);
  if (!ok) {
    problem = "field '" + key + "' is not three numbers x,y,z: '" + *text + "'";
    return false;
  }
  out = {c[0], c[1], c[2]};
  return true;
}

// A missing key succeeds with an empty list. After a bad entry, out holds the entries before it.
bool LineFields::Integers(const std::string& key, std::vector<int>& out,
                          std::string& problem) const {
  out.clear();
  const auto it = fields_.find(key);
  if (it == fields_.end()) return true;
  for (const auto& part : SplitCommas(it->second)) {
    double v = 0;
    // The 1e9 bound keeps the cast within a 32-bit int; "2.0" and "1e3" count as integers.
    if (!ParseNumber(part, v) || v != std::floor(v) || std::fabs(v) > 1e9) {
      problem = "field '" + key + "' is not a list of integers: '" + it->second + "'";
      return false;
    }
    out.push_back(static_cast<int>(v));
  }
  return true;
}

bool LineFields::Text(const std::string& key, std::string& out) const {
  const auto it = fields_.find(key);
  if (it == fields_.end()) return false;
  out = it->second;
  return true;
}

// The map is sorted, so this finds the alphabetically first unknown key, not the first on the
// line.
std::optional<std::string> LineFields::UnknownKey(const std::vector<std::string>& known) const {
  for (const auto& [key, value] : fields_) {
    bool found = false;
    for (const auto& k : known) found = found || k == key;
    if (!found) return key;
  }
  return std::nullopt;
}

bool ReadLines(const std::string& path, std::vector<std::string>& lines) {
  std::ifstream in(path);
  if (!in) return false;
  lines.clear();
  std::string line;
  while (std::getline(in, line)) {
    // Drops the carriage return that CRLF files leave when read in text mode on Linux.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

}  // namespace simhost
