// Replays a harness's seed corpus and its regression inputs (findings of
// earlier fuzz runs) in every build: tests/fuzz/corpus/<target>/ and
// tests/fuzz/regressions/<target>/.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/FuzzCheck.h"

namespace burnwise::fuzz {

// Records a non-fatal failure and returns, so a broken property in one input does not keep the
// later ones from being replayed. The test gathers each folder's files through Inputs and hands
// their bytes to RunOne through Replay.
void Fail(const std::string& why) { ADD_FAILURE() << why; }

namespace {

namespace fs = std::filesystem;

// An unset variable or a missing folder gives an empty list, so a target needs no regressions
// folder; the test itself insists on seeds.
std::vector<fs::path> Inputs(const std::string& folder) {
  const char* source = std::getenv("BURNWISE_SOURCE_DIR");
  std::vector<fs::path> files;
  if (source == nullptr) return files;
  const fs::path dir = fs::path(source) / "tests" / "fuzz" / folder / BURNWISE_FUZZ_TARGET;
  if (!fs::is_directory(dir)) return files;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
      files.push_back(entry.path());
    }
  }
  // Directory iteration has no specified order; sorting keeps runs repeatable where a harness
  // holds static state between inputs.
  std::sort(files.begin(), files.end());
  return files;
}

void Replay(const std::vector<fs::path>& files) {
  for (const fs::path& file : files) {
    // Adds the file's path to any failure RunOne reports, since Fail receives only the reason.
    SCOPED_TRACE(file.string());
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    RunOne(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
}

// The empty input first, as libFuzzer starts with it.
TEST(BURNWISE_FUZZ_SUITE, SeedsAndRegressionInputs) {
  ASSERT_NE(std::getenv("BURNWISE_SOURCE_DIR"), nullptr);
  const auto seeds = Inputs("corpus");
  ASSERT_FALSE(seeds.empty()) << "no seeds for " << BURNWISE_FUZZ_TARGET;
  RunOne(nullptr, 0);
  Replay(seeds);
  Replay(Inputs("regressions"));
}

}  // namespace
}  // namespace burnwise::fuzz
