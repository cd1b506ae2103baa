// SPDX-License-Identifier: GPL-3.0-or-later
#include "remote/PeerOwner.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>

namespace remote {

namespace {

constexpr std::array<std::uint8_t, 12> kMappedPrefix{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF};

bool IsMapped(const SocketEnd& end) {
  return std::memcmp(end.Address.data(), kMappedPrefix.data(), kMappedPrefix.size()) == 0;
}

/// The end as the kernel prints it: each 32-bit word of the address in the machine's byte order,
/// in upper-case hex, then ":" and the port ("0100007F:13A5" for 127.0.0.1:5029 here).
std::string TableText(const std::uint8_t* address, std::size_t words, std::uint16_t port) {
  std::string text;
  char hex[16];
  for (std::size_t i = 0; i < words; ++i) {
    std::uint32_t word = 0;
    std::memcpy(&word, address + 4 * i, sizeof word);
    std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(word));
    text += hex;
  }
  std::snprintf(hex, sizeof hex, ":%04X", static_cast<unsigned>(port));
  return text + hex;
}

/// The next blank-separated field of line from pos on; empty at the end.
std::string_view NextField(std::string_view line, std::size_t& pos) {
  const std::size_t start = line.find_first_not_of(' ', pos);
  if (start == std::string_view::npos) {
    pos = line.size();
    return {};
  }
  const std::size_t end = std::min(line.find(' ', start), line.size());
  pos = end;
  return line.substr(start, end - start);
}

template <class Number>
bool ParseDecimal(std::string_view text, Number& number) {
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  return !text.empty() && ec == std::errc{} && end == text.data() + text.size();
}

enum class Lookup { NotListed, Listed, Closed };

/// Looks for the row whose own end is ownText and remote end remoteText in one table file.
Lookup FindRow(const std::filesystem::path& file, const std::string& ownText,
               const std::string& remoteText, uid_t& uid) {
  std::ifstream in(file);
  std::string line;
  if (!std::getline(in, line)) return Lookup::NotListed;  // the header, or no such table
  for (std::size_t rows = 0; rows < kMaxListedSockets && std::getline(in, line); ++rows) {
    // sl, own end, remote end, state, queues, timer, retransmits, uid, time-out, inode
    std::size_t pos = 0;
    std::string_view fields[10];
    for (auto& field : fields) field = NextField(line, pos);
    if (fields[1] != ownText || fields[2] != remoteText) continue;
    unsigned long inode = 0;
    if (!ParseDecimal(fields[7], uid) || !ParseDecimal(fields[9], inode)) return Lookup::Closed;
    return inode == 0 ? Lookup::Closed : Lookup::Listed;
  }
  return Lookup::NotListed;
}

}  // namespace

SocketEnd IPv4End(const std::array<std::uint8_t, 4>& address, std::uint16_t port) {
  SocketEnd end;
  std::memcpy(end.Address.data(), kMappedPrefix.data(), kMappedPrefix.size());
  std::memcpy(end.Address.data() + kMappedPrefix.size(), address.data(), address.size());
  end.Port = port;
  return end;
}

bool IsLoopback(const SocketEnd& end) {
  if (IsMapped(end)) return end.Address[12] == 127;
  static constexpr std::array<std::uint8_t, 16> kIPv6Loopback{0, 0, 0, 0, 0, 0, 0, 0,
                                                              0, 0, 0, 0, 0, 0, 0, 1};
  return end.Address == kIPv6Loopback;
}

std::optional<uid_t> PeerOwner(const SocketEnd& local, const SocketEnd& peer,
                               const std::filesystem::path& table) {
  uid_t uid = 0;
  Lookup found = Lookup::NotListed;
  // An IPv4 client is listed in tcp, or in tcp6 under its mapped address when its own socket is
  // an IPv6 one.
  if (IsMapped(peer) && IsMapped(local)) {
    found = FindRow(table / "tcp", TableText(peer.Address.data() + 12, 1, peer.Port),
                    TableText(local.Address.data() + 12, 1, local.Port), uid);
  }
  if (found == Lookup::NotListed) {
    found = FindRow(table / "tcp6", TableText(peer.Address.data(), 4, peer.Port),
                    TableText(local.Address.data(), 4, local.Port), uid);
  }
  if (found != Lookup::Listed) return std::nullopt;
  return uid;
}

bool ServesPeer(std::optional<uid_t> peerOwner, uid_t owner, const SocketEnd& peer) {
  if (peerOwner) return *peerOwner == owner || *peerOwner == 0;
  return !IsLoopback(peer);
}

}  // namespace remote
