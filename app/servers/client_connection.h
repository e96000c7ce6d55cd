#pragma once
// One planetarium client's connection: its socket and notifiers, its codec
// session, the replies the network has not taken yet, its read budget and
// where it stands in its life. The server decides (eviction, go-to
// coalescing, budgets); the connection keeps the facts and does the I/O.

#include "remote/lx200_session.h"
#include "remote/stellarium_session.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

class QSocketNotifier;

namespace app {

// Why the server closed a connection: said in the debug log.
enum class CloseReason {
  PeerEnded,        // the client ended its sending side; all its replies went
  ClosingTimedOut,  // it ended its sending side and never took its last replies
  LineTooLong,      // the codec refused what it sent (a line too long, a bad length)
  CommandTimedOut,  // a command not ended in time
  TooMuchUnsent,    // it leaves its replies in the network
  ReceiveFailed,    // the network said the connection failed (a reset, most often)
  SendFailed,       // likewise, on a send
  EvictedForNewcomer,
  ServerClosed,
};
const char* CloseReasonText(CloseReason reason);

class ClientConnection {
 public:
  enum class State {
    Reading,     // read and answered
    ReadPaused,  // its read budget is spent: not read until the refill
    Closing,     // its last replies go, then it is closed; nothing more is read
    Closed,      // removed at the end of the server's handler
  };
  using Session = std::variant<remote::StellariumSession, remote::Lx200Session>;
  // Outcome of one read.
  struct Received {
    enum class Kind { Bytes, Nothing, EndOfInput, Failed } kind = Kind::Nothing;
    std::size_t size = 0;
  };

  // Takes the descriptor (non-blocking, prepared by the server); the
  // notifiers live under `parent` and call back with nothing else.
  ClientConnection(int fd, uint64_t id, Session session, int64_t nowMs, QObject* parent,
                   const std::function<void()>& readable, const std::function<void()>& writable);
  ~ClientConnection();
  ClientConnection(const ClientConnection&) = delete;
  ClientConnection& operator=(const ClientConnection&) = delete;

  uint64_t id() const { return id_; }
  int fd() const { return fd_; }
  State state() const { return state_; }
  bool open() const { return state_ == State::Reading || state_ == State::ReadPaused; }
  bool closed() const { return state_ == State::Closed; }
  Session& session() { return session_; }
  std::size_t unsentBytes() const { return unsent_.size(); }

  // Reads at most `size` bytes.
  Received Receive(char* buffer, std::size_t size);
  // Queues the bytes after what waits and sends what the network takes;
  // false when the send failed (the caller closes). `nowMs` dates a drain.
  bool Send(std::string_view bytes, int64_t nowMs);
  // Sends what waits; false when the send failed.
  bool Flush(int64_t nowMs);
  // Whether any of what it was sent is still unacknowledged by the peer's
  // kernel (in our queue or the kernel's).
  bool SomethingUntaken() const;

  void PauseReading();
  void ResumeReading();
  // Its last replies go; with `inputEnded` nothing is read any more, else
  // what it still sends is read and ignored.
  void BeginClosing(int64_t nowMs, bool inputEnded);
  void Close();

  // What the server's policies read and keep.
  int64_t lastHeardMs = 0;    // a whole command, or all it was sent taken
  int64_t lastCommandMs = 0;  // a whole command
  int64_t lastDrainedMs = 0;  // some of what waited in its unsent queue taken by the network
  int64_t commandStartMs = -1;
  int64_t closingSinceMs = 0;
  int64_t sentBytes = 0;      // all it was ever sent
  int64_t sentWhenTaken = 0;  // sentBytes when it was last seen to have taken all
  int readBudget = 0;         // left in the period since budgetSinceMs
  int64_t budgetSinceMs = 0;
  std::optional<remote::Request> pendingGoTo;  // the latest go-to not yet carried out
  std::optional<int64_t> lastGoToMs;           // when its last go-to was carried out

 private:
  bool SendQueued(int64_t nowMs, std::size_t backlog);

  int fd_;
  uint64_t id_;
  Session session_;
  State state_ = State::Reading;
  std::string unsent_;  // replies the kernel has not taken yet
  QSocketNotifier* readNotifier_;
  QSocketNotifier* writeNotifier_;
};

}  // namespace app
