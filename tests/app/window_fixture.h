#pragma once
// A controller on a recording port and a fixed clock, with its window built
// from the design and start-up not yet run. Its data folder is a scratch
// folder that holds, unless asked otherwise, the files of a machine in use:
// a tel.dat of the first-start settings and an empty dane.dat.

#include "app/controller/controller.h"
#include "app/window/main_window.h"
#include "drive/port_library.h"
#include "qt_app.h"
#include "recording_port.h"
#include "sky/clock.h"
#include "storage/settings_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

enum class DataFiles { Usual, None };

// The files of a machine in use: a tel.dat of the first-start settings and an
// empty dane.dat.
inline void WriteUsualDataFiles(const QString& folder) {
  const std::string settings = storage::FormatSettings(storage::RecordOf(storage::DefaultSettings()));
  QFile tel(QDir(folder).filePath("tel.dat"));
  if (tel.open(QIODevice::WriteOnly)) tel.write(settings.data(), static_cast<qint64>(settings.size()));
  QFile dane(QDir(folder).filePath("dane.dat"));
  if (dane.open(QIODevice::WriteOnly)) dane.close();
}

// The program's own settings file of a test: in a folder of the test's own
// scratch folder, never the user's config folder.
inline QString ConfigPathIn(const QString& scratch) { return QDir(scratch).filePath("config/orbitrak.conf"); }

struct ControllerFixture {
  explicit ControllerFixture(QLocale locale = QLocale::c(), DataFiles files = DataFiles::Usual)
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
    controller.settings().SetDataFolder(dataFolder.path());
    controller.settings().SetConfigFile(ConfigPathIn(dataFolder.path()));
    controller.settings().SetStarterCatalogue(QString());
    if (files == DataFiles::Usual) WriteUsualDataFiles(dataFolder.path());
  }

  QString PathOf(const QString& name) const { return QDir(dataFolder.path()).filePath(name); }
  void WriteFile(const QString& name, const std::string& bytes) const {
    QFile file(PathOf(name));
    if (file.open(QIODevice::WriteOnly)) file.write(bytes.data(), static_cast<qint64>(bytes.size()));
  }
  std::string ReadFile(const QString& name) const {
    QFile file(PathOf(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
  }
  bool Exists(const QString& name) const { return QFile::exists(PathOf(name)); }

  QTemporaryDir dataFolder;

  std::shared_ptr<std::vector<std::string>> journal;
  RecordingPort* lastPort = nullptr;
  drive::PortLibrary port;
  sky::FixedClock clock;
  app::Controller controller;
};

struct WindowFixture : ControllerFixture {
  explicit WindowFixture(QLocale locale = QLocale::c(), DataFiles files = DataFiles::Usual)
      : ControllerFixture(std::move(locale), files), window(controller) {}
  app::MainWindow window;
};
