#include "app/program/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app {

QList<QTranslator*> InstallPolishTranslations(QCoreApplication& application) {
  // qtbase holds the texts of Qt Core, Gui, Widgets and Network.
  auto* translator = new QTranslator(&application);
  if (translator->load(QLocale(QLocale::Polish, QLocale::Poland), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
      QCoreApplication::installTranslator(translator)) {
    return {translator};
  }
  delete translator;
  return {};
}

}  // namespace app
