#pragma once
// A second copy of the program started on the same data folder (from the
// desktop's menu, say) asks the running one to bring its window forward,
// then ends. The request goes over a local socket that only the user can
// open: in the runtime folder ($XDG_RUNTIME_DIR), named after the data
// folder, so copies on different folders never meet.

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QLocalServer;

namespace app {

// The socket's full path for the data folder; "" when no folder of the
// user's own can hold one.
QString RaiseSocketPath(const QString& dataFolder);

// Held by the copy that owns the data folder: runs onRaise in this thread
// at each request of a second copy.
class RaiseRequests : public QObject {
 public:
  RaiseRequests();
  ~RaiseRequests() override;
  // false when no socket could be made (the program runs on without it).
  bool Listen(const QString& dataFolder, std::function<void()> onRaise);

 private:
  std::unique_ptr<QLocalServer> server_;
  std::function<void()> onRaise_;
};

// Asks the copy that owns the data folder to raise its window; true when it
// said it did within timeoutMs.
bool AskToRaise(const QString& dataFolder, int timeoutMs);

}  // namespace app
