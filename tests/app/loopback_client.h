#pragma once
// A client on the loopback interface for the planetarium servers, which run
// in this same thread: every wait turns the event loop so the servers can
// answer.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

#include <functional>

// Turns the event loop until `done` holds or `ms` pass; false on time-out.
inline bool Pump(const std::function<bool()>& done, int ms = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

class LoopbackClient {
 public:
  explicit LoopbackClient(quint16 port) {
    socket_.connectToHost(QHostAddress::LocalHost, port);
    // Until connected, or refused (a server may take and close at once).
    Pump([this] {
      const auto state = socket_.state();
      return state != QAbstractSocket::HostLookupState && state != QAbstractSocket::ConnectingState;
    });
  }
  bool connected() const { return socket_.state() == QAbstractSocket::ConnectedState; }
  QTcpSocket& socket() { return socket_; }

  void Send(const QByteArray& bytes) {
    socket_.write(bytes);
    socket_.flush();
  }
  // Waits for `count` bytes and takes them.
  QByteArray Receive(qint64 count, int ms = 5000) {
    Pump([&] { return socket_.bytesAvailable() >= count; }, ms);
    return socket_.read(count);
  }
  // Sends and waits for a reply of `count` bytes.
  QByteArray Ask(const QByteArray& bytes, qint64 count) {
    Send(bytes);
    return Receive(count);
  }
  // Waits until the server has closed the connection.
  bool WaitClosed(int ms = 5000) {
    return Pump([this] { return socket_.state() == QAbstractSocket::UnconnectedState; }, ms);
  }
  // Drops whatever has arrived so far.
  void Drain() {
    QCoreApplication::processEvents();
    socket_.readAll();
  }

 private:
  QTcpSocket socket_;
};

// Sends an LX200 command and waits for its reply up to the closing '#'.
inline QByteArray AskLine(LoopbackClient& client, const QByteArray& command) {
  client.Send(command);
  QByteArray reply;
  Pump([&] {
    reply += client.socket().readAll();
    return reply.endsWith('#');
  });
  return reply;
}
