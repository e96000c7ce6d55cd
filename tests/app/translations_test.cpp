// Qt's own texts in Polish: a port that is taken, the command line's help.

#include "app/program/translations.h"
#include "app/servers/remote_servers.h"
#include "qt_app.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Qt's Polish texts while it lives; the shared application speaks English
// again afterwards.
struct PolishQt {
  // Needs the application object to exist already, which is why each test calls TestApplication()
  // first.
  PolishQt() : translators(app::InstallPolishTranslations(*QCoreApplication::instance())) {}
  // Takes each translator out of the application before deleting it, so later tests get English
  // texts again.
  ~PolishQt() {
    for (QTranslator* t : translators) {
      QCoreApplication::removeTranslator(t);
      delete t;
    }
  }
  // Owned here and deleted by the destructor, so the struct must not be copied.
  QList<QTranslator*> translators;
};

TEST(PolishTranslations, APortThatIsTakenIsSaidInPolish) {
  TestApplication();
  QTcpServer first;
  // Port 0 lets the system choose a free port; the later sockets then ask for that same one and
  // must fail.
  ASSERT_TRUE(first.listen(QHostAddress::LocalHost, 0));
  QTcpServer second;
  ASSERT_FALSE(second.listen(QHostAddress::LocalHost, first.serverPort()));
  const QString english = second.errorString();
  EXPECT_EQ(english, QStringLiteral("The bound address is already in use"));

  const PolishQt polish;
  ASSERT_EQ(polish.translators.size(), 1) << "qt6-translations-l10n is installed by scripts/install-deps";
  // A fresh socket is needed, because the second one keeps the error text it was given in English.
  QTcpServer third;
  ASSERT_FALSE(third.listen(QHostAddress::LocalHost, first.serverPort()));
  EXPECT_NE(third.errorString(), english);
  EXPECT_EQ(third.errorString(), QString::fromUtf8("Adres jest aktualnie w użyciu"));
}

TEST(PolishTranslations, TheHelpAndItsErrorsArePolishThroughout) {
  TestApplication();
  const PolishQt polish;
  QString error, help, version;
  EXPECT_FALSE(app::ParseRemoteOptions({"orbitrak", "--help"}, &error, &help, &version).has_value());
  EXPECT_TRUE(help.startsWith(QString::fromUtf8("Sposób użycia: orbitrak"))) << help.toStdString();
  EXPECT_TRUE(help.contains(QString::fromUtf8("\nOpcje:\n"))) << help.toStdString();
  // Each of these words would betray a part of the help left in English.
  for (const char* english : {"Usage", "Options:", "Displays", "ADDRESS"})
    EXPECT_FALSE(help.contains(QString::fromLatin1(english))) << english;
  // Asking for help fills the help text and leaves the version empty.
  EXPECT_TRUE(version.isEmpty());

  EXPECT_FALSE(app::ParseRemoteOptions({"orbitrak", "--version"}, &error, &help, &version).has_value());
  EXPECT_EQ(version, QStringLiteral("ORBITRAK 5.01\n"));

  EXPECT_FALSE(app::ParseRemoteOptions({"orbitrak", "--verbose"}, &error, &help, &version).has_value());
  EXPECT_EQ(error, QString::fromUtf8("Nieznana opcja \"verbose\"."));
}

}  // namespace
