#pragma once
// A controller on a recording port and a fixed clock, with its window built
// from the design and start-up not yet run.

#include "app/controller.h"
#include "app/main_window.h"
#include "drive/port_library.h"
#include "qt_app.h"
#include "recording_port.h"
#include "sky/clock.h"

#include <memory>
#include <string>
#include <vector>

struct ControllerFixture {
  explicit ControllerFixture(QLocale locale = QLocale::c())
      : journal(std::make_shared<std::vector<std::string>>()),
        port([this](const drive::PortTableRow& row) {
          auto p = std::make_unique<RecordingPort>(row, journal);
          p->Open();
          lastPort = p.get();
          return p;
        }),
        clock(sky::ClockReading{2004, 7, 3, 22, 0, 0}),
        controller(port, clock, std::move(locale)) {
    TestApplication();
  }

  std::shared_ptr<std::vector<std::string>> journal;
  RecordingPort* lastPort = nullptr;
  drive::PortLibrary port;
  sky::FixedClock clock;
  app::Controller controller;
};

struct WindowFixture : ControllerFixture {
  explicit WindowFixture(QLocale locale = QLocale::c()) : ControllerFixture(std::move(locale)), window(controller) {}
  app::MainWindow window;
};
