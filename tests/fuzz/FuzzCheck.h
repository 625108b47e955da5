// What every fuzz harness of this folder provides and uses. A harness is
// built twice: as a libFuzzer program (fuzz preset, FuzzMain.cpp), where a
// broken property is a finding that stops the run, and as a GoogleTest
// program in every build (FuzzReplayTest.cpp), which replays the checked-in
// seeds and regression inputs and fails the test instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace burnwise::fuzz {

// Runs one input. Whatever the harness records, it clears first, so that
// every input starts from the same state.
void RunOne(const std::uint8_t* data, std::size_t size);

// Reports a property that the input broke.
void Fail(const std::string& why);

}  // namespace burnwise::fuzz

// Inside RunOne and functions returning void: reports and gives up the input.
#define FUZZ_CHECK(condition, why) \
  do {                             \
    if (!(condition)) {            \
      ::burnwise::fuzz::Fail(why); \
      return;                      \
    }                              \
  } while (0)
