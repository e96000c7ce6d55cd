#pragma once
// One QApplication for the whole test program, on the offscreen platform.

#include <QApplication>

#include <cstdlib>

inline QApplication& TestApplication() {
  static int argc = 1;
  static char name[] = "orbitrak-tests";
  static char* argv[] = {name, nullptr};
  static QApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QApplication(argc, argv);
  }();
  return *application;
}
