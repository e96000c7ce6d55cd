#pragma once
// One QApplication for the whole test program, on the offscreen platform.

#include <QApplication>
#include <QTemporaryDir>

#include <cstdlib>

inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "orbitrak-tests";
  static char* argv[] = {name, nullptr};
  // The user's data and config folders of a controller that is given none:
  // scratch folders of this test program, never the home folder.
  static QTemporaryDir dataHome;
  static QTemporaryDir configHome;
  static QApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("XDG_DATA_HOME", dataHome.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit().constData(), 1);
    return new QApplication(argc, argv);
  }();
  return *application;
}
