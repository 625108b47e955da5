/*
 * Finds a likely command in two passes: first a single name that the typed word begins, then the
 * name with the fewest edits within a limit. The edit count comes from a table over the beginnings
 * of both words.
 */
#include "host/shell/session/ConsoleSuggestion.h"

#include <algorithm>

namespace simhost {
namespace {

// Edits from a to b, a swap of neighbours counting as one.
size_t Edits(const std::string& a, const std::string& b) {
  std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
  for (size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
  for (size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j) {
      const size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + change});
      // A swap: "setp" against "step" costs one here, where two changes would cost two.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

}  // namespace

std::optional<std::string> NearestCommand(const std::string& typed,
                                          const std::vector<std::string>& names) {
  if (typed.empty()) return std::nullopt;
  std::vector<std::string> beginning;
  for (const auto& n : names) {
    if (n.size() > typed.size() && n.compare(0, typed.size(), typed) == 0) beginning.push_back(n);
  }
  // Several names with this beginning decide nothing, and the edit count then chooses.
  if (beginning.size() == 1) return beginning.front();
  const size_t allowed = typed.size() <= 4 ? 1 : 2;
  std::optional<std::string> best;
  // One above the limit, so the strict test below refuses anything further away and keeps the
  // first of equals.
  size_t bestEdits = allowed + 1;
  for (const auto& n : names) {
    const size_t e = Edits(typed, n);
    if (e < bestEdits) {
      bestEdits = e;
      best = n;
    }
  }
  return best;
}

}  // namespace simhost
