#include "storage/data_files.h"

#include <string_view>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

namespace storage {

namespace {

constexpr char kCodePage[] = "windows-1250";

}  // namespace

QString DefaultDataFolder() { return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation); }

bool EnsureFolder(const QString& folder, QString* error) {
  if (folder.isEmpty()) {
    if (error) *error = QStringLiteral("nie ustalono folderu danych");
    return false;
  }
  if (QDir().mkpath(folder)) return true;
  if (error) *error = QStringLiteral("nie można utworzyć folderu %1").arg(QDir::toNativeSeparators(folder));
  return false;
}

FileBytes ReadWholeFile(const QString& path) {
  FileBytes result;
  QFile file(path);
  if (!file.exists()) {
    result.status = FileBytes::Status::Missing;
    return result;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    result.status = FileBytes::Status::Unreadable;
    result.error = file.errorString();
    return result;
  }
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    result.status = FileBytes::Status::Unreadable;
    result.error = file.errorString();
    return result;
  }
  result.status = FileBytes::Status::Read;
  result.bytes = bytes.toStdString();
  return result;
}

namespace {

// Whether the file already holds exactly these bytes.
bool HoldsAlready(const QString& path, const std::string& bytes) {
  QFile existing(path);
  if (existing.size() != static_cast<qint64>(bytes.size()) || !existing.open(QIODevice::ReadOnly)) return false;
  const QByteArray held = existing.readAll();
  return existing.error() == QFileDevice::NoError &&
         std::string_view(held.constData(), static_cast<std::size_t>(held.size())) == bytes;
}

}  // namespace

bool ReplaceFile(const QString& path, const std::string& bytes, QString* error) {
  // Nothing to save: no new file and no flush to disk, which can take
  // seconds on a busy disk (every shut-down saves the settings).
  if (HoldsAlready(path, bytes)) return true;
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  const qint64 size = static_cast<qint64>(bytes.size());
  if (file.write(bytes.data(), size) != size) {
    if (error) *error = file.errorString();
    file.cancelWriting();
    return false;
  }
  // commit() flushes the new file to disk before it takes the old one's name.
  if (!file.commit()) {
    if (error) *error = file.errorString();
    return false;
  }
  return true;
}

std::optional<std::string> EncodeText(const QString& text) {
  QStringEncoder encoder(kCodePage);
  const QByteArray bytes = encoder.encode(text);
  if (encoder.hasError()) return std::nullopt;
  return bytes.toStdString();
}

std::string EncodeTextReplacing(const QString& text) {
  if (std::optional<std::string> whole = EncodeText(text)) return *whole;
  std::string bytes;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const std::optional<std::string> one = EncodeText(text.mid(i, length));
    bytes += one ? *one : std::string("?");
    i += length;
  }
  return bytes;
}

QString DecodeText(std::string_view bytes) {
  QStringDecoder decoder(kCodePage);
  return decoder.decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

}  // namespace storage
