// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/remote/RemoteServer.h"

#include <unistd.h>

#include <QTcpSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "remote/PeerOwner.h"

namespace app::remote {

namespace {

::remote::SocketEnd EndOf(const QHostAddress& address, quint16 port) {
  ::remote::SocketEnd end;
  const Q_IPV6ADDR bytes = address.toIPv6Address();  // an IPv4 address comes mapped
  std::memcpy(end.Address.data(), bytes.c, end.Address.size());
  end.Port = port;
  return end;
}

}  // namespace

struct RemoteServer::Client {
  Client(QTcpSocket* s, ::remote::RemotePanel& panel, const std::string& identity)
      : socket(s), session(panel, identity) {}
  Client(QTcpSocket* s, ::remote::RemotePanel& panel, ::remote::RemoteAnalysis& analysis,
         const std::string& identity)
      : socket(s), session(panel, analysis, identity) {}
  QTcpSocket* socket;  ///< owned by the server object until Drop
  ::remote::ClientSession session;
  QTimer waitTimer;
  QTimer passTimer;  ///< running while the client waits for its next pass
  std::chrono::steady_clock::time_point passStart{};
  int linesLeft = 0;                     ///< of this pass
  std::size_t bytesLeft = 0;             ///< of this pass, to read from the socket
  std::array<char, kPassBytes> inbox{};  ///< input read from the socket and not yet taken
  std::size_t inboxBegin = 0;
  std::size_t inboxEnd = 0;
};

RemoteServer::RemoteServer(::remote::RemotePanel& panel, std::string identity, QObject* parent)
    : QObject(parent), panel_(panel), identity_(std::move(identity)), owner_(geteuid()) {
  connect(&server_, &QTcpServer::newConnection, this, &RemoteServer::Accept);
}

RemoteServer::RemoteServer(::remote::RemotePanel& panel, ::remote::RemoteAnalysis& analysis,
                           std::string identity, QObject* parent)
    : RemoteServer(panel, std::move(identity), parent) {
  analysis_ = &analysis;
}

RemoteServer::~RemoteServer() {
  Stop();
}

QString RemoteServer::Listen(const QHostAddress& address, quint16 port) {
  if (server_.isListening()) server_.close();
  server_.setMaxPendingConnections(kMaxClients);
  if (server_.listen(address, port)) return {};
  return server_.errorString();
}

void RemoteServer::Stop() {
  server_.close();
  const bool hadClients = !clients_.empty();
  for (auto& client : clients_) {
    client->socket->disconnect(this);
    client->socket->abort();
    client->socket->deleteLater();
  }
  clients_.clear();
  if (hadClients) emit ClientsChanged(0);
}

void RemoteServer::Accept() {
  while (QTcpSocket* socket = server_.nextPendingConnection()) {
    // Checked before a byte is read, so that a stranger's commands never run.
    if (!Admits(*socket)) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    if (ClientCount() >= kMaxClients) {
      socket->abort();  // one client too many: closed at once, and no state kept for it
      socket->deleteLater();
      continue;
    }
    socket->setReadBufferSize(kReadAheadBytes);
    auto client = analysis_ != nullptr
                      ? std::make_unique<Client>(socket, panel_, *analysis_, identity_)
                      : std::make_unique<Client>(socket, panel_, identity_);
    Client* raw = client.get();
    raw->waitTimer.setSingleShot(true);
    raw->waitTimer.setInterval(kWaitTimeout);
    connect(&raw->waitTimer, &QTimer::timeout, this, [this, raw] {
      raw->session.WaitTimedOut();
      Serve(*raw);
    });
    raw->passTimer.setSingleShot(true);
    connect(&raw->passTimer, &QTimer::timeout, this, [this, raw] { Serve(*raw); });
    connect(socket, &QTcpSocket::readyRead, this, [this, raw] { Serve(*raw); });
    connect(socket, &QTcpSocket::bytesWritten, this, [this, raw] { Serve(*raw); });
    connect(socket, &QTcpSocket::disconnected, this, [this, raw] { Drop(*raw); });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, raw] { Drop(*raw); });
    clients_.push_back(std::move(client));
    emit ClientsChanged(ClientCount());
  }
}

bool RemoteServer::Admits(const QTcpSocket& socket) const {
  if (!ownerOnly_) return true;
  const ::remote::SocketEnd peer = EndOf(socket.peerAddress(), socket.peerPort());
  const std::optional<uid_t> peerOwner =
      ::remote::PeerOwner(EndOf(socket.localAddress(), socket.localPort()), peer);
  if (::remote::ServesPeer(peerOwner, owner_, peer)) return true;
  if (peerOwner) {
    std::fprintf(stderr, "karu: remote control: refused a connection from uid %u (not the owner)\n",
                 static_cast<unsigned>(*peerOwner));
  } else {
    std::fprintf(stderr,
                 "karu: remote control: refused a connection from an unknown user (not the "
                 "owner)\n");
  }
  std::fflush(stderr);
  return false;
}

void RemoteServer::Serve(Client& client) {
  QTcpSocket& socket = *client.socket;
  ::remote::ClientSession& session = client.session;
  // A pass is kPassInterval long and runs at most kLinesPerPass lines out of kPassBytes read
  // from the socket; a client that has more waits for the next, and a sender that never stops
  // fills the kernel's buffer, so that TCP slows it down.
  const auto now = std::chrono::steady_clock::now();
  if (now - client.passStart >= kPassInterval) {
    client.passStart = now;
    client.linesLeft = kLinesPerPass;
    client.bytesLeft = kPassBytes;
  }
  bool passUsed = false;
  while (socket.state() == QAbstractSocket::ConnectedState) {
    const std::string_view output = session.Output();
    if (!output.empty() && socket.bytesToWrite() < kMaxUnsentBytes) {
      const qint64 written = socket.write(output.data(), static_cast<qint64>(output.size()));
      if (written < 0) return Drop(client);
      session.TakeOutput(static_cast<std::size_t>(written));
    }
    // With the replies unsent, bytesWritten serves it again; with a wait, its end does.
    if (socket.bytesToWrite() >= kMaxUnsentBytes || session.InputRoom() == 0) break;
    if (client.inboxBegin == client.inboxEnd) {
      if (socket.bytesAvailable() == 0) break;
      if (client.bytesLeft == 0) {
        passUsed = true;
        break;
      }
      const qint64 got = socket.read(client.inbox.data(), static_cast<qint64>(client.bytesLeft));
      if (got <= 0) break;  // an error comes as errorOccurred, which drops the client
      client.inboxBegin = 0;
      client.inboxEnd = static_cast<std::size_t>(got);
      client.bytesLeft -= client.inboxEnd;
    }
    if (client.linesLeft == 0) {
      passUsed = true;
      break;
    }
    const char* begin = client.inbox.data() + client.inboxBegin;
    const std::size_t held = client.inboxEnd - client.inboxBegin;
    const auto* end = static_cast<const char*>(std::memchr(begin, '\n', held));
    const std::size_t offered = end != nullptr ? static_cast<std::size_t>(end - begin) + 1 : held;
    const std::size_t taken = session.Receive(std::string_view(begin, offered));
    client.inboxBegin += taken;
    if (end != nullptr && taken == offered) --client.linesLeft;
    if (taken == 0) break;
  }
  // Qt tells of bytes only once they are in its buffer: a pass that read its whole share waits
  // for the next, as the kernel most likely holds more.
  if ((passUsed || client.bytesLeft == 0) && !client.passTimer.isActive()) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(client.passStart + kPassInterval - now);
    client.passTimer.start(std::max(left, std::chrono::milliseconds{1}));
  }
  if (session.Waiting() && !client.waitTimer.isActive()) client.waitTimer.start();
  if (!session.Waiting()) client.waitTimer.stop();
}

void RemoteServer::FrameTaken() {
  for (std::size_t i = 0; i < clients_.size(); ++i) {
    Client& client = *clients_[i];
    if (!client.session.Waiting()) continue;
    client.session.FrameTaken();
    // Serving may drop a client, which shortens the list under this loop.
    if (!client.session.Waiting()) {
      const std::size_t before = clients_.size();
      Serve(client);
      if (clients_.size() < before) --i;
    }
  }
}

void RemoteServer::Drop(Client& client) {
  const auto found = std::find_if(clients_.begin(), clients_.end(),
                                  [&client](const auto& c) { return c.get() == &client; });
  if (found == clients_.end()) return;
  QTcpSocket* socket = client.socket;
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();  // it may be the sender of the signal that brought us here
  clients_.erase(found);
  emit ClientsChanged(ClientCount());
}

}  // namespace app::remote
