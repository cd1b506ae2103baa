// SPDX-License-Identifier: GPL-3.0-or-later
// A terminal someone uses, and the kernel's console, are told from a device's line before any
// open; a device emulator's pseudo-terminal is nobody's terminal.

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

#include "serial/SerialPort.h"
#include "serial/TerminalInUse.h"
#include "tests/support/TerminalSession.h"

using namespace serial;

namespace {

/// A pseudo-terminal whose slave side only its name refers to, as a device emulator leaves it.
struct Pty {
  Pty() {
    int slave = -1;
    char path[128] = {};
    if (openpty(&master, &slave, path, nullptr, nullptr) != 0) return;
    close(slave);
    name = path;
    struct stat status {};
    if (stat(path, &status) == 0) device = status.st_rdev;
  }
  ~Pty() {
    if (master >= 0) close(master);
  }
  int master = -1;
  std::string name;  ///< "/dev/pts/N"
  dev_t device = 0;
};

TEST(TerminalInUseTest, AnEmulatorsPseudoTerminalIsFree) {
  Pty pty;
  ASSERT_NE(pty.device, 0u);
  EXPECT_EQ(TerminalUseOf(pty.device), TerminalUse::Free);
}

TEST(TerminalInUseTest, AnotherProcesssControllingTerminalIsInUse) {
  TerminalSession shell;
  ASSERT_TRUE(shell.Ready());
  struct stat status {};
  ASSERT_EQ(stat(shell.Path().c_str(), &status), 0);
  EXPECT_EQ(TerminalUseOf(status.st_rdev), TerminalUse::Terminal);
}

TEST(TerminalInUseTest, ALineOnOurStandardInputIsInUse) {
  Pty pty;
  ASSERT_NE(pty.device, 0u);
  const int saved = dup(0);
  const int slave = open(pty.name.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  dup2(slave, 0);
  close(slave);
  const TerminalUse use = TerminalUseOf(pty.device);
  dup2(saved, 0);
  close(saved);
  EXPECT_EQ(use, TerminalUse::Terminal);
}

TEST(TerminalInUseTest, ConsolesAreReadFromTheirListing) {
  constexpr char kListing[] =
      "ttyS0                -W- (EC p a)    4:64\n"
      "tty0                 -WU (E  p  )    4:1\n"
      "hvc0                 -W- (E    )  229:0  \n";
  EXPECT_TRUE(ListedAsConsole(kListing, makedev(4, 64)));
  EXPECT_TRUE(ListedAsConsole(kListing, makedev(229, 0)));
  EXPECT_FALSE(ListedAsConsole(kListing, makedev(4, 65)));
  EXPECT_FALSE(ListedAsConsole(kListing, makedev(188, 0)));
  EXPECT_FALSE(ListedAsConsole("", makedev(4, 64)));
  EXPECT_FALSE(ListedAsConsole("garbage\n:\n4:\n:64\nx 4:6x4\n", makedev(4, 64)));
}

// tty_nr packs the minor's low byte, the major and the minor's rest; the command name may hold
// blanks and parentheses.
TEST(TerminalInUseTest, TheControllingTerminalIsReadFromAStatLine) {
  struct Case {
    const char* stat;
    dev_t terminal;
  };
  const Case cases[] = {
      {"4242 (bash) S 1 4242 4242 34816 4242 4194560", makedev(136, 0)},  // pts/0
      {"7 (a) b) (c) R 1 7 7 1083436 7 0", makedev(136, 300)},            // pts/300
      {"9 (getty) S 1 9 9 1025 9 0", makedev(4, 1)},                      // tty1
      {"12 (kworker/0:1) I 2 0 0 0 -1 69238880", 0},                      // none
      {"12 kworker S 2 0 0 1025", 0},                                     // no name
      {"12 (x) S 2 0", 0},                                                // cut short
      {"", 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ControllingTerminalInStat(c.stat), c.terminal) << c.stat;
  }
}

// The port refuses such a line before it opens it, whatever names it.
TEST(TerminalInUseTest, ThePortRefusesAnotherProcesssTerminalAndLeavesItUntouched) {
  TerminalSession shell;
  ASSERT_TRUE(shell.Ready());
  SerialPort port;
  ASSERT_TRUE(port.SetPort(shell.Path()));  // a leading "/dev/" is taken off
  EXPECT_FALSE(port.Open());
  EXPECT_EQ(port.LastFailure(), PortFailure::TerminalInUse);
  EXPECT_EQ(port.Handle, SerialPort::kInvalidHandle);
  EXPECT_EQ(shell.BytesWritten(), 0);
}

}  // namespace
