/*
 * Carries one client's bytes over its socket without blocking, and keeps the state that says what
 * may still be done with it. Replies pass through one queue: Send appends, the kernel takes what
 * it can, and the rest waits for Flush. State goes back and forth between Reading and ReadPaused,
 * then on to Closing or Closed, never back. Failures are only reported; closing is left to the
 * caller.
 */
#include "app/servers/client_connection.h"

#include <QSocketNotifier>

#include <cerrno>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace app {

namespace {

// Errors that leave the connection usable; an interrupted call counts too, and is tried again at a
// later event rather than at once.
bool WouldBlock(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

const char* CloseReasonText(CloseReason reason) {
  switch (reason) {
    case CloseReason::PeerEnded:
      return "the client ended its sending side and has its replies";
    case CloseReason::ClosingTimedOut:
      return "the client ended its sending side and did not take its last replies in time";
    case CloseReason::LineTooLong:
      return "the client sent what the protocol cannot hold";
    case CloseReason::CommandTimedOut:
      return "a command was not ended in time";
    case CloseReason::TooMuchUnsent:
      return "the client leaves too much of its replies in the network";
    case CloseReason::ReceiveFailed:
      return "receiving failed";
    case CloseReason::SendFailed:
      return "sending failed";
    case CloseReason::EvictedForNewcomer:
      return "silent longest while all places were taken: its place went to a newcomer";
    case CloseReason::ServerClosed:
      return "the server closed";
  }
  return "";
}

ClientConnection::ClientConnection(int fd, uint64_t id, Session session, int64_t nowMs, QObject* parent,
                                   const std::function<void()>& readable, const std::function<void()>& writable)
    : lastHeardMs(nowMs),
      lastCommandMs(nowMs),
      lastDrainedMs(nowMs),
      budgetSinceMs(nowMs),
      fd_(fd),
      id_(id),
      session_(std::move(session)),
      readNotifier_(new QSocketNotifier(fd, QSocketNotifier::Read, parent)),
      writeNotifier_(new QSocketNotifier(fd, QSocketNotifier::Write, parent)) {
  QObject::connect(readNotifier_, &QSocketNotifier::activated, parent, readable);
  // An idle socket is nearly always writable, so this notifier would fire without end; SendQueued
  // turns it on only while bytes wait.
  writeNotifier_->setEnabled(false);
  QObject::connect(writeNotifier_, &QSocketNotifier::activated, parent, writable);
}

ClientConnection::~ClientConnection() {
  delete readNotifier_;
  delete writeNotifier_;
  if (fd_ >= 0) ::close(fd_);
}

ClientConnection::Received ClientConnection::Receive(char* buffer, std::size_t size) {
  const ssize_t n = ::recv(fd_, buffer, size, MSG_DONTWAIT);
  if (n > 0) return {Received::Kind::Bytes, static_cast<std::size_t>(n)};
  if (n == 0) return {Received::Kind::EndOfInput, 0};
  return {WouldBlock(errno) ? Received::Kind::Nothing : Received::Kind::Failed, 0};
}

bool ClientConnection::Send(std::string_view bytes, int64_t nowMs) {
  if (closed()) return true;
  const std::size_t backlog = unsent_.size();
  unsent_.append(bytes);
  // Counts bytes as they are queued, not as the kernel takes them.
  sentBytes += static_cast<int64_t>(bytes.size());
  return SendQueued(nowMs, backlog);
}

bool ClientConnection::Flush(int64_t nowMs) { return closed() || SendQueued(nowMs, unsent_.size()); }

// Sends from the queue; `backlog` bytes of its head were waiting before, and
// any of them taken dates lastDrainedMs.
bool ClientConnection::SendQueued(int64_t nowMs, std::size_t backlog) {
  std::size_t taken = 0;
  while (taken < unsent_.size()) {
    const ssize_t n = ::send(fd_, unsent_.data() + taken, unsent_.size() - taken, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
      if (WouldBlock(errno)) break;
      return false;
    }
    taken += static_cast<std::size_t>(n);
  }
  if (taken > 0) {
    unsent_.erase(0, taken);
    // The queue goes out from its head, so with a backlog the first bytes taken are old ones. With
    // 10 waiting and 5 added, taking 3 dates a drain; with none waiting, taking the 5 new ones
    // does not.
    if (backlog > 0) lastDrainedMs = nowMs;
  }
  writeNotifier_->setEnabled(!unsent_.empty());
  return true;
}

bool ClientConnection::SomethingUntaken() const {
  if (!unsent_.empty()) return true;
  int queued = 0;  // sent, not acknowledged by the peer
  // An empty queue only means that the kernel has the bytes; SIOCOUTQ tells how many the peer has
  // yet to acknowledge. A failed call counts as nothing untaken.
  return ::ioctl(fd_, SIOCOUTQ, &queued) == 0 && queued != 0;
}

void ClientConnection::PauseReading() {
  if (state_ != State::Reading) return;
  state_ = State::ReadPaused;
  readNotifier_->setEnabled(false);
}

void ClientConnection::ResumeReading() {
  // Only a paused connection resumes, so a budget refill cannot bring a closing one back to
  // reading.
  if (state_ != State::ReadPaused) return;
  state_ = State::Reading;
  readNotifier_->setEnabled(true);
}

void ClientConnection::BeginClosing(int64_t nowMs, bool inputEnded) {
  // Comes before the open() check so that a connection already Closing can still stop reading when
  // its input ends; closingSinceMs then keeps its first date.
  if (inputEnded && !closed()) readNotifier_->setEnabled(false);
  if (!open()) return;
  state_ = State::Closing;
  closingSinceMs = nowMs;
}

// The notifiers go at the next turn of the event loop (one of them may be
// the caller); the descriptor now, so the kernel ends the connection.
void ClientConnection::Close() {
  if (closed()) return;
  state_ = State::Closed;
  readNotifier_->setEnabled(false);
  writeNotifier_->setEnabled(false);
  readNotifier_->deleteLater();
  writeNotifier_->deleteLater();
  // deleteLater has charge of the notifiers now; null pointers make the destructor's deletes do
  // nothing.
  readNotifier_ = writeNotifier_ = nullptr;
  ::close(fd_);
  // The system may give the same number to a new connection, which the destructor would otherwise
  // close.
  fd_ = -1;
}

}  // namespace app
