// The command a mistyped console word most likely meant, for the
// "did you mean" of an unknown command.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace simhost {

// The name nearest to `typed` by edits (a letter left out, added, changed,
// or two neighbours swapped), when it is near enough to be a typing error:
// one edit for words of up to four letters, two for longer ones. A word
// that begins a single name ("stat") is that name. Ties go to the first.
std::optional<std::string> NearestCommand(const std::string& typed,
                                          const std::vector<std::string>& names);

}  // namespace simhost
