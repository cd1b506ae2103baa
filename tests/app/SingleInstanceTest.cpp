// One copy at a time, with real processes: a copy of the program in a private folder (so that its
// settings file lands there) and a private runtime folder (so that parallel tests hold their own
// lock). The second copy's message box is answered on a private X server.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr milliseconds kStartTimeout{15000};  // a cold start of Qt under load can be slow
constexpr milliseconds kPollStep{20};
// The X server's end of its display pipe. A fresh pipe never takes 3 for its write end (its read
// end comes first), so the dup2 onto it always happens and clears close-on-exec.
constexpr int kDisplayFd = 3;

/// The environment of this process with some variables replaced.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& overrides) {
  std::vector<std::string> result;
  for (char** entry = environ; *entry; ++entry) {
    const std::string variable(*entry);
    const std::string name = variable.substr(0, variable.find('='));
    bool replaced = false;
    for (const std::string& override : overrides) {
      replaced = replaced || override.substr(0, override.find('=')) == name;
    }
    if (!replaced) result.push_back(variable);
  }
  result.insert(result.end(), overrides.begin(), overrides.end());
  return result;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

/// A child process that is killed and reaped when it goes out of scope.
class Child {
 public:
  Child(std::vector<std::string> argv, std::vector<std::string> environment) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The children's chatter (Qt's warnings) stays out of the test's output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const std::vector<char*> args = Pointers(argv);
    const std::vector<char*> env = Pointers(environment);
    if (posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
  }
  ~Child() { Kill(); }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t Pid() const { return pid_; }
  bool Started() const { return pid_ > 0; }

  /// The wait status once the child has ended within timeout; nothing while it still runs.
  std::optional<int> WaitExit(milliseconds timeout) {
    const auto deadline = Clock::now() + timeout;
    while (pid_ > 0) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return status;
      }
      if (Clock::now() >= deadline) break;
      std::this_thread::sleep_for(kPollStep);
    }
    return std::nullopt;
  }

  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

/// Whether process pid holds an flock on the file with this inode, as the kernel lists it.
bool HoldsLock(pid_t pid, ino_t inode) {
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string id, type, advisory, mode, owner, device;
    fields >> id >> type;
    if (type == "->") continue;  // a waiter, not a holder
    fields >> advisory >> mode >> owner >> device;
    if (type != "FLOCK" || owner != std::to_string(pid)) continue;
    const std::string inodeText = device.substr(device.rfind(':') + 1);
    if (inodeText == std::to_string(inode)) return true;
  }
  return false;
}

/// Polls condition until it holds or timeout passes.
template <class Condition>
bool Eventually(Condition condition, milliseconds timeout = kStartTimeout) {
  const auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kPollStep);
  }
  return true;
}

/// Runs a shell command line and returns what it printed.
std::string Output(const std::string& command) {
  std::string text;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
    pclose(pipe);
  }
  return text;
}

bool OnPath(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

/// A private X server on a free display, for as long as the object lives.
class PrivateXServer {
 public:
  PrivateXServer() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end alone goes to the server, as a plain (inherited) descriptor.
    posix_spawn_file_actions_adddup2(&actions, fds[1], kDisplayFd);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> argv = {"Xvfb",      "-displayfd", std::to_string(kDisplayFd),
                                     "-nolisten", "tcp",        "-screen",
                                     "0",         "800x600x24"};
    const std::vector<char*> args = Pointers(argv);
    if (posix_spawnp(&pid_, "Xvfb", &actions, nullptr, args.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    // Xvfb writes its display number and a newline once it accepts clients. The pipe stays open
    // as long as the server runs: a write into a closed pipe would end it.
    displayPipe_ = fds[0];
    std::string number;
    const auto deadline = Clock::now() + kStartTimeout;
    while (pid_ > 0 && number.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd entry{displayPipe_, POLLIN, 0};
      char chunk[16];
      if (poll(&entry, 1, static_cast<int>(kPollStep.count())) <= 0) continue;
      const ssize_t n = read(displayPipe_, chunk, sizeof chunk);
      if (n <= 0) break;  // the server ended
      number.append(chunk, static_cast<std::size_t>(n));
    }
    const std::size_t end = number.find('\n');
    if (end != std::string::npos) display_ = ":" + number.substr(0, end);
  }
  ~PrivateXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
    if (displayPipe_ >= 0) close(displayPipe_);
  }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  const std::string& Display() const { return display_; }  ///< empty when it did not start

  /// Ids of the shown windows whose whole title matches the pattern.
  std::string ShownWindows(const std::string& titlePattern) const {
    return Output("DISPLAY=" + display_ + " xdotool search --onlyvisible --name '" + titlePattern +
                  "' 2>/dev/null");
  }

  void PressReturn(const std::string& window) const {
    Output("DISPLAY=" + display_ + " xdotool key --window " + window + " Return 2>/dev/null");
  }

 private:
  pid_t pid_ = -1;
  int displayPipe_ = -1;
  std::string display_;
};

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/karu-single-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    runtime = folder / "run";
    bin = folder / "bin";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    fs::create_directories(bin);
    const fs::path built = fs::path(KARU_BINARY_DIR) / "karu";
    ASSERT_TRUE(fs::exists(built)) << "build the karu target first: " << built;
    fs::copy_file(built, bin / "karu");
  }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  /// Starts the copy of the program; extra variables choose its display.
  std::unique_ptr<Child> Start(std::vector<std::string> display) {
    display.push_back("XDG_RUNTIME_DIR=" + runtime.string());
    return std::make_unique<Child>(std::vector<std::string>{(bin / "karu").string()},
                                   EnvironmentWith(display));
  }

  std::unique_ptr<Child> StartOffscreen() { return Start({"QT_QPA_PLATFORM=offscreen"}); }

  /// Whether the child has taken the lock that marks a running copy.
  bool HoldsTheLock(const Child& child) const {
    struct stat info {};
    if (stat((runtime / "karu_app").c_str(), &info) != 0) return false;
    return HoldsLock(child.Pid(), info.st_ino);
  }

  std::vector<std::string> FilesBesideTheProgram() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(bin)) {
      names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path folder, runtime, bin;
};

TEST_F(SingleInstanceTest, SecondCopyShowsItsBoxAndEndsWithZeroTouchingNothing) {
  ASSERT_TRUE(OnPath("Xvfb") && OnPath("xdotool")) << "install xvfb and xdotool (scripts/deps)";
  // The first copy runs; without a port it waits in its NG message, which is running all the same.
  auto first = StartOffscreen();
  ASSERT_TRUE(first->Started());
  ASSERT_TRUE(Eventually([&] { return HoldsTheLock(*first); }));

  PrivateXServer x;
  ASSERT_FALSE(x.Display().empty()) << "Xvfb did not start";
  auto second = Start({"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.Display()});
  ASSERT_TRUE(second->Started());

  // Its box, captioned with the application title, is all it shows.
  std::string box;
  const bool boxShown = Eventually([&] {
    box = x.ShownWindows("^Karu$");
    return !box.empty();
  });
  if (!boxShown) {
    const std::optional<int> ended = second->WaitExit(milliseconds{0});
    FAIL() << "no box on " << x.Display() << "; the second copy "
           << (ended ? "ended with wait status " + std::to_string(*ended) : "still runs");
  }
  box = box.substr(0, box.find('\n'));
  EXPECT_EQ(x.ShownWindows("KARU Ver"), "");
  EXPECT_FALSE(second->WaitExit(milliseconds{0}).has_value());  // the box waits for the user

  // OK ends it; the key is sent again in case the box was not yet taking keys.
  std::optional<int> status;
  ASSERT_TRUE(Eventually([&] {
    x.PressReturn(box);
    status = second->WaitExit(milliseconds{200});
    return status.has_value();
  }));
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0);

  EXPECT_EQ(FilesBesideTheProgram(), std::vector<std::string>{"karu"});  // no settings file
  EXPECT_TRUE(HoldsTheLock(*first));                                     // the first runs on
  EXPECT_FALSE(first->WaitExit(milliseconds{0}).has_value());
}

TEST_F(SingleInstanceTest, CopyStartedAfterTheFirstWasKilledRuns) {
  auto first = StartOffscreen();
  ASSERT_TRUE(first->Started());
  ASSERT_TRUE(Eventually([&] { return HoldsTheLock(*first); }));
  first->Kill();  // SIGKILL: nothing of the program runs on the way out

  auto next = StartOffscreen();
  ASSERT_TRUE(next->Started());
  EXPECT_TRUE(Eventually([&] { return HoldsTheLock(*next); }));
  EXPECT_FALSE(next->WaitExit(milliseconds{1500}).has_value());  // it runs on
}

}  // namespace
