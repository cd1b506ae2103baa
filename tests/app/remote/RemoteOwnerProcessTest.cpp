// SPDX-License-Identifier: GPL-3.0-or-later
// The real karu with --remote and a client of another user of this machine: refused with one
// line on standard error while the owner is served, served with --remote-any-user, and still
// refused from the loopback interface when --remote-bind opens every address, which is warned of.

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "tests/app/remote/ForeignClient.h"
#include "tests/support/KaruProcess.h"
#include "tests/support/PseudoTerminal.h"

namespace {

constexpr int kReplyTimeoutMs = 5000;

/// A TCP port that nothing listens on now, on any address. Picked at random above the kernel's
/// usual ephemeral range's start rather than by binding port 0, whose picks follow one another
/// closely, so that tests starting at the same moment do not pick the same port.
std::uint16_t FreePort() {
  std::mt19937 random(static_cast<std::uint32_t>(getpid()) ^ std::random_device{}());
  std::uniform_int_distribution<int> pick(20000, 31999);
  for (int attempt = 0; attempt < 200; ++attempt) {
    const auto port = static_cast<std::uint16_t>(pick(random));
    const int probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(port);
    const bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(probe);
    if (free) return port;
  }
  return 0;
}

/// This process's own client of 127.0.0.1:port; closed when it goes.
class OwnClient {
 public:
  explicit OwnClient(std::uint16_t port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    connected_ =
        fd_ >= 0 && connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~OwnClient() {
    if (fd_ >= 0) close(fd_);
  }
  OwnClient(const OwnClient&) = delete;
  OwnClient& operator=(const OwnClient&) = delete;

  bool Connected() const { return connected_; }
  /// Sends one command line and returns the reply line, or "" when none comes within the bound.
  std::string Query(const std::string& line) {
    if (!connected_ || write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
      return {};
    }
    std::string reply;
    char byte = 0;
    pollfd entry{fd_, POLLIN, 0};
    while (poll(&entry, 1, kReplyTimeoutMs) == 1 && read(fd_, &byte, 1) == 1) {
      reply += byte;
      if (byte == '\n') return reply;
    }
    return {};
  }

 private:
  int fd_;
  bool connected_ = false;
};

struct OwnerCase {
  const char* Name;
  std::vector<std::string> Options;  ///< besides --remote PORT
  bool StrangerServed;
  std::string Errors;  ///< a line standard error must hold
};

void PrintTo(const OwnerCase& row, std::ostream* out) {
  *out << row.Name;
}

class RemoteOwnerProcessTest : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(RemoteOwnerProcessTest, ServesTheOwnerAndAnotherUserOnlyWhenAsked) {
  const OwnerCase& row = GetParam();
  if (!ForeignClient::CanRun()) GTEST_SKIP() << "only root can run a client as another user";
  KaruSandbox sandbox;
  ASSERT_TRUE(sandbox.Ready()) << "build the karu target first";
  PseudoTerminal device;
  ASSERT_TRUE(device.Ready());
  const std::uint16_t port = FreePort();
  ASSERT_NE(port, 0);
  std::vector<std::string> options{"--port", device.PortName(), "--baud",
                                   "57600",  "--remote",        std::to_string(port)};
  options.insert(options.end(), row.Options.begin(), row.Options.end());
  ChildProcess karu = sandbox.Start(options, {"QT_QPA_PLATFORM=offscreen"});
  ASSERT_TRUE(karu.Started());

  std::optional<OwnClient> owner;
  ASSERT_TRUE(Eventually([&] {
    device.Drain();
    owner.emplace(port);
    return owner->Connected();
  })) << sandbox.Errors();
  EXPECT_EQ(owner->Query("*IDN?\n").rfind("KARU,KARU,0,", 0), 0u);

  ForeignClient stranger(port);
  ASSERT_TRUE(Eventually([&] { return stranger.Ended(); }));
  EXPECT_EQ(stranger.ExitStatus(), 0) << "the client did not connect";
  const std::string received = stranger.Received();
  const std::string refusal =
      "karu: remote control: refused a connection from uid 65534 (not the owner)\n";
  if (row.StrangerServed) {
    EXPECT_EQ(received.rfind("KARU,KARU,0,", 0), 0u) << received;
    EXPECT_EQ(owner->Query("PILE?\n"), "1\n");
    EXPECT_EQ(sandbox.Errors().find(refusal), std::string::npos) << sandbox.Errors();
  } else {
    EXPECT_EQ(received, "");
    EXPECT_EQ(owner->Query("PILE?\n"), "0\n");
    EXPECT_TRUE(Eventually([&] { return sandbox.Errors().find(refusal) != std::string::npos; }))
        << sandbox.Errors();
  }
  EXPECT_NE(sandbox.Errors().find(row.Errors), std::string::npos) << sandbox.Errors();
}

INSTANTIATE_TEST_SUITE_P(
    Options, RemoteOwnerProcessTest,
    ::testing::Values(OwnerCase{"OwnerOnly", {}, false, ""},
                      OwnerCase{"AnyUser", {"--remote-any-user"}, true, ""},
                      OwnerCase{"EveryAddress",
                                {"--remote-bind", "0.0.0.0"},
                                false,
                                "karu: remote control: warning: listening on 0.0.0.0 port "}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
