// SPDX-License-Identifier: GPL-3.0-or-later
// The file an export writes (--csv, --sr, --wav): nothing of it shows under its name until it is
// whole, an older file stands until then, and a failure leaves no temporary file behind.

#include "record/StagedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// The two ways the file is written: without a name until the commit (where the file system can
// make such files), and, elsewhere, under a temporary name all along.
enum class Way { kUnnamed, kNamed };

class StagedFileTest : public ::testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "karu-staged-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    if (GetParam() == Way::kNamed) {
      record::SetUnnamedStagingAllowed(false);
      return;
    }
    const int probe = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) GTEST_SKIP() << "the file system of " << folder_ << " has no unnamed files";
    ::close(probe);
  }
  void TearDown() override {
    record::SetUnnamedStagingAllowed(true);
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }

  std::string PathOf(const std::string& name) const { return (folder_ / name).string(); }
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }
  static void Write(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  /// The name the new file has in the folder while it is written: none on the unnamed way.
  std::set<std::string> WhileWritten(const std::set<std::string>& names) const {
    std::set<std::string> expected = names;
    if (GetParam() == Way::kNamed) expected.insert(".out.csv." + std::to_string(::getpid()) + "-0");
    return expected;
  }

  fs::path folder_;
};

TEST_P(StagedFileTest, TheOlderFileStandsUntilTheCommitReplacesItWholeWithItsPermissions) {
  const std::string path = PathOf("out.csv");
  Write(path, "older\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);

  record::StagedFile file(path);
  ASSERT_NE(file.Stream(), nullptr) << file.Error();
  std::fputs("frame,time\n0,0.1\n", file.Stream());
  std::fflush(file.Stream());
  EXPECT_EQ(Read(path), "older\n");
  EXPECT_EQ(Entries(), WhileWritten({"out.csv"}));

  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(Read(path), "frame,time\n0,0.1\n");
  EXPECT_EQ(fs::status(path).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  EXPECT_EQ(Entries(), std::set<std::string>{"out.csv"});
}

TEST_P(StagedFileTest, WithoutACommitNothingOfTheNewFileIsLeft) {
  const std::string older = PathOf("out.csv");
  Write(older, "older\n");
  {
    record::StagedFile file(older);
    ASSERT_NE(file.Stream(), nullptr) << file.Error();
    std::fputs("half a fr", file.Stream());
  }
  {
    record::StagedFile file(PathOf("new.csv"));
    ASSERT_NE(file.Stream(), nullptr) << file.Error();
    std::fputs("half a fr", file.Stream());
  }
  EXPECT_EQ(Read(older), "older\n");
  EXPECT_EQ(Entries(), std::set<std::string>{"out.csv"});
}

// A symlink or a file already at a temporary name (left by a killed export of this process id)
// is passed over, never written through.
TEST_P(StagedFileTest, ASymlinkStaysAndWhatIsAtATemporaryNameIsNotTouched) {
  fs::create_directory(PathOf("real"));
  Write(PathOf("real/out.csv"), "older\n");
  Write(PathOf("victim"), "untouched");
  const std::string link = PathOf("out.csv");
  fs::create_symlink("real/out.csv", link);
  const std::string taken = ".out.csv." + std::to_string(::getpid()) + "-0";
  fs::create_symlink("../victim", PathOf("real/" + taken));

  record::StagedFile file(link);
  ASSERT_NE(file.Stream(), nullptr) << file.Error();
  std::fputs("new\n", file.Stream());
  ASSERT_TRUE(file.Commit()) << file.Error();

  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Read(PathOf("real/out.csv")), "new\n");
  EXPECT_EQ(Read(PathOf("victim")), "untouched");
  EXPECT_TRUE(fs::is_symlink(PathOf("real/" + taken)));
  EXPECT_EQ(Entries(), (std::set<std::string>{"out.csv", "real", "victim"}));
}

TEST_P(StagedFileTest, AFolderThatCannotTakeTheFileSaysWhy) {
  record::StagedFile missing(PathOf("no-such-folder/out.csv"));
  EXPECT_EQ(missing.Stream(), nullptr);
  EXPECT_EQ(missing.Error(), "No such file or directory");
  EXPECT_FALSE(missing.Commit());

  fs::create_directory(PathOf("out.csv"));
  record::StagedFile folder(PathOf("out.csv"));
  EXPECT_EQ(folder.Stream(), nullptr);
  EXPECT_EQ(folder.Error(), "Is a directory");
  EXPECT_EQ(Entries(), std::set<std::string>{"out.csv"});
}

INSTANTIATE_TEST_SUITE_P(Ways, StagedFileTest, ::testing::Values(Way::kUnnamed, Way::kNamed),
                         [](const auto& info) {
                           return std::string(info.param == Way::kUnnamed ? "Unnamed" : "Named");
                         });

// A device has nothing to replace: /dev/null takes the export and stays the device it is.
TEST(StagedFile, ADeviceIsWrittenStraightThroughAndStaysADevice) {
  record::StagedFile file("/dev/null");
  ASSERT_NE(file.Stream(), nullptr) << file.Error();
  std::fputs("frame,time\n", file.Stream());
  EXPECT_TRUE(file.Commit()) << file.Error();
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
