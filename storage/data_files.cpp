#include "storage/data_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace storage {

namespace {

constexpr char kCodePage[] = "windows-1250";

// What a file-system entry is when it is not a regular file.
QString KindOf(mode_t mode) {
  if (S_ISDIR(mode)) return QStringLiteral("folder");
  if (S_ISFIFO(mode)) return QStringLiteral("potok (FIFO)");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("urządzenie");
  if (S_ISSOCK(mode)) return QStringLiteral("gniazdo");
  return QStringLiteral("nie zwykły plik");
}

QString NotAFileError(const QString& kind) { return QStringLiteral("nie jest plikiem, lecz: %1").arg(kind); }

// A file built into the program (":/..."), which only Qt can open.
FileBytes ReadResource(const QString& path) {
  FileBytes result;
  QFile file(path);
  if (!file.exists()) return result;
  if (!file.open(QIODevice::ReadOnly)) {
    result.status = FileBytes::Status::Unreadable;
    result.error = file.errorString();
    return result;
  }
  result.status = FileBytes::Status::Read;
  result.bytes = file.readAll().toStdString();
  return result;
}

}  // namespace

QString NotAFile(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return S_ISREG(info.st_mode) ? QString() : KindOf(info.st_mode);
}

bool CanReplace(const QString& path, QString* error) {
  if (const QString kind = NotAFile(path); !kind.isEmpty()) {
    if (error) *error = NotAFileError(kind);
    return false;
  }
  // The same steps as a save, up to the point where it would write: the
  // temporary file beside it goes when the unfinished save is dropped.
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) {
    if (error) *error = file.errorString();
    return false;
  }
  file.cancelWriting();
  return true;
}

QString KeepBadCopy(const QString& path, const std::string& bytes) {
  const QFileInfo original(path);
  const QString base = original.fileName() + QString::fromLatin1(kBadCopySuffix);
  QDir folder = original.dir();
  // The copies there now, by number: "<name>.bad" is 1, "<name>.bad.N" is N.
  const QRegularExpression numbered(QStringLiteral("^%1(?:\\.([0-9]{1,6}))?$").arg(QRegularExpression::escape(base)));
  std::vector<std::pair<int, QString>> copies;
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    const QRegularExpressionMatch match = numbered.match(name);
    if (!match.hasMatch()) continue;
    copies.emplace_back(match.captured(1).isEmpty() ? 1 : match.captured(1).toInt(), name);
  }
  std::sort(copies.begin(), copies.end());
  const int next = copies.empty() ? 1 : copies.back().first + 1;
  const QString name = next == 1 ? base : QStringLiteral("%1.%2").arg(base).arg(next);
  if (!ReplaceFile(folder.filePath(name), bytes, nullptr)) return {};
  copies.emplace_back(next, name);
  const std::size_t surplus = copies.size() > kBadCopiesKept ? copies.size() - kBadCopiesKept : 0;
  for (std::size_t i = 0; i < surplus; ++i) folder.remove(copies[i].second);
  return name;
}

QStringList RemoveSaveLeftovers(const QString& folder, const QStringList& names) {
  QStringList removed;
  if (folder.isEmpty()) return removed;
  QDir dir(folder);
  const QRegularExpression word(QStringLiteral("^[a-z]{6}$"));
  for (const QString& name : names) {
    const QRegularExpression leftover(QStringLiteral("^%1\\.([A-Za-z0-9]{6})$").arg(QRegularExpression::escape(name)));
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks)) {
      const QRegularExpressionMatch match = leftover.match(entry);
      if (!match.hasMatch() || word.match(match.captured(1)).hasMatch()) continue;
      if (NotAFile(dir.filePath(entry)).isEmpty() && dir.remove(entry)) removed << entry;
    }
  }
  return removed;
}

FolderLock LockFolder(const QString& folder) {
  FolderLock result;
  auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(QString::fromLatin1(kLockFileName)));
  // Only a lock whose process is gone is stale: a night's run may hold it for hours.
  lock->setStaleLockTime(0);
  if (lock->tryLock(0)) {
    result.lock = std::move(lock);
    return result;
  }
  if (lock->error() == QLockFile::LockFailedError) {
    result.heldElsewhere = true;
    qint64 pid = 0;
    QString host, application;
    if (lock->getLockInfo(&pid, &host, &application)) {
      result.why = QStringLiteral("PID %1, komputer %2").arg(pid).arg(host);
    }
    return result;
  }
  result.why = lock->error() == QLockFile::PermissionError
                   ? QStringLiteral("brak prawa zapisu w %1").arg(QDir::toNativeSeparators(folder))
                   : QStringLiteral("nie można utworzyć blokady w %1").arg(QDir::toNativeSeparators(folder));
  return result;
}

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
  if (path.startsWith(QLatin1Char(':'))) return ReadResource(path);
  FileBytes result;
  // Opened without blocking, then looked at: a FIFO with no writer, or a
  // device, must not hold up the start, and only a regular file is read.
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int why = errno;
    if (why == ENOENT) {
      result.status = FileBytes::Status::Missing;
      return result;
    }
    result.status = FileBytes::Status::Unreadable;
    const QString kind = NotAFile(path);
    result.error = kind.isEmpty() ? QString::fromLocal8Bit(std::strerror(why)) : NotAFileError(kind);
    return result;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    result.status = FileBytes::Status::Unreadable;
    result.error = NotAFileError(KindOf(info.st_mode));
    return result;
  }
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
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
  const QFileInfo info(path);
  if (!info.isFile() || info.size() != static_cast<qint64>(bytes.size())) return false;
  const FileBytes held = ReadWholeFile(path);  // a regular file only, never blocking
  return held.status == FileBytes::Status::Read && held.bytes == bytes;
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
