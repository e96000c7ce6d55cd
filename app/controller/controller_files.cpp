// The settings file tel.dat and the data folder that holds it and dane.dat.

#include "app/controller/controller.h"

#include "drive/parallel_port.h"
#include "drive/port_library.h"
#include "sky/numeric.h"
#include "storage/data_files.h"
#include "storage/line_items.h"
#include "storage/settings_file.h"

#include <QDir>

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
  fileProblem_ = fileProblem_.isEmpty() ? text : fileProblem_ + QStringLiteral("; ") + text;
  UpdateMessage();
}

bool Controller::FindDataFolder() {
  if (dataFolder_.isEmpty()) dataFolder_ = storage::DefaultDataFolder();
  QString error;
  if (storage::EnsureFolder(dataFolder_, &error)) return true;
  AddFileProblem(QStringLiteral("Folder danych: %1; ustawienia i katalog nie zostaną zapisane").arg(error));
  return false;
}

bool Controller::KeepBadCopy(const QString& path, const std::string& bytes) {
  return storage::ReplaceFile(path + QString::fromLatin1(storage::kBadCopySuffix), bytes, nullptr);
}

void Controller::LoadSettings() {
  Controls& c = controls_;
  storage::SettingsRead read;
  read.values = storage::DefaultSettings();
  objectCountKnown_ = false;

  const bool folder = FindDataFolder();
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
      if (KeepBadCopy(SettingsPath(), file.bytes)) {
        text += QStringLiteral("; plik zachowano jako %1%2")
                    .arg(QString::fromLatin1(storage::kSettingsFileName), QString::fromLatin1(storage::kBadCopySuffix));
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

  settingsLoaded_ = true;
  Recalculate();
  UpdateHorizontal();
  SyncModelToTarget();
}

bool Controller::SaveSettings() {
  if (!settingsLoaded_) return false;
  Controls& c = controls_;
  const QString name = QString::fromLatin1(storage::kSettingsFileName);
  if (settingsWriteBlocked_) {
    settingsSaveProblem_ = QStringLiteral("Ustawienia nie zostały zapisane: %1 nie jest nadpisywany").arg(name);
    UpdateMessage();
    return false;
  }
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
  const std::optional<std::string> objectText = storage::EncodeText(c.Combo1.text());
  r.objectText = objectText ? *objectText : storage::EncodeTextReplacing(c.Combo1.text());
  r.stepDelay = state_.steps.stepDelay;
  r.mountType = state_.mountType;
  r.trim = static_cast<int16_t>(c.VScroll19.value());  // the bar holds 0..10000

  QString error;
  if (!storage::EnsureFolder(dataFolder_, &error) ||
      !storage::ReplaceFile(SettingsPath(), storage::FormatSettings(r), &error)) {
    settingsSaveProblem_ = QStringLiteral("Nie można zapisać %1 w %2: %3").arg(name, Shown(dataFolder_), error);
    UpdateMessage();
    return false;
  }
  if (!objectText || !storage::TextItemReadsBack(r.objectText)) {
    settingsSaveProblem_ = QStringLiteral(
        "Tekst pola obiektu nie wróci w tej postaci: plik nie przechowa cudzysłowu ani znaków spoza Windows-1250");
  } else {
    settingsSaveProblem_.clear();
  }
  UpdateMessage();
  return true;
}

}  // namespace app
