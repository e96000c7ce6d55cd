// What a client cannot do to the planetarium servers: more than eight at
// once, endless lines, impossible messages, vanishing mid-message; a port
// that is taken; and the command line that chooses the ports.

#include "app/servers/remote_servers.h"
#include "loopback_client.h"
#include "server_fixture.h"

#include <gtest/gtest.h>

#include <QTcpServer>

#include <memory>
#include <vector>

namespace {

using LimitsFixture = BasicServerFixture<>;

// Runs the same steps on both servers, since each keeps its own count of clients.
TEST_F(LimitsFixture, TheNinthClientIsRefused) {
  for (app::RemoteServer* server : {&lx200, &stellarium}) {
    std::vector<std::unique_ptr<LoopbackClient>> clients;
    for (int i = 0; i < 9; ++i) clients.push_back(std::make_unique<LoopbackClient>(server->port()));
    // The kernel completes a connection before the server can turn it away, so a refusal shows as
    // a close after connecting and not as a failed connect. That is why the ninth client is
    // checked with WaitClosed.
    ASSERT_TRUE(Pump([&] { return server->clientCount() == 8; }));
    EXPECT_TRUE(clients[8]->WaitClosed()) << server->name().toStdString();
    EXPECT_EQ(server->clientCount(), 8);
    // The eight still talk; when one leaves, a new one is taken.
    if (server == &lx200) {
      // Only the LX200 protocol answers a question. The reply is nine bytes, HH:MM:SS and the
      // closing hash.
      EXPECT_EQ(clients[0]->Ask(":GR#", 9).size(), 9);
    }
    clients[0].reset();
    // The newcomer must not connect before the server has noticed the departure, or it would find
    // eight places taken and be refused.
    ASSERT_TRUE(Pump([&] { return server->clientCount() == 7; }));
    LoopbackClient late(server->port());
    ASSERT_TRUE(Pump([&] { return server->clientCount() == 8; }));
    EXPECT_TRUE(late.connected());
  }
}

TEST_F(LimitsFixture, ALineWithoutHashPast256BytesClosesOnlyThatConnection) {
  LoopbackClient bad(lx200.port());
  LoopbackClient good(lx200.port());
  // 303 bytes without a hash, so the command never ends and the limit is passed. The second
  // connection is already open at that point and is asked only after the first has been closed.
  bad.Send(":Sr" + QByteArray(300, '1'));
  EXPECT_TRUE(bad.WaitClosed());
  EXPECT_EQ(good.Ask(":GVP#", 9), "ORBITRAK#");
}

TEST_F(LimitsFixture, AnImpossibleStellariumLengthClosesTheConnection) {
  LoopbackClient bad(stellarium.port());
  // A message starts with its own length, two bytes with the low one first, and that length counts
  // the header too. Two is therefore less than the four bytes of length and type already sent. The
  // explicit size is needed because QByteArray would otherwise stop at the first zero byte.
  bad.Send(QByteArray("\x02\x00\x00\x00", 4));
  EXPECT_TRUE(bad.WaitClosed());
  // A wrong type is only skipped: the connection stays and gets positions.
  LoopbackClient skipped(stellarium.port());
  // Length 8, type 5 and four bytes of content. The literal is split because a hex escape takes in
  // every hex digit that follows, and a, b, c and d are such digits.
  skipped.Send(
      QByteArray("\x08\x00\x05\x00"
                 "abcd",
                 8));
  EXPECT_EQ(skipped.Receive(24, 3000).size(), 24);
  EXPECT_TRUE(skipped.connected());
}

TEST_F(LimitsFixture, AClientThatVanishesMidMessageChangesNothing) {
  const QString ra1 = f.c.RA1.text(), de1 = f.c.De1.text();
  {
    LoopbackClient lx(lx200.port());
    // The right ascension and declination arrive as whole commands, but the go-to that would use
    // them breaks off after its first letter. Coordinates alone must not reach the boxes.
    lx.Send(":Sr 12:00:00#:Sd +10*00:00#:M");
    LoopbackClient st(stellarium.port());
    // Announces 0x14 = 20 bytes and sends seven.
    st.Send(QByteArray("\x14\x00\x00\x00\x01\x02\x03", 7));
    // The condition is never true, so this just turns the event loop for 100 ms and lets the
    // server read the fragments before the clients are destroyed at the end of the block.
    Pump([] { return false; }, 100);
  }
  // Both disconnections must have been handled before the boxes are compared, as a leftover
  // fragment could still be acted on at the close.
  ASSERT_TRUE(Pump([&] { return lx200.clientCount() == 0 && stellarium.clientCount() == 0; }));
  EXPECT_EQ(f.c.RA1.text(), ra1);
  EXPECT_EQ(f.c.De1.text(), de1);
}

TEST(RemoteServers, APortThatIsTakenLeavesThatServerOffWithAMessage) {
  DriveFixture f;
  QString message;
  f.controller.status().SetHook([&](const QString& m) { message = m; });
  // Listening on port 0 lets the system pick a free port, which this socket then holds for the
  // whole test.
  QTcpServer squatter;
  ASSERT_TRUE(squatter.listen(QHostAddress::LocalHost, 0));
  QTcpServer probe;  // a port free a moment ago, for the other server
  ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  const quint16 freePort = probe.serverPort();
  probe.close();

  app::RemoteOptions options;
  options.lx200Port = squatter.serverPort();
  options.stellariumPort = freePort;
  app::RemoteServers servers(f.controller, options);
  servers.Start();
  // One failed listen must not keep the other server from starting, and the message has to name
  // the port that was taken.
  EXPECT_FALSE(servers.lx200().listening());
  EXPECT_TRUE(servers.stellarium().listening());
  EXPECT_TRUE(message.contains(QStringLiteral("Serwer LX200 nie działa"))) << message.toStdString();
  EXPECT_TRUE(message.contains(QString::number(squatter.serverPort()))) << message.toStdString();
  EXPECT_EQ(servers.StatusText(servers.lx200()), QStringLiteral("LX200: wył."));
  EXPECT_EQ(servers.StatusText(servers.stellarium()), QStringLiteral("Stellarium :%1 [0]").arg(freePort));
  LoopbackClient client(freePort);
  ASSERT_TRUE(Pump([&] { return servers.stellarium().clientCount() == 1; }));
  // The number in brackets is the count of connected clients, read anew at each call.
  EXPECT_EQ(servers.StatusText(servers.stellarium()), QStringLiteral("Stellarium :%1 [1]").arg(freePort));
  EXPECT_EQ(servers.StatusDescription(servers.stellarium()),
            QStringLiteral("Serwer Stellarium na 127.0.0.1, port %1, klienci: 1 (najwyżej 8)").arg(freePort));
}

TEST(RemoteServers, PortZeroSwitchesAServerOff) {
  DriveFixture f;
  app::RemoteOptions options;
  // In the options zero means no server at all, unlike a direct RemoteServer::Listen, where port 0
  // asks the system for any free port.
  options.lx200Port = 0;
  options.stellariumPort = 0;
  app::RemoteServers servers(f.controller, options);
  servers.Start();
  EXPECT_FALSE(servers.lx200().listening());
  EXPECT_FALSE(servers.stellarium().listening());
}

// One command line and what it must give. When ok is false the address and ports are not compared,
// so those rows hold placeholders.
struct OptionsCase {
  const char* name;
  QStringList arguments;
  bool ok;
  QString address;
  quint16 lx200, stellarium;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OptionsCase. Without it a failure would print the raw bytes of the struct.
void PrintTo(const OptionsCase& c, std::ostream* os) { *os << c.name; }

class RemoteOptionsParse : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(RemoteOptionsParse, ReadsTheCommandLine) {
  const OptionsCase& c = GetParam();
  QString error, help;
  const std::optional<app::RemoteOptions> options =
      app::ParseRemoteOptions(QStringList{QStringLiteral("orbitrak")} + c.arguments, &error, &help);
  // Has to be an ASSERT: the lines below dereference the optional, which is empty after a refusal.
  ASSERT_EQ(options.has_value(), c.ok) << error.toStdString();
  if (!c.ok) {
    EXPECT_FALSE(error.isEmpty());
    return;
  }
  EXPECT_EQ(options->address.toString(), c.address);
  EXPECT_EQ(options->lx200Port, c.lx200);
  EXPECT_EQ(options->stellariumPort, c.stellarium);
}

// The rows cover both spellings, a value as the next word and a value after an equals sign. 65536
// is the first number past a 16-bit port. After a bare double dash even an option name is an
// ordinary word, and so is refused. The last argument turns each name into part of the test name,
// so names must be unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Arguments, RemoteOptionsParse,
    ::testing::Values(
        OptionsCase{"defaults", {}, true, "127.0.0.1", 4030, 10001},
        OptionsCase{"other_machines", {"--listen", "0.0.0.0"}, true, "0.0.0.0", 4030, 10001},
        OptionsCase{"ports", {"--lx200-port", "4031", "--stellarium-port=10002"}, true, "127.0.0.1", 4031, 10002},
        OptionsCase{"servers_off", {"--lx200-port", "0", "--stellarium-port", "0"}, true, "127.0.0.1", 0, 0},
        OptionsCase{"ipv6_loopback", {"--listen", "::1"}, true, "::1", 4030, 10001},
        OptionsCase{"port_too_large", {"--lx200-port", "65536"}, false, "", 0, 0},
        OptionsCase{"port_not_a_number", {"--stellarium-port", "x"}, false, "", 0, 0},
        OptionsCase{"negative_port", {"--lx200-port", "-1"}, false, "", 0, 0},
        OptionsCase{"not_an_address", {"--listen", "observatory"}, false, "", 0, 0},
        OptionsCase{"unknown_option", {"--verbose"}, false, "", 0, 0},
        OptionsCase{"control_port_not_a_number", {"--control-port", "x"}, false, "", 0, 0},
        OptionsCase{"control_port_too_large", {"--control-port", "65536"}, false, "", 0, 0},
        OptionsCase{"stray_word", {"4031"}, false, "", 0, 0},
        OptionsCase{"stray_after_option", {"--lx200-port", "4031", "observatory"}, false, "", 0, 0},
        OptionsCase{"stray_after_end_of_options", {"--", "--lx200-port"}, false, "", 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoteOptionsParse, HelpNamesEveryOption) {
  QString error, help;
  // Asking for help gives no options, just as an error does; the text comes back through the last
  // argument.
  EXPECT_FALSE(app::ParseRemoteOptions({"orbitrak", "--help"}, &error, &help).has_value());
  for (const char* option :
       {"--listen", "--lx200-port", "--stellarium-port", "--control-socket", "--control-port", "--help"})
    EXPECT_TRUE(help.contains(QString::fromLatin1(option))) << option;
}

// The control channel: its default socket unless one is named, and no TCP
// port unless one is given.
TEST(RemoteOptionsParse, ReadsTheControlChannel) {
  QString error, help;
  const std::optional<app::RemoteOptions> plain = app::ParseRemoteOptions({"orbitrak"}, &error, &help);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(plain->controlSocket.isEmpty());
  EXPECT_EQ(plain->controlPort, 0);
  // Gives the socket as a separate word and the port after an equals sign, so both forms are tried
  // on the control options too.
  const std::optional<app::RemoteOptions> given = app::ParseRemoteOptions(
      {"orbitrak", "--control-socket", "/run/obs/orbitrak", "--control-port=17625"}, &error, &help);
  ASSERT_TRUE(given) << error.toStdString();
  EXPECT_EQ(given->controlSocket, QStringLiteral("/run/obs/orbitrak"));
  EXPECT_EQ(given->controlPort, 17625);
}

}  // namespace
