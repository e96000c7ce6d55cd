#include "storage/config_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace storage {

QString DefaultConfigPath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
      .filePath(QString::fromLatin1(kConfigFileName));
}

FileBytes::Status ConfigFile::Load(QString* error) {
  values_.clear();
  unusableKeys_.clear();
  // Looked at first: QSettings would block on a FIFO and read a folder as empty.
  const FileBytes file = ReadWholeFile(path_);
  if (file.status != FileBytes::Status::Read) {
    if (error) *error = file.error;
    return file.status;
  }
  QSettings settings(path_, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) {
    if (error) *error = QStringLiteral("nie jest plikiem ustawień INI");
    return FileBytes::Status::Unreadable;
  }
  for (const ConfigKey* key : kConfigKeys) {
    const QString name = QString::fromLatin1(key->key);
    if (!settings.contains(name)) continue;
    bool number = false;
    const int value = settings.value(name).toString().trimmed().toInt(&number);
    if (number && value >= key->minimum && value <= key->maximum) {
      values_[key->key] = value;
    } else {
      unusableKeys_ << name;
    }
  }
  return FileBytes::Status::Read;
}

std::map<std::string, std::string> ReadConfigGroup(const QString& path, const QString& group) {
  std::map<std::string, std::string> keys;
  if (ReadWholeFile(path).status != FileBytes::Status::Read) return keys;
  QSettings settings(path, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return keys;
  settings.beginGroup(group);
  for (const QString& key : settings.childKeys()) {
    const QVariant value = settings.value(key);
    // A value with a comma comes back as a list; it is taken as written.
    const QString text = value.canConvert<QStringList>() && value.typeId() == QMetaType::QStringList
                             ? value.toStringList().join(QLatin1Char(','))
                             : value.toString();
    keys[key.toStdString()] = text.trimmed().toStdString();
  }
  return keys;
}

int ConfigFile::Value(const ConfigKey& key) const {
  const auto found = values_.find(key.key);
  return found != values_.end() ? found->second : key.defaultValue;
}

void ConfigFile::SetValue(const ConfigKey& key, int value) {
  values_[key.key] = std::clamp(value, key.minimum, key.maximum);
}

bool ConfigFile::Save(QString* error) {
  if (!EnsureFolder(QFileInfo(path_).absolutePath(), error)) return false;
  if (const QString kind = NotAFile(path_); !kind.isEmpty()) {
    if (error) *error = QStringLiteral("nie jest plikiem, lecz: %1").arg(kind);
    return false;
  }
  QSettings settings(path_, QSettings::IniFormat);
  settings.setAtomicSyncRequired(true);  // a new file in place of the old one, never half of one
  for (const auto& [key, value] : values_) settings.setValue(QString::fromStdString(key), value);
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    if (error) *error = QStringLiteral("zapis się nie udał");
    return false;
  }
  return true;
}

}  // namespace storage
