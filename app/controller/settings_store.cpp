/*
 * Reads and saves the settings, configuration and catalogue files, and reports what goes wrong on
 * the status board. The reads run first and leave their findings in shared members: a write block
 * for a file that must stay untouched, and whether the stated object count is usable. ReadSettings
 * comes before ReadCatalogue, which needs the data folder and that count. The saves obey the
 * blocks and mark a failed write in refused_ for another try. A timer compares snapshots of the
 * settings and calls the save after a delay. The last functions keep object positions right when
 * the catalogue grows or shrinks.
 */
#include "app/controller/settings_store.h"
#include "app/program/polish_plural.h"

#include "storage/catalogue_file.h"
#include "storage/data_files.h"
#include "storage/line_items.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

namespace app {

namespace {

constexpr int kTexts = storage::kTextsPerObject;

QString Shown(const QString& path) { return QDir::toNativeSeparators(path); }

// "wiersz 4", "wiersze 4, 13, 20–23".
QString LineList(const std::vector<int>& lines) {
  // Needs the line numbers in ascending order: a run is found by comparing each number with the
  // one before it.
  QStringList parts;
  for (std::size_t i = 0; i < lines.size();) {
    std::size_t j = i;
    while (j + 1 < lines.size() && lines[j + 1] == lines[j] + 1) ++j;
    // Only three or more consecutive numbers become a range. 20, 21, 22, 23 gives i = 0, j = 3 and
    // "20–23", while 13, 14 stays "13, 14".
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

// Keeps a damaged file's bytes beside it before anything overwrites it and
// says so in `text`; false when no copy could be kept: the file must then
// never be overwritten.
bool KeepBadCopy(const QString& path, const std::string& bytes, QString& text, bool savesOff) {
  // With saves off no copy is tried, and the empty name takes the same way out as a copy that
  // failed. Callers answer false by setting the file's write block.
  const QString copy = savesOff ? QString() : storage::KeepBadCopy(path, bytes);
  if (copy.isEmpty()) {
    text += QStringLiteral("; nie można zachować jego kopii, więc nie zostanie nadpisany");
    return false;
  }
  text += QStringLiteral("; plik zachowano jako %1").arg(copy);
  return true;
}

}  // namespace

// Polish needs three forms: 1 obiekt, 2 obiekty, 5 obiektów.
QString ObjectsText(int n) {
  return CountText(n, QStringLiteral("obiekt"), QStringLiteral("obiekty"), QStringLiteral("obiektów"));
}

QString SettingsStore::SettingsPath() const {
  return QDir(dataFolder_).filePath(QString::fromLatin1(storage::kSettingsFileName));
}

QString SettingsStore::CataloguePath() const {
  return QDir(dataFolder_).filePath(QString::fromLatin1(storage::kCatalogueFileName));
}

QString SettingsStore::ConfigPath() const { return configPath_.isEmpty() ? storage::DefaultConfigPath() : configPath_; }

// Call it before the reads: they look at savesOff_ to decide whether to remove leftovers of
// earlier saves and keep copies of damaged files. The three blocks then make each save return
// before it touches the disk.
void SettingsStore::RunWithoutSaving(const QString& why) {
  savesOff_ = true;
  settingsWriteBlocked_ = catalogueWriteBlocked_ = configWriteBlocked_ = true;
  AddFileProblem(
      QStringLiteral("Praca bez zapisu: nie można zablokować folderu danych (%1); zmiany nie zostaną zapisane")
          .arg(why));
}

void SettingsStore::AddFileProblem(const QString& text) {
  // Problems found one after another share one cause on the board, so a new text is joined to the
  // earlier ones with "; " and does not replace them.
  const QString& before = status_.Text(Cause::Files);
  status_.Set(Cause::Files, before.isEmpty() ? text : before + QStringLiteral("; ") + text);
  status_.Publish();
}

bool SettingsStore::FindDataFolder() {
  if (dataFolder_.isEmpty()) dataFolder_ = storage::DefaultDataFolder();
  QString error;
  if (storage::EnsureFolder(dataFolder_, &error)) return true;
  AddFileProblem(QStringLiteral("Folder danych: %1; ustawienia i katalog nie zostaną zapisane").arg(error));
  return false;
}

// Said at once, not only when the first save fails: the evening's changes
// would be lost without a word.
void SettingsStore::CheckFilesCanBeReplaced() {
  // FindDataFolder has already reported a folder that could not be had.
  if (!folderFound_) return;
  QStringList problems;
  const std::pair<QString, bool> files[] = {{SettingsPath(), settingsWriteBlocked_},
                                            {CataloguePath(), catalogueWriteBlocked_}};
  for (const auto& [path, blocked] : files) {
    QString error;
    // A blocked file got its own message when the block was set, so it is not tested again.
    if (blocked || storage::CanReplace(path, &error)) continue;
    problems << QStringLiteral("%1 (%2)").arg(QFileInfo(path).fileName(), error);
  }
  if (!problems.isEmpty()) {
    AddFileProblem(QStringLiteral("Nie można zapisywać w folderze danych %1: %2; zmiany nie zostaną zapisane")
                       .arg(Shown(dataFolder_), problems.join(QStringLiteral(", "))));
  }
  // The configuration file may lie in another folder, perhaps on another disk, so both places are
  // measured. A folder whose free space cannot be told is passed over.
  for (const QString& folder : {dataFolder_, QFileInfo(ConfigPath()).absolutePath()}) {
    const std::optional<std::uint64_t> free = storage::FreeBytes(folder);
    if (!free || *free >= storage::kLowSpaceBytes) continue;
    AddFileProblem(QStringLiteral("%1 w %2 (wolne %3): zmiany mogą nie zostać zapisane")
                       .arg(storage::NoSpaceText(), Shown(folder), storage::SizeText(*free)));
    // One warning is enough, above all when both folders share a disk.
    break;
  }
}

const storage::ConfigFile& SettingsStore::ReadConfig() {
  const QString path = ConfigPath();
  const QString name = QString::fromLatin1(storage::kConfigFileName);
  config_.SetPath(path);
  // Skipped when the data folder could not be locked: a leftover may then belong to a save another
  // run is still making.
  if (!savesOff_) storage::RemoveSaveLeftovers(QFileInfo(path).absolutePath(), {name});
  QString error;
  const storage::FileBytes::Status status = config_.Load(&error);
  if (status == storage::FileBytes::Status::Unreadable) {
    // Nothing could be read, so there is nothing to copy either: the block is the only way to
    // preserve the file.
    configWriteBlocked_ = true;
    AddFileProblem(QStringLiteral("Nie można odczytać %1 (%2): ustawienia domyślne, plik nie zostanie nadpisany")
                       .arg(Shown(path), error));
  } else if (!config_.unusableKeys().isEmpty() || !config_.damage().isEmpty()) {
    // Damage to the file as a whole takes precedence over single unusable keys, so the text names
    // one or the other.
    QString text = config_.damage().isEmpty()
                       ? QStringLiteral("%1: %2 nie do użycia, przyjęto wartości domyślne")
                             .arg(name, config_.unusableKeys().join(QStringLiteral(", ")))
                       : QStringLiteral("%1 jest uszkodzony (%2): ustawienia domyślne").arg(name, config_.damage());
    // Load hands out only a status and an error, so the bytes for the copy are read again here.
    if (!KeepBadCopy(path, storage::ReadWholeFile(path, storage::kConfigFileMaxBytes).bytes, text, savesOff_))
      configWriteBlocked_ = true;
    AddFileProblem(text);
  }
  return config_;
}

storage::SettingsRead SettingsStore::ReadSettings() {
  storage::SettingsRead read;
  // Stands for the paths that never reach the parser: a missing folder, a missing file or an
  // unreadable one.
  read.values = storage::DefaultSettings();
  objectCountKnown_ = false;

  folderFound_ = FindDataFolder();
  if (folderFound_ && !savesOff_) {
    storage::RemoveSaveLeftovers(dataFolder_, {QString::fromLatin1(storage::kSettingsFileName),
                                               QString::fromLatin1(storage::kCatalogueFileName)});
  }
  const storage::FileBytes file =
      folderFound_ ? storage::ReadWholeFile(SettingsPath(), storage::kSettingsFileMaxBytes) : storage::FileBytes{};
  const QString name = QString::fromLatin1(storage::kSettingsFileName);
  if (file.status == storage::FileBytes::Status::Missing) {
    if (folderFound_) {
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
    // A file cut off at the size limit counts as damaged even if each line that was read is
    // usable, since a save would lose the rest.
    if (!read.unusableLines.empty() || file.truncated) {
      QStringList parts;
      if (file.truncated) parts << storage::TruncatedText(file);
      if (!read.unusableLines.empty()) {
        parts << QStringLiteral("%1 nie do użycia, przyjęto wartości domyślne").arg(LineList(read.unusableLines));
      }
      QString text = QStringLiteral("%1: %2").arg(name, parts.join(QStringLiteral("; ")));
      // Without a copy the original is the only record of the damaged lines, so later saves must
      // leave it alone.
      if (!KeepBadCopy(SettingsPath(), file.bytes, text, savesOff_)) settingsWriteBlocked_ = true;
      AddFileProblem(text);
    }
  }
  return read;
}

bool SettingsStore::SaveSettingsFile(const storage::SettingsRecord& record, bool objectTextWhole) {
  const QString name = QString::fromLatin1(storage::kSettingsFileName);
  // A block is not a refusal: refused_ stays as it was, so this return asks for no further try.
  if (settingsWriteBlocked_) {
    status_.Set(Cause::SettingsSave,
                QStringLiteral("Ustawienia nie zostały zapisane: %1 nie jest nadpisywany").arg(name));
    return false;
  }
  QString error;
  // The folder is ensured at each save, not just at start. If that fails the write is skipped, and
  // error holds the reason of whichever step failed.
  if (!storage::EnsureFolder(dataFolder_, &error) ||
      !storage::ReplaceFile(SettingsPath(), storage::FormatSettings(record), &error)) {
    status_.Set(Cause::SettingsSave, storage::NotSavedText(name, dataFolder_, error));
    refused_.Refused(refused_.settings);
    return false;
  }
  refused_.settings = false;
  // The save has succeeded and the result is still true; this only warns that the object text will
  // read back differently.
  if (!objectTextWhole || !storage::TextItemReadsBack(record.objectText)) {
    status_.Set(
        Cause::SettingsSave,
        QStringLiteral(
            "Tekst pola obiektu nie wróci w tej postaci: plik nie przechowa cudzysłowu ani znaków spoza Windows-1250"));
  } else {
    status_.Clear(Cause::SettingsSave);
  }
  return true;
}

bool SettingsStore::SaveConfig(const ConfigValues& values) {
  const QString path = ConfigPath();
  if (configWriteBlocked_) {
    status_.Set(Cause::ConfigSave,
                QStringLiteral("Ustawienie „Inwersja” nie zostało zapisane: %1 nie jest nadpisywany").arg(Shown(path)));
    return false;
  }
  config_.SetPath(path);
  // The values go into the configuration object loaded at start, which Save then writes as a
  // whole.
  config_.SetValue(storage::kReverseDecAlt, values.reverseDecAlt);
  config_.SetValue(storage::kRefraction, values.refraction ? 1 : 0);
  config_.SetValue(storage::kPressureHpa, values.pressureHpa);
  config_.SetValue(storage::kTemperatureC, values.temperatureC);
  QString error;
  if (!config_.Save(&error)) {
    status_.Set(Cause::ConfigSave, storage::NotSavedText(Shown(path), QString(), error));
    refused_.Refused(refused_.config);
    return false;
  }
  refused_.config = false;
  status_.Clear(Cause::ConfigSave);
  return true;
}

// `stated` is the object count from the settings file. It counts only while objectCountKnown_ is
// set, so ReadSettings must have run before.
SettingsStore::CatalogueRead SettingsStore::ReadCatalogue(int stated) {
  CatalogueRead result;
  const QString name = QString::fromLatin1(storage::kCatalogueFileName);
  const storage::FileBytes file = dataFolder_.isEmpty()
                                      ? storage::FileBytes{}
                                      : storage::ReadWholeFile(CataloguePath(), storage::kCatalogueFileMaxBytes);
  if (file.status == storage::FileBytes::Status::Missing) {
    // The starter catalogue is tried first; the empty catalogue is reported only if there is none
    // and the settings promised objects.
    if (LoadStarterCatalogue(result)) return result;
    if (objectCountKnown_ && stated > 0) {
      AddFileProblem(QStringLiteral("Nie znaleziono katalogu %1: katalog jest pusty").arg(name));
    }
    catalogueFileObjects_ = 0;
    return result;
  }
  if (file.status == storage::FileBytes::Status::Unreadable) {
    catalogueWriteBlocked_ = true;
    AddFileProblem(QStringLiteral("Nie można odczytać %1 (%2): katalog jest pusty, plik nie zostanie nadpisany")
                       .arg(name, file.error));
    // tel.dat keeps the count of the file left untouched.
    if (objectCountKnown_) catalogueFileObjects_ = stated;
    return result;
  }

  // Every whole object the file holds: a count in tel.dat that is behind
  // the file (a run killed between the two saves, an older copy's count)
  // must not drop the last objects.
  if (!objectCountKnown_) stated = -1;
  storage::CatalogueRead read = storage::ParseCatalogue(file.bytes, std::nullopt);
  result.texts = std::move(read.texts);
  result.objects = read.objects;
  result.checkValues = true;
  catalogueFileObjects_ = read.objects;
  // With 40 in the settings and 42 objects in the file this is true: all 42 are loaded and the
  // caller is asked to save the settings.
  const bool disagree = objectCountKnown_ && stated != read.objects;
  // Lines not read (half an object, or past the capacity), blank lines at the end apart.
  if (read.linesToLastText > read.objects * kTexts || file.truncated) {
    // "z 1 wiersza", "z 2 wierszy", "z 5 wierszy": the genitive after "z".
    const QString lines = QStringLiteral("%1 %2")
                              .arg(read.linesInFile)
                              .arg(read.linesInFile == 1 ? QStringLiteral("wiersza") : QStringLiteral("wierszy"));
    QString text = QStringLiteral("%1: wczytano %2 z %3 pliku").arg(name, ObjectsText(read.objects), lines);
    if (file.truncated) {
      text = QStringLiteral("%1: %2; %3").arg(name, storage::TruncatedText(file), ObjectsText(read.objects));
    }
    if (disagree) text += QStringLiteral(" (ustawienia podają %1)").arg(ObjectsText(stated));
    if (!KeepBadCopy(CataloguePath(), file.bytes, text, savesOff_)) catalogueWriteBlocked_ = true;
    AddFileProblem(text);
  } else if (disagree) {
    AddFileProblem(QStringLiteral("%1 ma %2, a %3 podawał %4: wczytano wszystkie, liczbę w %3 poprawiono")
                       .arg(name, ObjectsText(read.objects), QString::fromLatin1(storage::kSettingsFileName),
                            ObjectsText(stated)));
  }
  result.saveSettings = disagree;  // the right count, at once
  return result;
}

// Returns true once the starter is in `result`, even if it could not be written to the data
// folder; false sends the caller on to an empty catalogue.
bool SettingsStore::LoadStarterCatalogue(CatalogueRead& result) {
  const storage::FileBytes starter = storage::ReadWholeFile(starterCatalogue_);
  if (starter.status != storage::FileBytes::Status::Read) return false;
  storage::CatalogueRead read = storage::ParseCatalogue(starter.bytes, std::nullopt);
  result.texts = std::move(read.texts);
  result.objects = read.objects;
  // The count now comes from the starter itself, whatever the settings said.
  objectCountKnown_ = true;
  const QString name = QString::fromLatin1(storage::kCatalogueFileName);
  // The reason shown when the condition below stops before ReplaceFile, which would otherwise
  // supply its own.
  QString error = QStringLiteral("pliki nie są zapisywane");
  if (dataFolder_.isEmpty() || catalogueWriteBlocked_ ||
      !storage::ReplaceFile(CataloguePath(), starter.bytes, &error)) {
    // No catalogue file was written, so the count of objects on disk is 0 although objects are
    // loaded.
    catalogueFileObjects_ = 0;
    AddFileProblem(QStringLiteral("Wczytano katalog startowy (%1); %2")
                       .arg(ObjectsText(read.objects), storage::NotSavedText(name, dataFolder_, error)));
    // Written once there is room, with the count in tel.dat.
    if (!dataFolder_.isEmpty() && !catalogueWriteBlocked_) refused_.Refused(refused_.catalogue);
    return true;
  }
  catalogueFileObjects_ = read.objects;
  result.saveSettings = true;  // the count goes with the new file
  result.afterSave = QStringLiteral("Utworzono katalog startowy %1 (%2)").arg(name, ObjectsText(read.objects));
  return true;
}

// Publishes the board itself on each way out, unlike the settings and configuration saves, which
// only set or clear their cause.
bool SettingsStore::SaveCatalogue(const std::array<QString, kCatalogueTexts>& catalogue, int objects) {
  const QString name = QString::fromLatin1(storage::kCatalogueFileName);
  if (catalogueWriteBlocked_) {
    status_.Set(Cause::CatalogueSave, QStringLiteral("Katalog nie został zapisany: %1 nie jest nadpisywany").arg(name));
    status_.Publish();
    return false;
  }
  // The count bounds the loop over the fixed array below, so it is brought into range first.
  objects = std::clamp(objects, 0, storage::kCatalogueCapacity);
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(objects) * kTexts);
  // Texts lie object after object: 3 objects take entries 0 to 20, and the rest of the array is
  // not written.
  for (int i = 0; i < objects * kTexts; ++i) texts.push_back(storage::EncodeTextReplacing(catalogue[i]));
  QString error;
  if (!storage::EnsureFolder(dataFolder_, &error) ||
      !storage::ReplaceFile(CataloguePath(), storage::FormatCatalogue(texts), &error)) {
    status_.Set(Cause::CatalogueSave, storage::NotSavedText(name, dataFolder_, error));
    refused_.Refused(refused_.catalogue);
    status_.Publish();
    return false;
  }
  refused_.catalogue = false;
  // Changed only after the replacement succeeded, so it keeps telling what the file on disk holds.
  catalogueFileObjects_ = objects;
  status_.Clear(Cause::CatalogueSave);
  status_.Publish();
  return true;
}

// Polled from the event loop: a change is saved the delay after it, however
// many changes follow it (go-tos from a planetarium every second), so a run
// that ends without its shut-down (a kill, a flat battery) loses at most
// the last moments.
void SettingsStore::StartWatch(std::function<std::string()> snapshot, std::function<void()> save,
                               std::function<void()> retry) {
  snapshot_ = std::move(snapshot);
  save_ = std::move(save);
  retry_ = std::move(retry);
  // The state at this moment counts as saved, so start the watch once the settings have been
  // loaded.
  savedSnapshot_ = snapshot_();
  changedSnapshot_.clear();
  watchStopped_ = false;
  if (QCoreApplication::instance() == nullptr) return;  // no event loop to run it
  // Made and connected once: a second start reuses the timer, so a tick does not run the watch
  // twice.
  if (!watch_) {
    watch_ = std::make_unique<QTimer>();
    QObject::connect(watch_.get(), &QTimer::timeout, [this] { WatchSettings(); });
  }
  // Eight looks per delay, within 10 to 250 ms: a delay of 400 ms polls each 50 ms, 40 ms is
  // raised from 5 to 10, and 4000 ms is cut from 500 to 250.
  watch_->start(std::clamp(saveDelayMs_ / 8, 10, 250));
}

void SettingsStore::StopWatch() {
  // The flag also stops a direct call of WatchSettings, which stopping the timer would not.
  watchStopped_ = true;
  if (watch_) watch_->stop();
}

void SettingsStore::WatchSettings() {
  if (watchStopped_) return;
  // Runs at each tick, before the comparison, so refused files get their chance even when no
  // setting has changed.
  if (retry_) retry_();
  const std::string now = snapshot_();
  if (now == savedSnapshot_) {
    // A change taken back before its delay ran out needs no save, and the next one starts a full
    // delay.
    changedSnapshot_.clear();
    return;
  }
  // The delay runs from the first change not yet saved.
  if (changedSnapshot_.empty()) {
    // Being non-empty marks a change as pending; the text itself is not compared with later
    // snapshots.
    changedSnapshot_ = now;
    changed_.start();
    return;
  }
  if (changed_.elapsed() < saveDelayMs_) return;
  // Cleared before the save: if the settings still differ from the saved snapshot at the next
  // tick, a new delay begins.
  changedSnapshot_.clear();
  save_();
}

namespace {

// Points into the controller's state, so the shifts below write straight through it and it must
// not outlive that state.
struct ObjectBase {
  int16_t* base;
  bool set;  // false: the start value, the first entry
};

std::array<ObjectBase, 2> ObjectBases(ControllerState& state) {
  return {{{&state.selectedBase, state.selectedBaseSet}, {&state.lastGoodBase, state.lastGoodBaseSet}}};
}

// The object a base names while the catalogue holds it; none for the start
// value, a base that is no multiple of 7, or one past the end.
std::optional<int> NamedObject(const ObjectBase& b, const ControllerState& state) {
  if (!b.set && *b.base == 0) return std::nullopt;
  if (*b.base < 0 || *b.base % kTexts != 0) return std::nullopt;
  // Base 14 gives object 2, which exists only if the catalogue holds at least 3 objects.
  const int e = *b.base / kTexts;
  if (e >= static_cast<int>(state.objectCount.value())) return std::nullopt;
  return e;
}

}  // namespace

// Objects from the inserted place on move up by one. After an insert at 2, base 14 becomes 21,
// while base 7 stays.
void SettingsStore::ShiftBasesAfterInsert(ControllerState& state, int object) {
  for (const ObjectBase& b : ObjectBases(state)) {
    const std::optional<int> e = NamedObject(b, state);
    if (e && *e >= object) *b.base = static_cast<int16_t>(*b.base + kTexts);
  }
}

// Call it while objectCount still includes the deleted object. With 3 objects, base 14 and object
// 1 deleted, the base becomes 7; were the count already 2, NamedObject would find nothing and the
// base would stay 14.
void SettingsStore::ShiftBasesAfterDelete(ControllerState& state, int object) {
  for (const ObjectBase& b : ObjectBases(state)) {
    const std::optional<int> e = NamedObject(b, state);
    if (!e) continue;
    // The deleted object's own base is given up, or it would silently name the object that moves
    // into its place.
    if (*e == object) {
      *b.base = kNoObjectBase;
    } else if (*e > object) {
      *b.base = static_cast<int16_t>(*b.base - kTexts);
    }
  }
}

}  // namespace app
