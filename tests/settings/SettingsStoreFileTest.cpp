// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "settings/AtomicFile.h"
#include "settings/SettingsStore.h"
#include "tests/settings/SettingsTestFiles.h"

using namespace settings;

namespace fs = std::filesystem;

namespace {

const std::string kOldText = "[Position]\nLeft=5\n; hand-made\n";

class SettingsStoreFileTest : public SettingsFolder {
 protected:
  static void WriteTop(const std::string& path) {
    SettingsStore store(path);
    store.WriteInteger("Position", "Top", 3);
    store.Commit();
  }

  /// The message of the SettingsWriteError that writing Top throws, or nothing when none.
  static std::optional<std::string> WriteErrorOf(const std::string& path) {
    try {
      WriteTop(path);
    } catch (const SettingsWriteError& error) {
      return std::string(error.what());
    }
    return std::nullopt;
  }

  /// The message for a save that failed, with the system's words for why.
  static std::string MessageFor(const std::string& path, const std::string& reason) {
    return "Cannot write the settings file " + path + ": " + reason + ".";
  }

  static fs::perms PermissionsOf(const std::string& path) { return fs::status(path).permissions(); }
};

// The two ways a new file is written: without a name until it is complete (where the file system
// can make such files), and, elsewhere, under the temporary name all along.
enum class Way { kUnnamed, kNamed };

class TemporaryFileTest : public SettingsStoreFileTest, public testing::WithParamInterface<Way> {
 protected:
  void SetUp() override {
    SettingsStoreFileTest::SetUp();
    if (GetParam() == Way::kNamed) {
      SetUnnamedTemporaryFilesAllowed(false);
      return;
    }
    const int probe = ::open(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (probe < 0) GTEST_SKIP() << "the file system of " << folder_ << " has no unnamed files";
    ::close(probe);
  }
  void TearDown() override {
    SetUnnamedTemporaryFilesAllowed(true);
    SettingsStoreFileTest::TearDown();
  }
};

std::string NameOf(const testing::TestParamInfo<Way>& info) {
  return info.param == Way::kUnnamed ? "Unnamed" : "Named";
}

TEST_F(SettingsStoreFileTest, FolderThatIsAFileFailsNamingTheSettingsFile) {
  WriteText(PathOf("not-a-folder"), "plain file");
  const std::string path = PathOf("not-a-folder/karu.ini");

  EXPECT_EQ(WriteErrorOf(path), MessageFor(path, "Not a directory"));
  EXPECT_EQ(ReadText(PathOf("not-a-folder")), "plain file");
  EXPECT_EQ(EntriesOf(folder_), std::set<std::string>{"not-a-folder"});
}

// A folder or FIFO in the settings file's place is never replaced by a file.
TEST_F(SettingsStoreFileTest, FolderOrFifoInPlaceOfTheFileIsLeftAlone) {
  const std::string folderPath = PathOf("folder.ini");
  fs::create_directory(folderPath);
  WriteText(PathOf("folder.ini/inside"), "x");
  const std::string fifoPath = PathOf("fifo.ini");
  ASSERT_EQ(::mkfifo(fifoPath.c_str(), 0600), 0);

  EXPECT_EQ(WriteErrorOf(folderPath), MessageFor(folderPath, "not a regular file"));
  EXPECT_EQ(WriteErrorOf(fifoPath), MessageFor(fifoPath, "not a regular file"));
  EXPECT_TRUE(fs::is_directory(folderPath));
  EXPECT_TRUE(fs::is_fifo(fifoPath));
  EXPECT_EQ(EntriesOf(folder_), (std::set<std::string>{"fifo.ini", "folder.ini"}));
}

// The file size limit makes the new file's write fail even for root, after the file exists: the
// case where a named temporary file must be removed again.
TEST_P(TemporaryFileTest, FailedWriteKeepsOldFileAndLeavesNoTemporaryFile) {
  const std::string path = PathOf("karu.ini");
  WriteText(path, kOldText);

  std::optional<std::string> error;
  {
    constexpr rlim_t kTinyFileLimitBytes = 8;
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tiny = saved;
    tiny.rlim_cur = kTinyFileLimitBytes;
    const auto savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    const bool limited = ::setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    if (limited) error = WriteErrorOf(path);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, savedHandler);
    ASSERT_TRUE(limited);
  }

  EXPECT_EQ(error, MessageFor(path, "File too large"));
  EXPECT_EQ(ReadText(path), kOldText);
  EXPECT_EQ(EntriesOf(folder_), std::set<std::string>{"karu.ini"});
}

TEST_F(SettingsStoreFileTest, FolderWithoutWriteAccessKeepsOldFile) {
  if (RunningAsRoot()) GTEST_SKIP() << "permission bits do not stop root";
  const std::string path = PathOf("karu.ini");
  WriteText(path, kOldText);
  fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);

  EXPECT_EQ(WriteErrorOf(path), MessageFor(path, "Permission denied"));
  fs::permissions(folder_, fs::perms::owner_all);
  EXPECT_EQ(ReadText(path), kOldText);
  EXPECT_EQ(EntriesOf(folder_), std::set<std::string>{"karu.ini"});
}

// Replacing a file that cannot be read would throw away every key it holds.
TEST_F(SettingsStoreFileTest, UnreadableFileIsNotReplaced) {
  if (RunningAsRoot()) GTEST_SKIP() << "permission bits do not stop root";
  const std::string path = PathOf("karu.ini");
  WriteText(path, kOldText);
  fs::permissions(path, fs::perms::owner_write);

  EXPECT_EQ(WriteErrorOf(path), MessageFor(path, "Permission denied"));
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ReadText(path), kOldText);
}

TEST_F(SettingsStoreFileTest, SymlinkStaysAndItsTargetIsWritten) {
  fs::create_directory(PathOf("app"));
  fs::create_directory(PathOf("real"));
  const std::string target = PathOf("real/karu.ini");
  WriteText(target, kOldText);
  const std::string link = PathOf("app/karu.ini");
  fs::create_symlink("../real/karu.ini", link);

  WriteTop(link);

  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(fs::read_symlink(link), "../real/karu.ini");
  EXPECT_EQ(ReadText(target), "[Position]\nLeft=5\nTop=3\n; hand-made\n");
  EXPECT_EQ(EntriesOf(PathOf("app")), std::set<std::string>{"karu.ini"});
  EXPECT_EQ(EntriesOf(PathOf("real")), std::set<std::string>{"karu.ini"});
}

TEST_F(SettingsStoreFileTest, SymlinkToMissingFileCreatesItsTarget) {
  const std::string link = PathOf("karu.ini");
  fs::create_symlink("stored.ini", link);

  WriteTop(link);

  ASSERT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadText(PathOf("stored.ini")), "[Position]\nTop=3\n");
}

TEST_F(SettingsStoreFileTest, SymlinkLoopFailsInsteadOfHanging) {
  const std::string path = PathOf("karu.ini");
  fs::create_symlink("other.ini", path);
  fs::create_symlink("karu.ini", PathOf("other.ini"));

  EXPECT_EQ(WriteErrorOf(path), MessageFor(path, "Too many levels of symbolic links"));
  EXPECT_EQ(SettingsStore(path).ReadInteger("Position", "Top", 9), 9);
  EXPECT_EQ(EntriesOf(folder_), (std::set<std::string>{"karu.ini", "other.ini"}));
}

TEST_F(SettingsStoreFileTest, ExistingFileKeepsItsPermissions) {
  const std::string path = PathOf("karu.ini");
  WriteText(path, kOldText);
  const fs::perms unusual = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_write;
  fs::permissions(path, unusual);

  WriteTop(path);

  EXPECT_EQ(PermissionsOf(path), unusual);
}

// A new file gets what the umask leaves of 0666, as any file the user's programs create.
TEST_F(SettingsStoreFileTest, NewFileFollowsTheUmask) {
  const std::string path = PathOf("karu.ini");
  const mode_t savedMask = ::umask(022);
  WriteTop(path);
  ::umask(savedMask);

  EXPECT_EQ(PermissionsOf(path), fs::perms::owner_read | fs::perms::owner_write |
                                     fs::perms::group_read | fs::perms::others_read);
}

// Reads and writes work on the text read when the store was made; the file changes once, at the
// commit, and not at all when nothing was written.
TEST_F(SettingsStoreFileTest, WritesReachTheFileOnlyAtTheCommit) {
  const std::string path = PathOf("karu.ini");
  WriteText(path, kOldText);
  SettingsStore store(path);
  WriteText(path,
            "[Position]\nLeft=6\n");  // changed by hand after the read: the store keeps its text
  store.WriteInteger("Position", "Top", 3);
  store.WriteString("CommPort", "PortNo", "pts/3");
  store.WriteInteger("Position", "Left", 9);

  EXPECT_EQ(store.ReadInteger("Position", "Top", 0), 3);
  EXPECT_EQ(store.ReadString("CommPort", "PortNo", "COM1"), "pts/3");
  EXPECT_EQ(ReadText(path), "[Position]\nLeft=6\n");
  store.Commit();
  EXPECT_EQ(ReadText(path), "[Position]\nLeft=9\nTop=3\n; hand-made\n[CommPort]\nPortNo=pts/3\n");
  EXPECT_EQ(EntriesOf(folder_), std::set<std::string>{"karu.ini"});

  SettingsStore unchanged(PathOf("absent.ini"));
  EXPECT_EQ(unchanged.ReadInteger("Position", "Top", 4), 4);
  unchanged.Commit();
  EXPECT_EQ(EntriesOf(folder_), std::set<std::string>{"karu.ini"});
}

// A save killed while it wrote under the temporary name (where the file system has no unnamed
// files), or between naming its new file and the rename, leaves ".karu.ini.tmp": the next save
// takes its place. Earlier versions left randomly numbered ones, which go too; files
// that only look alike stay.
TEST_P(TemporaryFileTest, TemporaryFilesLeftByKilledSavesAreCleared) {
  const std::string path = PathOf("karu.ini");
  WriteText(path, kOldText);
  const std::set<std::string> unrelated = {"karu.ini.tmp5", ".karu.ini.tmpx", ".karu.ini.tmp12a",
                                           ".other.ini.tmp7", ".karu.ini.tmp.bak"};
  for (const std::string& name : unrelated) WriteText(PathOf(name), "other");
  WriteText(PathOf(".karu.ini.tmp"), "[Position]\nLeft=");
  WriteText(PathOf(".karu.ini.tmp2815736221"), "[Position]\nLeft=5\nTo");

  WriteTop(path);

  std::set<std::string> expected = unrelated;
  expected.insert("karu.ini");
  EXPECT_EQ(EntriesOf(folder_), expected);
  EXPECT_EQ(ReadText(path), "[Position]\nLeft=5\nTop=3\n; hand-made\n");
  for (const std::string& name : unrelated) EXPECT_EQ(ReadText(PathOf(name)), "other") << name;
}

// Whatever stands at the temporary file's name is removed, never written through.
TEST_P(TemporaryFileTest, SymlinkAtTheTemporaryNameIsNotFollowed) {
  const std::string path = PathOf("karu.ini");
  WriteText(path, kOldText);
  WriteText(PathOf("victim"), "untouched");
  fs::create_symlink("victim", PathOf(".karu.ini.tmp"));

  WriteTop(path);

  EXPECT_EQ(ReadText(PathOf("victim")), "untouched");
  EXPECT_EQ(ReadText(path), "[Position]\nLeft=5\nTop=3\n; hand-made\n");
  EXPECT_EQ(EntriesOf(folder_), (std::set<std::string>{"karu.ini", "victim"}));
}

// A folder at the temporary file's name cannot be taken over: the save fails and keeps the file.
TEST_P(TemporaryFileTest, FolderAtTheTemporaryNameFailsTheSave) {
  const std::string path = PathOf("karu.ini");
  WriteText(path, kOldText);
  fs::create_directory(PathOf(".karu.ini.tmp"));

  EXPECT_EQ(WriteErrorOf(path), MessageFor(path, "Is a directory"));
  EXPECT_EQ(ReadText(path), kOldText);
  EXPECT_TRUE(fs::is_directory(PathOf(".karu.ini.tmp")));
}

// What the folder's watch saw of a save: each event, and the name it concerns.
struct FolderEvent {
  std::uint32_t mask;
  std::string name;
};

std::vector<FolderEvent> EventsOf(int watch) {
  std::vector<FolderEvent> events;
  alignas(inotify_event) char buffer[64 * 1024];
  for (;;) {
    const ssize_t count = ::read(watch, buffer, sizeof buffer);
    if (count <= 0) return events;
    for (const char* at = buffer; at < buffer + count;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      events.push_back({event->mask, event->len > 0 ? std::string(event->name) : std::string()});
      at += sizeof(inotify_event) + event->len;
    }
  }
}

// A kill can leave a name only while one exists: the unnamed way writes the whole new file before
// any new name appears in the folder; the named way writes under a name (what this test must tell
// apart, so that it cannot pass by seeing nothing).
TEST_P(TemporaryFileTest, TheNewFileIsWrittenBeforeItHasAName) {
  const std::string path = PathOf("karu.ini");
  WriteText(path, kOldText);
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, folder_.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO), 0);

  WriteTop(path);
  const std::vector<FolderEvent> events = EventsOf(watch);
  ::close(watch);

  std::vector<std::string> created;
  int writesBeforeAName = 0, writesAfterAName = 0;
  for (const FolderEvent& event : events) {
    if ((event.mask & IN_CREATE) != 0) created.push_back(event.name);
    if ((event.mask & IN_MODIFY) != 0) ++(created.empty() ? writesBeforeAName : writesAfterAName);
  }
  EXPECT_EQ(created, std::vector<std::string>{".karu.ini.tmp"});
  if (GetParam() == Way::kUnnamed) {
    EXPECT_GT(writesBeforeAName, 0);
    EXPECT_EQ(writesAfterAName, 0);
  } else {
    EXPECT_GT(writesAfterAName, 0);
  }
  EXPECT_EQ(ReadText(path), "[Position]\nLeft=5\nTop=3\n; hand-made\n");
  EXPECT_EQ(EntriesOf(folder_), std::set<std::string>{"karu.ini"});
}

INSTANTIATE_TEST_SUITE_P(Ways, TemporaryFileTest, testing::Values(Way::kUnnamed, Way::kNamed),
                         NameOf);

}  // namespace
