/*
 * Reads whole-number settings from an INI file and writes them back while keeping the rest of its
 * text. Load checks the raw bytes before QSettings interprets them, then keeps both the text and
 * the values that are in range. Save edits that text key by key, so comments and unknown keys
 * survive, and replaces the file. Load therefore has to come before Save: without the loaded text,
 * Save writes a file holding nothing but the values.
 */
#include "storage/config_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <cstddef>
#include <vector>

namespace storage {

QString DefaultConfigPath() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
      .filePath(QString::fromLatin1(kConfigFileName));
}

namespace {

// What makes the bytes no INI text of QSettings, "" when they are one.
QString IniDamage(const FileBytes& file) {
  // Comes first because the bytes of a truncated read are only part of the file, and the checks
  // below would judge that part alone.
  if (file.truncated) return QStringLiteral("plik ma %1, więcej niż może mieć").arg(SizeText(file.fileSize));
  const std::string& bytes = file.bytes;
  for (const char c : bytes) {
    // Where char is signed, the bytes of a UTF-8 letter such as "ł" are negative and would pass
    // for control characters without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 && c != '\n' && c != '\r' && c != '\t') return QStringLiteral("bajty binarne");
  }
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  if (utf8.hasError()) return QStringLiteral("bajty binarne");
  int number = 0;
  for (const QString& raw : text.split(QLatin1Char('\n'))) {
    ++number;
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#'))) continue;
    // A line opening with "[" is judged by its closing bracket alone, so "[a=b" is damage although
    // it holds an equals sign.
    if (line.startsWith(QLatin1Char('[')) ? line.endsWith(QLatin1Char(']')) : line.contains(QLatin1Char('='))) continue;
    return QStringLiteral("wiersz %1 nie jest ani [grupą], ani kluczem=wartością").arg(number);
  }
  return {};
}

// The text with "name=value" under "[group]": the key's line replaced
// when there, else added to its group, else a new group at the end.
std::string WithValue(const std::string& text, const std::string& group, const std::string& name, int value) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    start = end == std::string::npos ? text.size() : end + 1;
  }
  const std::string entry = name + "=" + std::to_string(value);
  const auto trimmed = [](const std::string& line) { return QString::fromStdString(line).trimmed().toStdString(); };
  // lines.size() stands for "group not found". If the group's header occurs more than once, the
  // last one is used.
  std::size_t header = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (trimmed(lines[i]) == "[" + group + "]") header = i;
  }
  if (header == lines.size()) {
    if (!lines.empty() && !trimmed(lines.back()).empty()) lines.emplace_back();
    lines.push_back("[" + group + "]");
    lines.push_back(entry);
  } else {
    // Follows the last line of the group that is not blank, so a new key lands before the gap that
    // parts it from the next group. With "[a]", "x=1", "", "[b]" it ends at 1 and the entry is
    // inserted at 2.
    std::size_t last = header;
    std::size_t i = header + 1;
    for (; i < lines.size() && !trimmed(lines[i]).starts_with('['); ++i) {
      const std::string line = trimmed(lines[i]);
      if (line.empty()) continue;
      last = i;
      const std::size_t equals = line.find('=');
      if (equals != std::string::npos && trimmed(line.substr(0, equals)) == name) {
        lines[i] = entry;
        // No line has this index, so it marks the entry as replaced and the insertion below is
        // skipped.
        last = lines.size();
        break;
      }
    }
    if (last != lines.size()) lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(last) + 1, entry);
  }
  std::string result;
  for (const std::string& line : lines) result += line + "\n";
  return result;
}

}  // namespace

// Status Read means only that the bytes were obtained: a damaged file returns it too, with the
// reason in damage_. Everything is cleared first, so after a failure or damage Value gives the
// defaults.
FileBytes::Status ConfigFile::Load(QString* error) {
  values_.clear();
  unusableKeys_.clear();
  damage_.clear();
  text_.clear();
  // Looked at first: QSettings would block on a FIFO and read a folder as empty.
  const FileBytes file = ReadWholeFile(path_, kConfigFileMaxBytes);
  if (file.status != FileBytes::Status::Read) {
    if (error) *error = file.error;
    return file.status;
  }
  damage_ = IniDamage(file);
  if (!damage_.isEmpty()) return FileBytes::Status::Read;
  // Only read: QSettings takes no lock file for that.
  QSettings settings(path_, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) {
    damage_ = QStringLiteral("nie jest plikiem ustawień INI");
    return FileBytes::Status::Read;
  }
  // Kept only after both checks are passed. After damage it stays empty, and a later Save builds
  // the file from values_ alone.
  text_ = file.bytes;
  for (const ConfigKey* key : kConfigKeys) {
    const QString name = QString::fromLatin1(key->key);
    if (!settings.contains(name)) continue;
    bool number = false;
    const int value = settings.value(name).toString().trimmed().toInt(&number);
    // A value out of range is not clamped here but listed as unusable, and the default applies. As
    // values_ gets no entry for it, Save leaves its line in the file as it was, unless SetValue
    // has set the key since.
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
  // Bounded as the settings themselves are read: a damaged file (too large,
  // binary) gives no group, and the settings' own reading names the damage.
  const FileBytes file = ReadWholeFile(path, kConfigFileMaxBytes);
  // An unreadable or damaged file gives the same empty map as a group that is absent, so callers
  // cannot tell these apart from the result.
  if (file.status != FileBytes::Status::Read || !IniDamage(file).isEmpty()) return keys;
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
  // Clamped to the same limits Load tests, so a value set here is not refused when the saved file
  // is read again.
  values_[key.key] = std::clamp(value, key.minimum, key.maximum);
}

bool ConfigFile::Save(QString* error) {
  if (!EnsureFolder(QFileInfo(path_).absolutePath(), error)) return false;
  std::string text = text_;
  for (const auto& [key, value] : values_) {
    // A key such as "a/b" goes to "b=" under "[a]". One without a slash goes under "[General]",
    // where QSettings looks for keys that have no group.
    const std::size_t slash = key.find('/');
    text = slash == std::string::npos ? WithValue(text, "General", key, value)
                                      : WithValue(text, key.substr(0, slash), key.substr(slash + 1), value);
  }
  if (!ReplaceFile(path_, text, error)) return false;
  // Updated only once the file is replaced, so after a failed save text_ still matches what was
  // last loaded or saved and the call can be repeated.
  text_ = text;
  return true;
}

}  // namespace storage
