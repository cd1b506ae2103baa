// SPDX-License-Identifier: GPL-3.0-or-later
// The remote control's server on the event loop, with clients in the same process: replies, a
// flood of lines answered in order and served in passes that leave room for other clients and
// the tick, the wait for frames, the cap on clients, a client that vanishes while it waits, a
// port in use, and a client of another user of this machine, refused unless every user is served.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <memory>
#include <vector>

#include "app/remote/RemoteServer.h"
#include "tests/app/remote/ForeignClient.h"
#include "tests/remote/FakeRemotePanel.h"
#include "tests/support/TestApplication.h"

using app::remote::RemoteServer;

namespace {

/// How long a client run as another user may take, Python's start included.
constexpr int kStrangerPatienceMs = 15000;
/// How long a flood of lines far over a pass may take to be answered, under a sanitizer too.
constexpr int kFloodPatienceMs = 60000;

class RemoteServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(server.Listen(QHostAddress::LocalHost, 0), QString()); }
  static bool Ticked(const FakeRemotePanel& panel, ::remote::PanelTick tick) {
    return panel.ticks[static_cast<std::size_t>(tick)];
  }

  std::unique_ptr<QTcpSocket> Connect() {
    auto socket = std::make_unique<QTcpSocket>();
    socket->connectToHost(QHostAddress::LocalHost, server.Port());
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }));
    return socket;
  }

  /// The next line the client receives, or "" when none comes within the bound.
  static QByteArray ReadLine(QTcpSocket& socket) {
    if (!QTest::qWaitFor([&] { return socket.canReadLine(); })) return {};
    return socket.readLine();
  }

  /// Moves the whole lines the client has received to the end of lines.
  static void TakeLines(QTcpSocket& socket, std::vector<QByteArray>& lines) {
    while (socket.canReadLine()) lines.push_back(socket.readLine());
  }

  QApplication& application = TestApplication();
  FakeRemotePanel panel;
  RemoteServer server{panel, "KARU,KARU,0,test"};
};

TEST_F(RemoteServerTest, AnswersAndCountsItsClients) {
  QSignalSpy clients(&server, &RemoteServer::ClientsChanged);
  auto client = Connect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.ClientCount() == 1; }));
  client->write("*IDN?\nHOLD ON;HOLD?\n");
  EXPECT_EQ(ReadLine(*client), "KARU,KARU,0,test\n");
  EXPECT_EQ(ReadLine(*client), "1\n");
  client->disconnectFromHost();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.ClientCount() == 0; }));
  ASSERT_EQ(clients.count(), 2);
  EXPECT_EQ(clients.at(0).at(0).toInt(), 1);
  EXPECT_EQ(clients.at(1).at(0).toInt(), 0);
}

TEST_F(RemoteServerTest, AFloodOfLinesSentAtOnceIsAnsweredCompletelyAndInOrder) {
  // Far more lines than a pass runs, each with a reply of its own, sent in one write.
  constexpr int kLines = 40 * RemoteServer::kLinesPerPass;
  QByteArray flood;
  for (int i = 0; i < kLines; ++i) flood += "*ESE " + QByteArray::number(i % 256) + ";*ESE?\n";
  auto client = Connect();
  client->write(flood);
  std::vector<QByteArray> replies;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        TakeLines(*client, replies);
        return replies.size() >= static_cast<std::size_t>(kLines);
      },
      kFloodPatienceMs));
  ASSERT_EQ(replies.size(), static_cast<std::size_t>(kLines));
  for (int i = 0; i < kLines; ++i) {
    ASSERT_EQ(replies[static_cast<std::size_t>(i)], QByteArray::number(i % 256) + "\n") << i;
  }
  client->write("SYST:ERR?\n");
  EXPECT_EQ(ReadLine(*client), "0,\"No error\"\n");
}

TEST_F(RemoteServerTest, AClientFarOverItsPassStarvesNeitherAnotherClientNorTheTick) {
  constexpr int kLines = 50 * RemoteServer::kLinesPerPass;
  QByteArray flood;
  for (int i = 0; i < kLines; ++i) flood += "*IDN?\n";
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
  tick.start(20);
  auto flooding = Connect();
  auto other = Connect();
  flooding->write(flood);
  std::vector<QByteArray> flooded;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    TakeLines(*flooding, flooded);
    return !flooded.empty();
  }));
  const int ticksAtFirstReply = ticks;
  // The other client is answered in its own pass, long before the flood is.
  other->write("*IDN?\n");
  EXPECT_EQ(ReadLine(*other), "KARU,KARU,0,test\n");
  TakeLines(*flooding, flooded);
  EXPECT_LT(flooded.size(), static_cast<std::size_t>(kLines) / 2);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        TakeLines(*flooding, flooded);
        return flooded.size() >= static_cast<std::size_t>(kLines);
      },
      kFloodPatienceMs));
  EXPECT_EQ(flooded.size(), static_cast<std::size_t>(kLines));
  // Fifty passes at least one interval apart: the tick ran between them, not after them all.
  EXPECT_GE(ticks - ticksAtFirstReply, 10);
}

TEST_F(RemoteServerTest, AWaitAnswersAfterItsFramesAndTheNextLineWaitsBehindIt) {
  auto client = Connect();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.ClientCount() == 1; }));
  client->write("HOLD ON;WAIT:FRAM? 2\nPILE ON;*OPC?\n");
  // Hold is ticked when the first line runs: from then on it waits.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Ticked(panel, ::remote::PanelTick::Hold); }));
  panel.TakeFrameUnderThePanel();
  server.FrameTaken();
  EXPECT_FALSE(Ticked(panel, ::remote::PanelTick::Pile));
  panel.TakeFrameUnderThePanel();
  server.FrameTaken();
  EXPECT_EQ(ReadLine(*client), "2\n");
  // *OPC? is complete with the first frame taken under "PILE ON".
  ASSERT_TRUE(QTest::qWaitFor([&] { return Ticked(panel, ::remote::PanelTick::Pile); }));
  panel.TakeFrameUnderThePanel();
  server.FrameTaken();
  EXPECT_EQ(ReadLine(*client), "1\n");
}

TEST_F(RemoteServerTest, ClientsBeyondTheCapAreClosedAndAVanishedWaiterIsForgotten) {
  std::vector<std::unique_ptr<QTcpSocket>> clients;
  for (int i = 0; i < RemoteServer::kMaxClients + 2; ++i) clients.push_back(Connect());
  ASSERT_TRUE(QTest::qWaitFor([&] {
    int closed = 0;
    for (const auto& c : clients) closed += c->state() == QAbstractSocket::UnconnectedState;
    return closed == 2;
  }));
  EXPECT_EQ(server.ClientCount(), RemoteServer::kMaxClients);

  clients.front()->write("WAIT:FRAM? 5\n");
  ASSERT_TRUE(clients.front()->waitForBytesWritten(5000));
  clients.front()->abort();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return server.ClientCount() == RemoteServer::kMaxClients - 1; }));
  panel.TakeFrameUnderThePanel();
  server.FrameTaken();
  clients[1]->write("*IDN?\n");
  EXPECT_EQ(ReadLine(*clients[1]), "KARU,KARU,0,test\n");
}

TEST_F(RemoteServerTest, APortInUseIsToldAndTheServerInUseGoesOn) {
  RemoteServer second{panel, "KARU,KARU,0,test"};
  EXPECT_FALSE(second.Listen(QHostAddress::LocalHost, server.Port()).isEmpty());
  EXPECT_FALSE(second.Listening());
  auto client = Connect();
  client->write("*IDN?\n");
  EXPECT_EQ(ReadLine(*client), "KARU,KARU,0,test\n");
}

TEST_F(RemoteServerTest, AnotherUsersClientIsRefusedBeforeItsCommandsRunAndTheOwnerIsServed) {
  if (!ForeignClient::CanRun()) GTEST_SKIP() << "only root can run a client as another user";
  QSignalSpy clients(&server, &RemoteServer::ClientsChanged);
  ForeignClient stranger(server.Port());
  ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.Ended(); }, kStrangerPatienceMs));
  EXPECT_EQ(stranger.ExitStatus(), 0) << "the client did not connect";
  EXPECT_EQ(stranger.Received(), "");
  EXPECT_FALSE(Ticked(panel, ::remote::PanelTick::Pile));
  EXPECT_EQ(clients.count(), 0);

  auto owner = Connect();
  owner->write("*IDN?\n");
  EXPECT_EQ(ReadLine(*owner), "KARU,KARU,0,test\n");
}

TEST_F(RemoteServerTest, ServingEveryUserServesAnotherUsersClient) {
  if (!ForeignClient::CanRun()) GTEST_SKIP() << "only root can run a client as another user";
  server.ServeOwnerOnly(false);
  ForeignClient stranger(server.Port());
  ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.Ended(); }, kStrangerPatienceMs));
  EXPECT_EQ(stranger.Received(), "KARU,KARU,0,test\n");
  EXPECT_TRUE(Ticked(panel, ::remote::PanelTick::Pile));
}

}  // namespace
