// SPDX-License-Identifier: GPL-3.0-or-later
// One copy at a time. Where the lock file is found (in process, on private folders), and real
// processes: a second copy's message box answered on a private X server, a copy after a killed
// one, and two copies without a runtime folder under different TMPDIRs.

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/platform/SingleInstance.h"
#include "tests/support/KaruProcess.h"

using namespace app::platform;

namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

constexpr uid_t kSomeOtherUser = 65534;  // nobody

const std::string kPrivateName = "karu-" + std::to_string(geteuid());

/// The path of an open descriptor, as the kernel names it.
std::string PathOf(int fd) {
  std::error_code error;
  const fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  return error ? "" : path.string();
}

class TemporaryFolder {
 public:
  TemporaryFolder() {
    char pattern[] = "/tmp/karu-lock-XXXXXX";
    if (mkdtemp(pattern)) path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// The lock file's place, as the rows set their folders up: runtime/ is $XDG_RUNTIME_DIR,
// root/ stands for /tmp.
struct LockPlaceCase {
  const char* Name;
  void (*Prepare)(const fs::path& runtime, const fs::path& root);
  bool UseRuntime;             ///< $XDG_RUNTIME_DIR names runtime/ (else it is unset)
  const char* ExpectedFolder;  ///< "runtime", "private" (root/karu-UID) or "" for none
  bool NeedsRoot = false;      ///< the row makes files of another user
};

void PrintTo(const LockPlaceCase& row, std::ostream* out) {
  *out << row.Name;
}

void MakeRuntime(const fs::path& runtime, const fs::path&) {
  mkdir(runtime.c_str(), 0700);
}

class LockPlaceTest : public ::testing::TestWithParam<LockPlaceCase> {};

TEST_P(LockPlaceTest, LockFileIsFoundWhereItIsSafe) {
  const LockPlaceCase& row = GetParam();
  if (row.NeedsRoot && geteuid() != 0) GTEST_SKIP() << "needs root to make another user's files";
  TemporaryFolder temp;
  ASSERT_FALSE(temp.Path().empty());
  const fs::path runtime = temp.Path() / "runtime";
  const fs::path root = temp.Path() / "root";
  ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
  row.Prepare(runtime, root);

  const int fd = OpenSingleInstanceLockFile(row.UseRuntime ? runtime.string() : "", root.string());
  const std::string expected =
      std::string(row.ExpectedFolder) == "runtime"   ? (runtime / "karu_app").string()
      : std::string(row.ExpectedFolder) == "private" ? (root / kPrivateName / "karu_app").string()
                                                     : "";
  EXPECT_EQ(fd >= 0 ? PathOf(fd) : "", expected);
  if (fd >= 0) close(fd);

  struct stat info {};
  if (std::string(row.ExpectedFolder) == "private") {
    ASSERT_EQ(lstat((root / kPrivateName).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0700u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, LockPlaceTest,
    ::testing::Values(LockPlaceCase{"RuntimeFolderOfTheUser", MakeRuntime, true, "runtime"},
                      LockPlaceCase{"UnsetRuntimeFallsBackToThePrivateFolder",
                                    [](const fs::path&, const fs::path&) {}, false, "private"},
                      LockPlaceCase{"MissingRuntimeFolder", [](const fs::path&, const fs::path&) {},
                                    true, "private"},
                      LockPlaceCase{"RuntimeIsAFile",
                                    [](const fs::path& runtime, const fs::path&) {
                                      close(open(runtime.c_str(), O_CREAT | O_WRONLY, 0600));
                                    },
                                    true, "private"},
                      LockPlaceCase{"LockFileIsASymlinkInTheRuntimeFolder",
                                    [](const fs::path& runtime, const fs::path& root) {
                                      MakeRuntime(runtime, root);
                                      fs::create_symlink(root / "elsewhere", runtime / "karu_app");
                                    },
                                    true, "private"},
                      LockPlaceCase{"RuntimeFolderOfAnotherUser",
                                    [](const fs::path& runtime, const fs::path& root) {
                                      MakeRuntime(runtime, root);
                                      [[maybe_unused]] int r =
                                          chown(runtime.c_str(), kSomeOtherUser, -1);
                                    },
                                    true, "private", true},
                      LockPlaceCase{"PrivateFolderOpenedUpIsMadePrivateAgain",
                                    [](const fs::path&, const fs::path& root) {
                                      mkdir((root / kPrivateName).c_str(), 0777);
                                      chmod((root / kPrivateName).c_str(), 0777);
                                    },
                                    false, "private"},
                      LockPlaceCase{"PrivateFolderOfAnotherUserIsRefused",
                                    [](const fs::path&, const fs::path& root) {
                                      mkdir((root / kPrivateName).c_str(), 0700);
                                      [[maybe_unused]] int r =
                                          chown((root / kPrivateName).c_str(), kSomeOtherUser, -1);
                                    },
                                    false, "", true},
                      LockPlaceCase{"PrivateNameThatIsAFileIsRefused",
                                    [](const fs::path&, const fs::path& root) {
                                      close(open((root / kPrivateName).c_str(), O_CREAT | O_WRONLY,
                                                 0600));
                                    },
                                    false, ""},
                      LockPlaceCase{"PrivateNameThatIsASymlinkIsRefused",
                                    [](const fs::path&, const fs::path& root) {
                                      mkdir((root / "mine").c_str(), 0700);
                                      fs::create_symlink(root / "mine", root / kPrivateName);
                                    },
                                    false, ""},
                      LockPlaceCase{"LockFileThatIsASymlinkInThePrivateFolderIsRefused",
                                    [](const fs::path&, const fs::path& root) {
                                      mkdir((root / kPrivateName).c_str(), 0700);
                                      fs::create_symlink(root / "target",
                                                         root / kPrivateName / "karu_app");
                                    },
                                    false, ""}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(LockPlaceTest, SymlinkedLockFileIsNeverFollowed) {
  TemporaryFolder temp;
  const fs::path runtime = temp.Path() / "runtime";
  MakeRuntime(runtime, {});
  fs::create_symlink(temp.Path() / "target", runtime / "karu_app");
  const int fd = OpenSingleInstanceLockFile(runtime.string(), (temp.Path() / "root").string());
  if (fd >= 0) close(fd);
  EXPECT_FALSE(fs::exists(temp.Path() / "target"));  // nothing made where the link points
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sandbox.Ready()) << "build the karu target first"; }

  ChildProcess StartOffscreen() { return sandbox.Start({}, {"QT_QPA_PLATFORM=offscreen"}); }

  /// Whether the child has taken the lock in the sandbox's runtime folder.
  bool HoldsTheLock(const ChildProcess& child, const fs::path& lockFile) const {
    struct stat info {};
    if (stat(lockFile.c_str(), &info) != 0) return false;
    return HoldsLock(child.Pid(), info.st_ino);
  }
  bool HoldsTheLock(const ChildProcess& child) const {
    return HoldsTheLock(child, sandbox.Runtime() / "karu_app");
  }

  std::vector<std::string> FilesBesideTheProgram() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(sandbox.Program().parent_path())) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  KaruSandbox sandbox;
};

TEST_F(SingleInstanceTest, SecondCopyShowsItsBoxAndEndsWithZeroTouchingNothing) {
  ASSERT_TRUE(OnPath("Xvfb") && OnPath("xdotool")) << "install xvfb and xdotool (scripts/deps)";
  // The first copy runs; without a port it waits in its NG message, which is running all the same.
  ChildProcess first = StartOffscreen();
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(Eventually([&] { return HoldsTheLock(first); }));

  PrivateXServer x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
  ChildProcess second = sandbox.Start({}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Display()});
  ASSERT_TRUE(second.Started());

  // Its box, captioned with the application title, is all it shows.
  std::string box;
  const bool boxShown = Eventually([&] {
    box = x.ShownWindows("^Karu$");
    return !box.empty();
  });
  if (!boxShown) {
    const std::optional<int> ended = second.WaitExit(milliseconds{0});
    FAIL() << "no box on " << x.Display() << "; the second copy "
           << (ended ? "ended with wait status " + std::to_string(*ended) : "still runs");
  }
  box = box.substr(0, box.find('\n'));
  EXPECT_EQ(x.ShownWindows("KARU Ver"), "");
  EXPECT_FALSE(second.WaitExit(milliseconds{0}).has_value());  // the box waits for the user

  // OK ends it; the key is sent again in case the box was not yet taking keys.
  std::optional<int> status;
  ASSERT_TRUE(Eventually([&] {
    x.PressReturn(box);
    status = second.WaitExit(milliseconds{200});
    return status.has_value();
  }));
  EXPECT_EQ(ExitCode(*status), 0);

  EXPECT_EQ(FilesBesideTheProgram(), std::vector<std::string>{"karu"});  // no settings file
  EXPECT_TRUE(HoldsTheLock(first));                                      // the first runs on
  EXPECT_FALSE(first.WaitExit(milliseconds{0}).has_value());
}

TEST_F(SingleInstanceTest, CopyStartedAfterTheFirstWasKilledRuns) {
  ChildProcess first = StartOffscreen();
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(Eventually([&] { return HoldsTheLock(first); }));
  first.Kill();  // SIGKILL: nothing of the program runs on the way out

  ChildProcess next = StartOffscreen();
  ASSERT_TRUE(next.Started());
  EXPECT_TRUE(Eventually([&] { return HoldsTheLock(next); }));
  EXPECT_FALSE(next.WaitExit(milliseconds{1500}).has_value());  // it runs on
}

// The real /tmp/karu-UID, the folder every copy of this user without a runtime folder shares.
TEST_F(SingleInstanceTest, TwoCopiesWithoutRuntimeFolderUnderDifferentTmpdirsFindOneLock) {
  const fs::path lockFile = fs::path(kSingleInstanceFallbackRoot) / kPrivateName / "karu_app";
  const int probe = OpenSingleInstanceLockFile("", kSingleInstanceFallbackRoot);
  ASSERT_GE(probe, 0) << "no private lock folder under " << kSingleInstanceFallbackRoot;
  const bool free = flock(probe, LOCK_EX | LOCK_NB) == 0;
  close(probe);
  if (!free) GTEST_SKIP() << "a KARU of this user without a runtime folder is running";

  fs::create_directories(sandbox.Folder() / "tmp1");
  fs::create_directories(sandbox.Folder() / "tmp2");
  ChildProcess first = sandbox.Start({}, {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR",
                                          "TMPDIR=" + (sandbox.Folder() / "tmp1").string()});
  ASSERT_TRUE(first.Started());
  ASSERT_TRUE(Eventually([&] { return HoldsTheLock(first, lockFile); }));

  // The second finds the lock taken: its box is all it shows.
  ASSERT_TRUE(OnPath("Xvfb") && OnPath("xdotool")) << "install xvfb and xdotool (scripts/deps)";
  PrivateXServer x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
  ChildProcess second =
      sandbox.Start({}, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Display(), "XDG_RUNTIME_DIR",
                         "TMPDIR=" + (sandbox.Folder() / "tmp2").string()});
  ASSERT_TRUE(second.Started());
  ASSERT_TRUE(Eventually([&] { return !x.ShownWindows("^Karu$").empty(); }))
      << "no box; errors: " << sandbox.Errors();
  EXPECT_EQ(x.ShownWindows("KARU Ver"), "");
  EXPECT_FALSE(HoldsTheLock(second, lockFile));
  EXPECT_TRUE(HoldsTheLock(first, lockFile));

  // A request to end reaches the box's loop: it ends at once, with no window to save.
  second.Signal(SIGTERM);
  const std::optional<int> status = second.WaitExit(kProcessPatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 0);
  EXPECT_EQ(FilesBesideTheProgram(), std::vector<std::string>{"karu"});
  EXPECT_FALSE(first.WaitExit(milliseconds{0}).has_value());
}

}  // namespace
