// SPDX-License-Identifier: GPL-3.0-or-later
// The name a recording goes to: the recording is made as a new file beside it and renamed onto
// it once its header is written, so that a symlink there is replaced and never followed, a FIFO,
// a device or a folder is refused without being opened, and a start that fails leaves what was
// there as it was and no temporary file.

#include <sys/stat.h>

#include <functional>
#include <optional>
#include <set>

#include "tests/record/RecordFiles.h"

namespace fs = std::filesystem;
using record::RecordWriter;

namespace {

/// Long enough for any start; a start that waits this long waits on the FIFO.
constexpr std::chrono::seconds kStartPatience{5};

std::string TextOf(const fs::path& path) {
  const auto bytes = FileBytes(path.string());
  return {bytes.begin(), bytes.end()};
}

class RecordTargetTest : public RecordFolder {
 protected:
  std::set<std::string> Entries() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  /// Records one frame into the file and stops; the start's error, if it had one.
  static std::optional<std::string> RecordOneFrame(const std::string& path) {
    RecordWriter writer;
    if (auto error = writer.Start(path)) return error;
    const auto samples = KnownSamples(0, record::kMaxSamples);
    writer.AppendFrame(5, KnownControl(0), samples.data(), samples.size());
    writer.Stop();
    if (writer.Failed()) return writer.FailureText();
    return std::nullopt;
  }

  static void ExpectOneFrameIn(const std::string& path) {
    const ReadBack back = ReadAll(FileBytes(path));
    ASSERT_TRUE(back.HeaderOk) << back.Error;
    ASSERT_EQ(back.Records.size(), 1u);
    EXPECT_EQ(back.Records[0].TimeNs, 5);
  }
};

TEST_F(RecordTargetTest, ASymlinkAtTheNameIsReplacedAndWhatItNamesIsLeftAlone) {
  const fs::path victim = folder_ / "victim.txt";
  std::ofstream(victim) << "precious";
  const fs::path fifo = folder_ / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    const char* Name;
    fs::path Target;
  };
  for (const Case& c : {Case{"to a file", victim}, Case{"to a FIFO", fifo},
                        Case{"to nothing", folder_ / "elsewhere.krec"}}) {
    SCOPED_TRACE(c.Name);
    const std::string link = PathOf("a.krec");
    fs::create_symlink(c.Target, link);
    {
      const FifoReleaser releaser(fifo.string(), kStartPatience);
      EXPECT_EQ(RecordOneFrame(link), std::nullopt);
    }
    ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(link)));  // reading a FIFO would wait
    ExpectOneFrameIn(link);
    EXPECT_EQ(TextOf(victim), "precious");
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(fifo)));
    EXPECT_EQ(Entries(), (std::set<std::string>{"a.krec", "fifo", "victim.txt"}));
    fs::remove(link);
  }
}

TEST_F(RecordTargetTest, AnExistingFileIsReplacedAndKeepsItsPermissions) {
  const std::string path = PathOf("old.krec");
  std::ofstream(path) << "an older recording";
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(RecordOneFrame(path), std::nullopt);
  ExpectOneFrameIn(path);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(Entries(), std::set<std::string>{"old.krec"});
}

// A start killed between making its temporary file and the rename leaves that file; the next
// start makes it anew, and never writes through whatever is at its name.
TEST_F(RecordTargetTest, ATemporaryFileLeftByAKilledStartIsMadeAnewNotWrittenThrough) {
  const fs::path victim = folder_ / "victim.txt";
  std::ofstream(victim) << "precious";
  fs::create_symlink(victim, folder_ / ".rec.krec.tmp");
  ASSERT_EQ(RecordOneFrame(PathOf("rec.krec")), std::nullopt);
  ExpectOneFrameIn(PathOf("rec.krec"));
  EXPECT_EQ(TextOf(victim), "precious");
  EXPECT_EQ(Entries(), (std::set<std::string>{"rec.krec", "victim.txt"}));
}

TEST_F(RecordTargetTest, AFifoADeviceOrAFolderIsRefusedWithTheReasonWithoutBeingOpened) {
  struct Case {
    const char* Name;
    std::function<std::string(const fs::path& folder)> Make;
    const char* Reason;
    fs::file_type Type;
  };
  const Case cases[] = {
      {"FIFO",
       [](const fs::path& folder) {
         const fs::path fifo = folder / "f.krec";
         EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
         return fifo.string();
       },
       " is a FIFO, not a file", fs::file_type::fifo},
      {"folder",
       [](const fs::path& folder) {
         fs::create_directory(folder / "d.krec");
         return (folder / "d.krec").string();
       },
       " is a folder, not a file", fs::file_type::directory},
      {"device", [](const fs::path&) { return std::string("/dev/null"); },
       " is a device, not a file", fs::file_type::character},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string path = c.Make(folder_);
    const auto before = Entries();
    const FifoReleaser releaser(path, kStartPatience);
    RecordWriter writer;
    EXPECT_EQ(writer.Start(path), path + c.Reason);
    EXPECT_FALSE(releaser.Released()) << "the start waited on the FIFO";
    EXPECT_FALSE(writer.Recording());
    writer.Stop();
    EXPECT_EQ(fs::symlink_status(path).type(), c.Type);
    EXPECT_EQ(Entries(), before);  // no temporary file, here or beside the device
    EXPECT_FALSE(fs::exists(fs::symlink_status(
        fs::path(path).parent_path() / ("." + fs::path(path).filename().string() + ".tmp"))));
  }
}

// The file-size limit makes the header's write fail after the temporary file is made.
TEST_F(RecordTargetTest, AHeaderThatCannotBeWrittenLeavesTheOldFileAndNoTemporaryFile) {
  const std::string path = PathOf("rec.krec");
  std::ofstream(path) << "an older recording";
  std::optional<std::string> error;
  RecordWriter writer;
  {
    const FileSizeLimit limit(8);
    ASSERT_TRUE(limit.Set());
    error = writer.Start(path);
  }
  writer.Stop();
  EXPECT_EQ(error, path + ": File too large");
  EXPECT_FALSE(writer.Recording());
  EXPECT_EQ(TextOf(path), "an older recording");
  EXPECT_EQ(Entries(), std::set<std::string>{"rec.krec"});
}

}  // namespace
