// SPDX-License-Identifier: GPL-3.0-or-later
// Which names are a pseudo-terminal's own (its number, whoever holds it now) and which name a
// device through a link: the quiet reconnection retries only the latter.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "serial/SerialLineDevice.h"
#include "tests/support/PseudoTerminal.h"
#include "tests/support/StableLink.h"

using namespace serial;

namespace {

struct NameCase {
  const char* what;
  const char* name;  ///< after "/dev/"; "$pts" stands for a live pseudo-terminal's name, "$link"
                     ///< for a link to it, "$dangling" for a link to a number no pty may have
  bool ownName;
};

class PseudoTerminalNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(PseudoTerminalNameTest, OnlyThePtysOwnNameIsItsNumber) {
  PseudoTerminal device;
  ASSERT_TRUE(device.Ready());
  std::string name = GetParam().name;
  std::optional<StableLink> link;
  if (name == "$pts") name = device.PortName();
  if (name == "$pts//") name = "pts//" + device.PortName().substr(4);
  if (name == "$link" || name == "$dangling") {
    link.emplace(name == "$link" ? "/dev/" + device.PortName() : "/dev/pts/1048575");
    if (!link->Ready()) GTEST_SKIP() << "/dev/shm cannot take the link";
    name = link->PortName();
  }
  EXPECT_EQ(NamesPseudoTerminalItself(("/dev/" + name).c_str()), GetParam().ownName) << name;
}

// "pts/1048575" is the top of the kernel's range: whether a pty has it now or not, it is a number.
INSTANTIATE_TEST_SUITE_P(Names, PseudoTerminalNameTest,
                         testing::Values(NameCase{"LivePty", "$pts", true},
                                         NameCase{"LivePtyWithADoubledSlash", "$pts//", true},
                                         NameCase{"NumberInDevpts", "pts/1048575", true},
                                         NameCase{"LinkToALivePty", "$link", false},
                                         NameCase{"LinkToANumber", "$dangling", false},
                                         NameCase{"AdapterNotPluggedIn", "ttyUSB_KARU_absent",
                                                  false},
                                         NameCase{"Multiplexer", "pts/ptmx", false},
                                         NameCase{"NotATerminal", "null", false}),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
