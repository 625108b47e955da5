// The file lock between processes, as far as one process can see it: a
// second lock on the same file is refused and finds the holder's id, a
// released lock can be taken again, and a file that cannot be opened is a
// failure with the system's reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/FileLock.h"

namespace {

namespace fs = std::filesystem;
using platform::FileLock;

class FileLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("filelock-" + platform::CurrentProcessIdText() + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string File() const { return (dir_ / "root.lock").string(); }

  fs::path dir_;
};

TEST_F(FileLockTest, ASecondLockIsRefusedAndNamesTheHolder) {
  // An earlier holder's id, longer than ours, must not survive in the file.
  std::ofstream(File()) << "123456789012345678901234567890";
  FileLock first;
  std::string detail;
  ASSERT_EQ(first.Take(File(), detail), FileLock::Result::kTaken) << detail;

  FileLock second;
  std::string holder;
  EXPECT_EQ(second.Take(File(), holder), FileLock::Result::kHeld);
  EXPECT_EQ(holder, platform::CurrentProcessIdText());

  first.Release();
  EXPECT_EQ(second.Take(File(), detail), FileLock::Result::kTaken) << detail;
  // Going out of scope releases it as well.
  {
    FileLock third;
    EXPECT_EQ(third.Take(File(), detail), FileLock::Result::kHeld);
  }
  second.Release();
  FileLock fourth;
  EXPECT_EQ(fourth.Take(File(), detail), FileLock::Result::kTaken) << detail;
}

TEST_F(FileLockTest, AFileThatCannotBeOpenedIsAFailureWithAReason) {
  FileLock lock;
  std::string detail;
  EXPECT_EQ(lock.Take((dir_ / "no" / "such" / "folder" / "x.lock").string(), detail),
            FileLock::Result::kFailed);
  EXPECT_FALSE(detail.empty());
  // The folder itself is no file to lock.
  detail.clear();
  EXPECT_EQ(lock.Take(dir_.string(), detail), FileLock::Result::kFailed);
  EXPECT_FALSE(detail.empty());
}

}  // namespace
