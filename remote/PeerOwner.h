// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who may drive the instrument: the owner of a client's socket, as the kernel's socket table
// tells it for a connection from this machine (/proc/net/tcp and tcp6), and the rule that serves
// only KARU's own user and root there. A plain read of two files, bounded; no sockets opened.

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>

namespace remote {

/// One end of a TCP connection; an IPv4 address is held as ::ffff:a.b.c.d.
struct SocketEnd {
  std::array<std::uint8_t, 16> Address{};  ///< in network order
  std::uint16_t Port = 0;
};

/// An IPv4 end (address bytes in network order, as in a sockaddr_in) as a SocketEnd.
SocketEnd IPv4End(const std::array<std::uint8_t, 4>& address, std::uint16_t port);
/// Whether the end is on the loopback interface: 127.0.0.0/8 (mapped too) or ::1.
bool IsLoopback(const SocketEnd& end);

/// Rows of each table read at most, so that a machine with very many sockets never holds up the
/// event loop; a client listed beyond them is unknown.
constexpr std::size_t kMaxListedSockets = 16384;

/// The user id that owns the client's socket of a connection accepted here: the socket listed
/// with `peer` as its own end and `local` as its remote end, in `table`/tcp or `table`/tcp6.
/// Nothing when none is listed (a host elsewhere, or past kMaxListedSockets) or when the listed
/// socket has no file left (a client that already closed: the kernel lists such sockets as uid 0).
std::optional<uid_t> PeerOwner(const SocketEnd& local, const SocketEnd& peer,
                               const std::filesystem::path& table = "/proc/net");

/// Whether a client is served when only the owner may drive KARU: a client listed on this
/// machine when its socket is the owner's or root's; an unlisted one only when it is not on the
/// loopback interface, that is a host elsewhere, which no check can tell.
bool ServesPeer(std::optional<uid_t> peerOwner, uid_t owner, const SocketEnd& peer);

}  // namespace remote
