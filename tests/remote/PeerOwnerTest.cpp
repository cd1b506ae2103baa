// SPDX-License-Identifier: GPL-3.0-or-later
// The owner of a client's socket, read from the kernel's socket table for real loopback
// connections (IPv4, IPv6, an IPv4 client of a dual-stack server, a client of another user, a
// client that already closed), from a damaged table, and the rule that serves the owner only.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "remote/PeerOwner.h"

using remote::IPv4End;
using remote::PeerOwner;
using remote::ServesPeer;
using remote::SocketEnd;

namespace {

constexpr uid_t kNobody = 65534;
constexpr int kAcceptTimeoutMs = 5000;

SocketEnd EndOf(const sockaddr_storage& address) {
  SocketEnd end;
  if (address.ss_family == AF_INET) {
    const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
    std::array<std::uint8_t, 4> bytes{};
    std::memcpy(bytes.data(), &v4.sin_addr, bytes.size());
    return IPv4End(bytes, ntohs(v4.sin_port));
  }
  const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
  std::memcpy(end.Address.data(), &v6.sin6_addr, end.Address.size());
  end.Port = ntohs(v6.sin6_port);
  return end;
}

/// A descriptor closed when it goes.
struct Fd {
  explicit Fd(int value = -1) : fd(value) {}
  ~Fd() {
    if (fd >= 0) close(fd);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int fd;
};

/// A listening socket on a loopback address and the server's side of one accepted connection.
class LoopbackServer {
 public:
  /// family AF_INET listens on 127.0.0.1, AF_INET6 on ::1, or on :: with dualStack.
  LoopbackServer(int family, bool dualStack = false) : listener_(socket(family, SOCK_STREAM, 0)) {
    sockaddr_storage address{};
    socklen_t size = 0;
    if (family == AF_INET) {
      auto& v4 = reinterpret_cast<sockaddr_in&>(address);
      v4.sin_family = AF_INET;
      v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      size = sizeof v4;
    } else {
      auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
      v6.sin6_family = AF_INET6;
      v6.sin6_addr = dualStack ? in6addr_any : in6addr_loopback;
      const int only = dualStack ? 0 : 1;
      setsockopt(listener_.fd, IPPROTO_IPV6, IPV6_V6ONLY, &only, sizeof only);
      size = sizeof v6;
    }
    ready_ = listener_.fd >= 0 &&
             bind(listener_.fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
             listen(listener_.fd, 4) == 0;
    size = sizeof address;
    ready_ = ready_ && getsockname(listener_.fd, reinterpret_cast<sockaddr*>(&address), &size) == 0;
    port_ = family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in&>(address).sin_port)
                              : ntohs(reinterpret_cast<sockaddr_in6&>(address).sin6_port);
  }

  bool Ready() const { return ready_; }

  /// A client socket of the family, connected to this server on the loopback address.
  int Connect(int family) const {
    const int client = socket(family, SOCK_STREAM, 0);
    sockaddr_storage address{};
    socklen_t size = 0;
    if (family == AF_INET) {
      auto& v4 = reinterpret_cast<sockaddr_in&>(address);
      v4.sin_family = AF_INET;
      v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      v4.sin_port = htons(port_);
      size = sizeof v4;
    } else {
      auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
      v6.sin6_family = AF_INET6;
      v6.sin6_addr = in6addr_loopback;
      v6.sin6_port = htons(port_);
      size = sizeof v6;
    }
    if (client >= 0 && connect(client, reinterpret_cast<sockaddr*>(&address), size) != 0) {
      close(client);
      return -1;
    }
    return client;
  }

  /// Accepts the next connection (within a bound) and keeps its two ends; false when none came.
  bool Accept() {
    pollfd entry{listener_.fd, POLLIN, 0};
    if (poll(&entry, 1, kAcceptTimeoutMs) != 1) return false;
    accepted_.fd = accept(listener_.fd, nullptr, nullptr);
    sockaddr_storage local{}, peer{};
    socklen_t localSize = sizeof local, peerSize = sizeof peer;
    if (accepted_.fd < 0 ||
        getsockname(accepted_.fd, reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
        getpeername(accepted_.fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0) {
      return false;
    }
    local_ = EndOf(local);
    peer_ = EndOf(peer);
    return true;
  }

  /// The owner of the accepted connection's client socket, as the server would look it up.
  std::optional<uid_t> Owner() const { return PeerOwner(local_, peer_); }
  const SocketEnd& Local() const { return local_; }
  const SocketEnd& Peer() const { return peer_; }

 private:
  Fd listener_;
  Fd accepted_;
  bool ready_ = false;
  std::uint16_t port_ = 0;
  SocketEnd local_, peer_;
};

struct FamilyCase {
  const char* Name;
  int ServerFamily;
  bool DualStack;
  int ClientFamily;
};

class PeerOwnerOfALoopbackClientTest : public ::testing::TestWithParam<FamilyCase> {};

TEST_P(PeerOwnerOfALoopbackClientTest, IsThisProcessUser) {
  const FamilyCase& row = GetParam();
  LoopbackServer server(row.ServerFamily, row.DualStack);
  if (!server.Ready()) GTEST_SKIP() << "no " << row.Name << " loopback here";
  const Fd client(server.Connect(row.ClientFamily));
  ASSERT_GE(client.fd, 0);
  ASSERT_TRUE(server.Accept());
  EXPECT_TRUE(remote::IsLoopback(server.Peer()));
  EXPECT_EQ(server.Owner(), geteuid());
}

INSTANTIATE_TEST_SUITE_P(
    Families, PeerOwnerOfALoopbackClientTest,
    ::testing::Values(FamilyCase{"IPv4", AF_INET, false, AF_INET},
                      FamilyCase{"IPv6", AF_INET6, false, AF_INET6},
                      // The server sees ::ffff:127.0.0.1 while the client is listed in tcp.
                      FamilyCase{"IPv4ClientOfADualStackServer", AF_INET6, true, AF_INET}),
    [](const auto& info) { return std::string(info.param.Name); });

TEST(PeerOwnerTest, AClientOfAnotherUserIsThatUser) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can run a client as another user";
  LoopbackServer server(AF_INET);
  ASSERT_TRUE(server.Ready());
  int done[2];
  ASSERT_EQ(pipe(done), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(done[1]);
    if (setresgid(kNobody, kNobody, kNobody) != 0 || setresuid(kNobody, kNobody, kNobody) != 0) {
      _exit(1);
    }
    const int client = server.Connect(AF_INET);
    char byte = 0;
    while (client >= 0 && read(done[0], &byte, 1) > 0) {
    }
    _exit(client >= 0 ? 0 : 2);
  }
  close(done[0]);
  const bool accepted = server.Accept();
  const std::optional<uid_t> owner = accepted ? server.Owner() : std::nullopt;
  close(done[1]);  // the child may go
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(accepted) << "the child's client did not connect";
  EXPECT_EQ(owner, kNobody);
  EXPECT_FALSE(ServesPeer(owner, geteuid(), server.Peer()));
}

TEST(PeerOwnerTest, AClientThatAlreadyClosedIsUnknown) {
  // The kernel lists a closed client's socket with uid 0, which must not pass for root.
  LoopbackServer server(AF_INET);
  ASSERT_TRUE(server.Ready());
  {
    const Fd client(server.Connect(AF_INET));
    ASSERT_GE(client.fd, 0);
    ASSERT_TRUE(server.Accept());
  }
  EXPECT_EQ(server.Owner(), std::nullopt);
  EXPECT_FALSE(ServesPeer(server.Owner(), geteuid(), server.Peer()));
}

TEST(PeerOwnerTest, AConnectionNotListedIsUnknown) {
  LoopbackServer server(AF_INET);
  ASSERT_TRUE(server.Ready());
  const Fd client(server.Connect(AF_INET));
  ASSERT_TRUE(server.Accept());
  SocketEnd elsewhere = server.Peer();
  elsewhere.Port = static_cast<std::uint16_t>(elsewhere.Port ^ 1);
  EXPECT_EQ(PeerOwner(server.Local(), elsewhere), std::nullopt);
  EXPECT_EQ(PeerOwner(server.Local(), server.Peer(), "/nonexistent"), std::nullopt);
}

TEST(PeerOwnerTest, ADamagedTableNeverPassesForAnOwner) {
  const std::filesystem::path table =
      std::filesystem::temp_directory_path() / ("karu-peer-table-" + std::to_string(getpid()));
  std::filesystem::create_directories(table);
  // Client 127.0.0.1:40000 (9C40) to server 127.0.0.1:5025 (13A1), as this machine prints them.
  const SocketEnd server = IPv4End({127, 0, 0, 1}, 5025);
  const SocketEnd client = IPv4End({127, 0, 0, 1}, 40000);
  std::uint32_t word = 0;
  std::memcpy(&word, server.Address.data() + 12, 4);
  char own[32], remoteEnd[32];
  std::snprintf(own, sizeof own, "%08X:9C40", static_cast<unsigned>(word));
  std::snprintf(remoteEnd, sizeof remoteEnd, "%08X:13A1", static_cast<unsigned>(word));
  const std::string row = std::string("   1: ") + own + " " + remoteEnd + " 01 0:0 0:0 0 ";
  const auto ownerWith = [&](const std::string& rows) {
    std::ofstream(table / "tcp") << "  sl  local_address rem_address   st ...\n" << rows;
    return PeerOwner(server, client, table);
  };
  EXPECT_EQ(ownerWith(row + "1000 0 4242\n"), 1000u);
  EXPECT_EQ(ownerWith("garbage\n\n   0: x\n" + row + "1000 0 4242\n"), 1000u);
  EXPECT_EQ(ownerWith(row + "0 0 0\n"), std::nullopt);  // no file: a closed client
  EXPECT_EQ(ownerWith(row + "1000\n"), std::nullopt);   // cut short
  EXPECT_EQ(ownerWith(row + "-1 0 4242\n"), std::nullopt);
  EXPECT_EQ(ownerWith(""), std::nullopt);
  std::filesystem::remove_all(table);
}

struct ServesCase {
  const char* Name;
  std::optional<uid_t> PeerOwner;
  SocketEnd Peer;
  bool Served;
};

class ServesPeerTest : public ::testing::TestWithParam<ServesCase> {};

TEST_P(ServesPeerTest, ServesTheOwnerAndRootOnly) {
  const ServesCase& row = GetParam();
  EXPECT_EQ(ServesPeer(row.PeerOwner, 1000, row.Peer), row.Served);
}

const SocketEnd kLoopback = IPv4End({127, 0, 0, 1}, 40000);
const SocketEnd kOtherLoopback = IPv4End({127, 1, 2, 3}, 40000);
const SocketEnd kIPv6Loopback = [] {
  SocketEnd end;
  end.Address[15] = 1;
  return end;
}();
const SocketEnd kOtherHost = IPv4End({192, 168, 1, 20}, 40000);

INSTANTIATE_TEST_SUITE_P(
    Peers, ServesPeerTest,
    ::testing::Values(ServesCase{"Owner", 1000, kLoopback, true},
                      ServesCase{"Root", 0, kLoopback, true},
                      ServesCase{"OtherUser", 1001, kLoopback, false},
                      ServesCase{"OtherUserOnThisMachinesOtherAddress", 1001, kOtherHost, false},
                      ServesCase{"UnknownOnLoopback", std::nullopt, kLoopback, false},
                      ServesCase{"UnknownOnAnotherLoopbackAddress", std::nullopt, kOtherLoopback,
                                 false},
                      ServesCase{"UnknownOnIPv6Loopback", std::nullopt, kIPv6Loopback, false},
                      ServesCase{"AnotherHost", std::nullopt, kOtherHost, true}),
    [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
