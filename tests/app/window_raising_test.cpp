// A second copy on the same data folder brings the running copy's window
// forward over a socket of the user's own; a copy on another folder never
// reaches it.

#include "app/program/window_raising.h"
#include "qt_app.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <future>
#include <sys/stat.h>

namespace {

TEST(WindowRaising, ASecondCopyOnTheFolderRaisesTheWindowAndNoOtherFolderDoes) {
  TestApplication();
  QTemporaryDir runtime, folder, otherFolder;
  ASSERT_TRUE(runtime.isValid() && folder.isValid() && otherFolder.isValid());
  const QByteArray before = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  int raised = 0;
  {
    app::RaiseRequests requests;
    ASSERT_TRUE(requests.Listen(folder.path(), [&raised] { ++raised; }));
    const QString socket = app::RaiseSocketPath(folder.path());
    ASSERT_FALSE(socket.isEmpty());
    EXPECT_NE(socket, app::RaiseSocketPath(otherFolder.path()));
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(socket).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << "only the user may connect";

    const struct {
      QString folder;
      bool answered;
      int raisedAfter;
    } cases[] = {{folder.path(), true, 1}, {otherFolder.path(), false, 1}, {folder.path(), true, 2}};
    for (const auto& c : cases) {
      // The asking copy is another process; here another thread, while this
      // one runs the listening copy's event loop.
      const QString asked = c.folder;
      std::future<bool> answer = std::async(std::launch::async, [asked] { return app::AskToRaise(asked, 5000); });
      while (answer.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready) QTest::qWait(5);
      EXPECT_EQ(answer.get(), c.answered);
      EXPECT_EQ(raised, c.raisedAfter);
    }
  }
  // Gone with the copy that listened: no answer, and no wait for one.
  EXPECT_FALSE(app::AskToRaise(folder.path(), 5000));
  qputenv("XDG_RUNTIME_DIR", before);
}

}  // namespace
