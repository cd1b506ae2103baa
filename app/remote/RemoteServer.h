// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The remote control's TCP server, on the event loop of the thread that made it (the window's):
// every socket is non-blocking, and each event does a bounded piece of work, so that no client,
// however slow, silent, flooding or gone, holds up the 20 ms tick.

#include <sys/types.h>

#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <array>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "remote/ClientSession.h"
#include "remote/RemoteAnalysis.h"
#include "remote/RemotePanel.h"

class QTcpSocket;

namespace app::remote {

class RemoteServer : public QObject {
  Q_OBJECT
 public:
  static constexpr quint16 kDefaultPort = 5025;
  /// More clients than this are closed as they connect.
  static constexpr int kMaxClients = 8;
  /// A WAIT:FRAM? answers with the frames taken so far once this has passed.
  static constexpr std::chrono::milliseconds kWaitTimeout{10'000};
  /// Replies the socket holds unsent before the client's commands pause.
  static constexpr qint64 kMaxUnsentBytes = 256 * 1024;
  /// What Qt reads ahead of a client; the rest stays with the kernel, which then slows the sender.
  static constexpr qint64 kReadAheadBytes = 4 * 1024;
  /// The most input a client's lines may come from in one pass, and so the most a pass scans.
  static constexpr std::size_t kPassBytes = 4 * 1024;
  /// The most lines a client's pass runs; a client with more waits for its next pass.
  static constexpr int kLinesPerPass = 64;
  /// A client gets one pass's lines and bytes in this time, however often it sends, so that
  /// KARU, not the sender, sets what a client costs.
  static constexpr std::chrono::milliseconds kPassInterval{10};

  /// The panel must outlive the server; identity is the reply to *IDN?.
  RemoteServer(::remote::RemotePanel& panel, std::string identity, QObject* parent = nullptr);
  /// With the screen's analysis functions beside the panel; both must outlive the server.
  RemoteServer(::remote::RemotePanel& panel, ::remote::RemoteAnalysis& analysis,
               std::string identity, QObject* parent = nullptr);
  ~RemoteServer() override;

  /// Starts listening; empty when it does, else why not ("address in use").
  QString Listen(const QHostAddress& address, quint16 port);
  /// Stops listening and closes every client.
  void Stop();
  bool Listening() const { return server_.isListening(); }
  quint16 Port() const { return server_.serverPort(); }
  int ClientCount() const { return static_cast<int>(clients_.size()); }
  /// A frame was taken: the clients that wait for frames count it.
  void FrameTaken();
  /// With true (the default) a client from this machine is served only when its socket belongs
  /// to this process's user or root; with false every client is, as --remote-any-user asks.
  void ServeOwnerOnly(bool ownerOnly) { ownerOnly_ = ownerOnly; }

 signals:
  /// A client came or went.
  void ClientsChanged(int count);

 private:
  struct Client;
  void Accept();
  /// Whether the peer check lets the client in; says on stderr why not.
  bool Admits(const QTcpSocket& socket) const;
  /// Sends what the client's replies hold and runs what it sent, as far as the caps and its
  /// pass allow.
  void Serve(Client& client);
  void Drop(Client& client);

  ::remote::RemotePanel& panel_;
  ::remote::RemoteAnalysis* analysis_ = nullptr;  ///< null: the analysis commands fail
  std::string identity_;
  QTcpServer server_;
  bool ownerOnly_ = true;
  uid_t owner_;
  std::vector<std::unique_ptr<Client>> clients_;
};

}  // namespace app::remote
