#pragma once
// The settings store: tel.dat and dane.dat in one data folder, orbitrak.conf
// beside the user's other settings, which of them may be overwritten, the
// watch that saves a change once it has settled, and the bookkeeping of the
// catalogue's two bases. It reads and writes the files and says on the status
// board what went wrong with them; what the values mean in the window is the
// controller's (LoadSettings, SettingsRecordNow, the catalogue editor).
//
// tel.dat and dane.dat are Windows-1250 line files with CR LF, replaced
// atomically whenever written.

#include "app/controller/controller_state.h"
#include "app/controller/save_retry.h"
#include "app/controller/status_board.h"
#include "storage/config_file.h"
#include "storage/settings_file.h"

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

// "1 obiekt", "3 obiekty", "12 obiektów", "22 obiekty".
QString ObjectsText(int n);

class SettingsStore {
 public:
  explicit SettingsStore(StatusBoard& status) : status_(status) {}
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // The folder of tel.dat and dane.dat: the user's data folder of the
  // program unless set before the settings are read (tests); empty until
  // ReadSettings finds it.
  void SetDataFolder(const QString& folder) { dataFolder_ = folder; }
  const QString& dataFolder() const { return dataFolder_; }
  // orbitrak.conf: the user's config folder of the program unless set.
  void SetConfigFile(const QString& path) { configPath_ = path; }
  QString ConfigPath() const;
  QString SettingsPath() const;
  QString CataloguePath() const;
  // The starter catalogue written as dane.dat when there is none; a path
  // that does not exist means none.
  void SetStarterCatalogue(const QString& path) { starterCatalogue_ = path; }
  void SetSaveDelayMs(int ms) { saveDelayMs_ = ms; }

  // Finds the data folder and reads tel.dat. Defaults for what is missing
  // or unusable; the message names the lines, and a damaged file is kept as
  // tel.dat.bad before anything overwrites it (or, when it cannot be kept,
  // is never overwritten).
  storage::SettingsRead ReadSettings();
  // Reads orbitrak.conf, with the same care.
  const storage::ConfigFile& ReadConfig();
  // Says at once when a file found will not be replaceable, after the data
  // folder was found.
  void CheckFilesCanBeReplaced();
  // Saves are written only once the settings have been loaded into the window.
  void MarkLoaded() { loaded_ = true; }
  bool loaded() const { return loaded_; }

  // Writes tel.dat; false, with the message, when it cannot.
  // objectTextWhole: the object box's text has a Windows-1250 form.
  bool SaveSettingsFile(const storage::SettingsRecord& record, bool objectTextWhole);
  struct ConfigValues {
    int reverseDecAlt = 0;
    bool refraction = false;
    int pressureHpa = 0;
    int temperatureC = 0;
  };
  bool SaveConfig(const ConfigValues& values);
  // The other settings of orbitrak.conf (the park positions, the limits,
  // the guide rate): as read or set last, saved with the next SaveConfig.
  int ConfigValue(const storage::ConfigKey& key) const { return config_.Value(key); }
  void SetConfigValue(const storage::ConfigKey& key, int value) { config_.SetValue(key, value); }
  // The count of objects dane.dat holds as last read or written; -1 unknown.
  int catalogueFileObjects() const { return catalogueFileObjects_; }

  // dane.dat as read at start-up: every whole object up to the capacity,
  // whatever count tel.dat stated (`stated`, when ReadSettings found one
  // usable), or the starter catalogue when there is no file.
  struct CatalogueRead {
    std::vector<std::string> texts;  // the file's bytes, seven per object
    int objects = 0;
    // The settings must be saved at once (a count that disagreed, a new
    // starter file); afterSave is then said once they are.
    bool saveSettings = false;
    QString afterSave;
    bool checkValues = false;  // values came from a file and may be damaged
  };
  CatalogueRead ReadCatalogue(int stated);
  // Writes the first `objects` objects of the texts to dane.dat; false, with
  // the message, when it cannot.
  bool SaveCatalogue(const std::array<QString, kCatalogueTexts>& texts, int objects);

  // Adds to the files' standing message.
  void AddFileProblem(const QString& text);

  // Before the files are read: no lock on the data folder could be made (a
  // full disk, no right to write), so another copy may use it unseen;
  // nothing is written there from now on, and the files' message says why.
  void RunWithoutSaving(const QString& why);
  bool savesOff() const { return savesOff_; }
  // The saves the disk refused, tried again by the watch.
  RefusedSaves& refusedSaves() { return refused_; }

  // The watch, polled from the event loop: the delay after the snapshot
  // first differed from the one last saved, however it changes meanwhile,
  // `save` runs; `retry` runs at every poll, for the saves the disk
  // refused. Without an event loop there is no watch.
  void StartWatch(std::function<std::string()> snapshot, std::function<void()> save, std::function<void()> retry);
  void StopWatch();
  // The snapshot just saved (a failed save is tried again at the next change).
  void Saved(std::string snapshot) { savedSnapshot_ = std::move(snapshot); }

  // The catalogue's two bases (selectedBase, lastGoodBase) name object
  // base / 7 while they are a multiple of 7 inside the catalogue, unless
  // they still hold their start value, the first entry. These keep them on
  // their objects as an object is inserted or deleted; a base whose object
  // is deleted names none (kNoObjectBase).
  static constexpr int16_t kNoObjectBase = -7;
  static void ShiftBasesAfterInsert(ControllerState& state, int object);
  static void ShiftBasesAfterDelete(ControllerState& state, int object);

 private:
  bool FindDataFolder();
  bool LoadStarterCatalogue(CatalogueRead& read);
  void WatchSettings();

  StatusBoard& status_;
  QString dataFolder_;
  bool folderFound_ = false;
  QString configPath_;
  storage::ConfigFile config_;
  QString starterCatalogue_ = QStringLiteral(":/catalogue/starter.dat");
  bool loaded_ = false;
  bool settingsWriteBlocked_ = false;   // tel.dat could not be read or kept: never overwrite it
  bool configWriteBlocked_ = false;     // the same for orbitrak.conf
  bool catalogueWriteBlocked_ = false;  // the same for dane.dat
  bool objectCountKnown_ = false;       // tel.dat gave a usable object count
  int catalogueFileObjects_ = -1;

  int saveDelayMs_ = 2000;
  std::unique_ptr<QTimer> watch_;
  bool watchStopped_ = false;
  std::function<std::string()> snapshot_;
  std::function<void()> save_;
  std::function<void()> retry_;
  RefusedSaves refused_;
  bool savesOff_ = false;
  std::string savedSnapshot_;    // the snapshot last saved (or found at start)
  std::string changedSnapshot_;  // the snapshot of an unsaved change, while it settles
  QElapsedTimer changed_;
};

}  // namespace app
