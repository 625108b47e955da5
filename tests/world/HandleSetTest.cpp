// The set behind the handle checks, against a plain set under churn:
// erased handles leave markers that must neither hide later handles nor
// count as present.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "host/world/HandleSet.h"

namespace {

TEST(HandleSet, AnErasedHandleDoesNotHideOneThatCollidedWithIt) {
  alignas(16) long long pair[2] = {0, 0};  // 8 bytes apart: the same slot to begin with
  simhost::HandleSet set;
  set.Insert(&pair[0]);
  set.Insert(&pair[1]);
  set.Erase(&pair[0]);
  EXPECT_FALSE(set.Contains(&pair[0]));
  EXPECT_TRUE(set.Contains(&pair[1]));
  set.Insert(&pair[0]);  // back into the marker's slot
  EXPECT_TRUE(set.Contains(&pair[0]));
  EXPECT_TRUE(set.Contains(&pair[1]));
}

TEST(HandleSet, AgreesWithAPlainSetUnderChurn) {
  std::vector<long long> storage(5000);  // aligned addresses to use as handles
  simhost::HandleSet set;
  std::set<const void*> model;
  std::mt19937 random(7);
  std::uniform_int_distribution<std::size_t> pick(0, storage.size() - 1);
  for (int step = 0; step < 200000; ++step) {
    const void* h = &storage[pick(random)];
    // Few live handles and many erasures: the vessels of a long session.
    if (model.size() < 20 && step % 3 != 0) {
      set.Insert(h);
      model.insert(h);
    } else {
      set.Erase(h);
      model.erase(h);
    }
    if (step % 97 == 0) {
      for (std::size_t k = 0; k < storage.size(); k += 37) {
        ASSERT_EQ(set.Contains(&storage[k]), model.count(&storage[k]) == 1) << step;
      }
    }
  }
  for (const void* h : model) EXPECT_TRUE(set.Contains(h));
  EXPECT_FALSE(set.Contains(nullptr));
}

}  // namespace
