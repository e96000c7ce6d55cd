// The settings file tel.dat and the data folder that holds it and dane.dat.

#include "app/controller/controller.h"

#include "drive/parallel_port.h"
#include "drive/port_library.h"
#include "sky/numeric.h"
#include "storage/config_file.h"
#include "storage/data_files.h"
#include "storage/line_items.h"
#include "storage/settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace app {

namespace {

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

// "wiersz 4", "wiersze 4, 13, 20–23".
QString LineList(const std::vector<int>& lines) {
  QStringList parts;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t j = i;
    while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
    if (j >= i + 2) {
      parts << QStringLiteral("%1–%2").arg(lines[i]).arg(lines[j]);
    } else {
      for (std::size_t k = i; k <= j; ++k) parts << QString::number(lines[k]);
    }
    i = j + 1;
  }
  return (lines.size() == 1 ? QStringLiteral("wiersz ") : QStringLiteral("wiersze ")) +
         parts.join(QStringLiteral(", "));
}

}  // namespace

QString Controller::SettingsPath() const {
  return QDir(dataFolder_).filePath(QString::fromLatin1(storage::kSettingsFileName));
}

QString Controller::CataloguePath() const {
  return QDir(dataFolder_).filePath(QString::fromLatin1(storage::kCatalogueFileName));
}

void Controller::AddFileProblem(const QString& text) {
  const QString& before = status_.Text(Cause::Files);
  status_.Set(Cause::Files, before.isEmpty() ? text : before + QStringLiteral("; ") + text);
  status_.Publish();
}

bool Controller::FindDataFolder() {
  if (dataFolder_.isEmpty()) dataFolder_ = storage::DefaultDataFolder();
  QString error;
  if (storage::EnsureFolder(dataFolder_, &error)) return true;
  AddFileProblem(QStringLiteral("Folder danych: %1; ustawienia i katalog nie zostaną zapisane").arg(error));
  return false;
}

QString Controller::ConfigPath() const { return configPath_.isEmpty() ? storage::DefaultConfigPath() : configPath_; }

QString Controller::KeepBadCopy(const QString& path, const std::string& bytes) {
  return storage::KeepBadCopy(path, bytes);
}

// Said at once, not only when the first save fails: the evening's changes
// would be lost without a word.
void Controller::CheckFilesCanBeReplaced() {
  QStringList problems;
  const std::pair<QString, bool> files[] = {{SettingsPath(), settingsWriteBlocked_},
                                            {CataloguePath(), catalogueWriteBlocked_}};
  for (const auto& [path, blocked] : files) {
    QString error;
    if (blocked || storage::CanReplace(path, &error)) continue;
    problems << QStringLiteral("%1 (%2)").arg(QFileInfo(path).fileName(), error);
  }
  if (problems.isEmpty()) return;
  AddFileProblem(QStringLiteral("Nie można zapisywać w folderze danych %1: %2; zmiany nie zostaną zapisane")
                     .arg(Shown(dataFolder_), problems.join(QStringLiteral(", "))));
}

void Controller::LoadConfig() {
  const QString path = ConfigPath();
  const QString name = QString::fromLatin1(storage::kConfigFileName);
  config_.SetPath(path);
  storage::RemoveSaveLeftovers(QFileInfo(path).absolutePath(), {name});
  QString error;
  const storage::FileBytes::Status status = config_.Load(&error);
  if (status == storage::FileBytes::Status::Unreadable) {
    configWriteBlocked_ = true;
    AddFileProblem(QStringLiteral("Nie można odczytać %1 (%2): ustawienia domyślne, plik nie zostanie nadpisany")
                       .arg(Shown(path), error));
  } else if (!config_.unusableKeys().isEmpty()) {
    QString text = QStringLiteral("%1: %2 nie do użycia, przyjęto wartości domyślne")
                       .arg(name, config_.unusableKeys().join(QStringLiteral(", ")));
    const storage::FileBytes file = storage::ReadWholeFile(path);
    const QString copy = KeepBadCopy(path, file.bytes);
    if (!copy.isEmpty()) {
      text += QStringLiteral("; plik zachowano jako %1").arg(copy);
    } else {
      configWriteBlocked_ = true;
      text += QStringLiteral("; nie można zachować jego kopii, więc nie zostanie nadpisany");
    }
    AddFileProblem(text);
  }
  controls_.Check2.SetValue(config_.Value(storage::kReverseDecAlt));
  alignment_.SetAir(config_.Value(storage::kRefraction) != 0, config_.Value(storage::kPressureHpa),
                    config_.Value(storage::kTemperatureC));
}

void Controller::LoadSettings() {
  Controls& c = controls_;
  storage::SettingsRead read;
  read.values = storage::DefaultSettings();
  objectCountKnown_ = false;

  const bool folder = FindDataFolder();
  if (folder) {
    storage::RemoveSaveLeftovers(dataFolder_, {QString::fromLatin1(storage::kSettingsFileName),
                                               QString::fromLatin1(storage::kCatalogueFileName)});
  }
  const storage::FileBytes file = folder ? storage::ReadWholeFile(SettingsPath()) : storage::FileBytes{};
  const QString name = QString::fromLatin1(storage::kSettingsFileName);
  if (file.status == storage::FileBytes::Status::Missing) {
    if (folder) {
      AddFileProblem(QStringLiteral("Brak pliku ustawień %1: ustawienia domyślne (folder danych %2)")
                         .arg(name, Shown(dataFolder_)));
    }
  } else if (file.status == storage::FileBytes::Status::Unreadable) {
    settingsWriteBlocked_ = true;
    AddFileProblem(QStringLiteral("Nie można odczytać %1 (%2): ustawienia domyślne, plik nie zostanie nadpisany")
                       .arg(name, file.error));
  } else {
    read = storage::ParseSettings(file.bytes);
    objectCountKnown_ = read.LineUsable(19);
    if (!read.unusableLines.empty()) {
      QString text =
          QStringLiteral("%1: %2 nie do użycia, przyjęto wartości domyślne").arg(name, LineList(read.unusableLines));
      if (const QString copy = KeepBadCopy(SettingsPath(), file.bytes); !copy.isEmpty()) {
        text += QStringLiteral("; plik zachowano jako %1").arg(copy);
      } else {
        settingsWriteBlocked_ = true;
        text += QStringLiteral("; nie można zachować jego kopii, więc nie zostanie nadpisany");
      }
      AddFileProblem(text);
    }
  }
  const storage::SettingsValues& v = read.values;

  // Lines 1 to 12: each box gets its number's text, then its bar the number;
  // a bar that moves writes the same text again.
  const std::array<SkyBox, 12> boxes = SkyBoxes();
  for (std::size_t i = 0; i < 12; ++i) EnterBoxText(*boxes[i].box, *boxes[i].bar, QString::number(v.coordinates[i]));
  // A number outside its box's range, as it was typed and saved, comes back
  // as text: marked by the next recomputation, with its bar at the nearer end.
  for (const auto& [line, text] : read.outOfRangeTexts) {
    const SkyBox& b = boxes[static_cast<std::size_t>(line - 1)];
    EnterBoxText(*b.box, *b.bar, storage::DecodeText(text));
  }

  state_.sky.summerTime = sky::Tagged::Int16(v.summerTime);
  state_.geometry.mechRatioRaAz = sky::Tagged::Int16(v.ratios[0]);
  state_.geometry.elecRatioRaAz = sky::Tagged::Int16(v.ratios[1]);
  state_.geometry.mechRatioDecAlt = sky::Tagged::Int16(v.ratios[2]);
  state_.geometry.elecRatioDecAlt = v.ratios[3];
  state_.port.portSelect = v.portSelect;
  state_.objectCount = sky::Tagged::Int16(v.objectCount);
  state_.steps.stepDelay = v.stepDelay;
  state_.mountType = v.mountType;

  c.VScroll19.SetValue(v.trim);
  if (state_.mountType != 0) {
    c.Option2.Select();
  } else {
    c.Option1.Select();
  }
  c.Combo1.SetText(storage::DecodeText(v.objectText));
  c.VScroll18.SetValue(state_.steps.stepDelay);
  c.Text19.SetText(QString::number(state_.steps.stepDelay));
  // The gain from the trim, by the same rule as the trim bar's own handler.
  TrimChanged();

  // The port: both addresses, its name, and its backend made live at once, so
  // the drive-enable input is read from the stored port. VScroll15 stays.
  const drive::PortTableRow& row = drive::PortRow(state_.port.portSelect);
  state_.port.statusPort = sky::Tagged::Int16(static_cast<int16_t>(row.statusPort));
  state_.port.dataPort = sky::Tagged::Int16(static_cast<int16_t>(row.dataPort));
  c.Text13.SetText(QString::fromLatin1(row.portName));
  port_.SelectPort(row.portSelect);

  c.Check1.SetValue(v.summerTime);

  c.Text4.SetText(QString::number(v.ratios[0]));
  c.VScroll13.SetValue(v.ratios[0]);
  c.Text5.SetText(QString::number(v.ratios[1]));
  c.VScroll14.SetValue(v.ratios[1]);
  c.Text14.SetText(QString::number(v.ratios[2]));
  c.VScroll16.SetValue(v.ratios[2]);
  c.Text15.SetText(QString::number(v.ratios[3]));
  c.VScroll17.SetValue(v.ratios[3]);

  LoadConfig();
  if (folder) CheckFilesCanBeReplaced();

  settingsLoaded_ = true;
  Recalculate();
  UpdateHorizontal();
  SyncModelToTarget();
}

storage::SettingsRecord Controller::SettingsRecordNow() const {
  const Controls& c = controls_;
  storage::SettingsRecord r;
  const TextBox* const boxes[12] = {&c.L1,  &c.L2,  &c.L3,  &c.W1,  &c.W2,  &c.W3,
                                    &c.RA1, &c.RA2, &c.RA3, &c.De1, &c.De2, &c.De3};
  for (std::size_t i = 0; i < 12; ++i) r.coordinates[i] = storage::EncodeTextReplacing(boxes[i]->text());
  r.summerTime = sky::StoreInt16Clamped(state_.sky.summerTime.value());
  const TextBox* const ratios[4] = {&c.Text4, &c.Text5, &c.Text14, &c.Text15};
  for (std::size_t i = 0; i < 4; ++i) r.ratios[i] = storage::EncodeTextReplacing(ratios[i]->text());
  r.portSelect = state_.port.portSelect;
  // The count of the objects dane.dat really holds: after a catalogue save
  // that failed, the one the file still has.
  r.objectCount = catalogueFileObjects_ >= 0 ? catalogueFileObjects_ : static_cast<int32_t>(state_.objectCount.value());
  r.objectText = storage::EncodeTextReplacing(c.Combo1.text());
  r.stepDelay = state_.steps.stepDelay;
  r.mountType = state_.mountType;
  r.trim = static_cast<int16_t>(c.VScroll19.value());  // the bar holds 0..10000
  return r;
}

std::string Controller::SettingsSnapshot() const {
  return storage::FormatSettings(SettingsRecordNow()) + "\n" + std::to_string(controls_.Check2.value()) + " " +
         std::to_string(refractionOn()) + " " + std::to_string(pressureHpa()) + " " + std::to_string(temperatureC());
}

bool Controller::SaveSettings() {
  if (!settingsLoaded_) return false;
  savedSettings_ = SettingsSnapshot();  // a failed save is tried again at the next change, not at once
  const bool settings = SaveSettingsFile();
  const bool config = SaveConfig();
  status_.Publish();
  return settings && config;
}

bool Controller::SaveSettingsFile() {
  const QString name = QString::fromLatin1(storage::kSettingsFileName);
  if (settingsWriteBlocked_) {
    status_.Set(Cause::SettingsSave,
                QStringLiteral("Ustawienia nie zostały zapisane: %1 nie jest nadpisywany").arg(name));
    return false;
  }
  const storage::SettingsRecord r = SettingsRecordNow();
  const bool objectTextWhole = storage::EncodeText(controls_.Combo1.text()).has_value();
  QString error;
  if (!storage::EnsureFolder(dataFolder_, &error) ||
      !storage::ReplaceFile(SettingsPath(), storage::FormatSettings(r), &error)) {
    status_.Set(Cause::SettingsSave,
                QStringLiteral("Nie można zapisać %1 w %2: %3").arg(name, Shown(dataFolder_), error));
    return false;
  }
  if (!objectTextWhole || !storage::TextItemReadsBack(r.objectText)) {
    status_.Set(
        Cause::SettingsSave,
        QStringLiteral(
            "Tekst pola obiektu nie wróci w tej postaci: plik nie przechowa cudzysłowu ani znaków spoza Windows-1250"));
  } else {
    status_.Clear(Cause::SettingsSave);
  }
  return true;
}

bool Controller::SaveConfig() {
  const QString path = ConfigPath();
  if (configWriteBlocked_) {
    status_.Set(Cause::ConfigSave,
                QStringLiteral("Ustawienie „Odwrotna” nie zostało zapisane: %1 nie jest nadpisywany").arg(Shown(path)));
    return false;
  }
  config_.SetPath(path);
  config_.SetValue(storage::kReverseDecAlt, controls_.Check2.value());
  config_.SetValue(storage::kRefraction, refractionOn() ? 1 : 0);
  config_.SetValue(storage::kPressureHpa, pressureHpa());
  config_.SetValue(storage::kTemperatureC, temperatureC());
  QString error;
  if (!config_.Save(&error)) {
    status_.Set(Cause::ConfigSave, QStringLiteral("Nie można zapisać %1: %2").arg(Shown(path), error));
    return false;
  }
  status_.Clear(Cause::ConfigSave);
  return true;
}

// Polled from the event loop: a change is saved once it has stood for the
// delay, so a run that ends without its shut-down (a kill, a flat battery)
// loses at most the last moments.
void Controller::StartSettingsWatch() {
  savedSettings_ = SettingsSnapshot();
  changedSettings_.clear();
  if (QCoreApplication::instance() == nullptr) return;  // no event loop to run it
  if (!settingsWatch_) {
    settingsWatch_ = std::make_unique<QTimer>();
    QObject::connect(settingsWatch_.get(), &QTimer::timeout, [this] { WatchSettings(); });
  }
  settingsWatch_->start(std::clamp(settingsSaveDelayMs_ / 8, 10, 250));
}

void Controller::WatchSettings() {
  if (shutDownDone_) return;
  const std::string now = SettingsSnapshot();
  if (now == savedSettings_) {
    changedSettings_.clear();
    return;
  }
  if (now != changedSettings_) {
    changedSettings_ = now;
    settingsChanged_.start();
    return;
  }
  if (settingsChanged_.elapsed() < settingsSaveDelayMs_) return;
  changedSettings_.clear();
  SaveSettings();
}

}  // namespace app
