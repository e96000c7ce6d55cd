#include "storage/data_files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace storage {

namespace {

constexpr char kCodePage[] = "windows-1250";
constexpr char kConfigLockedName[] = "orbitrak.conf";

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
FileBytes ReadResource(const QString& path, std::size_t maxBytes) {
  FileBytes result;
  QFile file(path);
  if (!file.exists()) return result;
  if (!file.open(QIODevice::ReadOnly)) {
    result.status = FileBytes::Status::Unreadable;
    result.error = file.errorString();
    return result;
  }
  result.status = FileBytes::Status::Read;
  result.fileSize = static_cast<std::uint64_t>(file.size());
  result.bytes = file.read(static_cast<qint64>(maxBytes)).toStdString();
  result.truncated = result.fileSize > result.bytes.size();
  return result;
}

std::mutex& SpaceMutex() {
  static std::mutex mutex;
  return mutex;
}
std::optional<SimulatedDiskSpace>& Space() {
  static std::optional<SimulatedDiskSpace> space;
  return space;
}

void (*saveStepHook)(SaveStep) = nullptr;

void Step(SaveStep step) {
  if (saveStepHook != nullptr) saveStepHook(step);
}

QString ErrnoText(int code) {
  if (code == ENOSPC || code == EDQUOT) return NoSpaceText();
  return QString::fromLocal8Bit(std::strerror(code));
}

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

// Makes the temporary file of a save of path beside it, readable as a new
// file of the folder would be (the umask applies). Its descriptor, or -1
// with the reason.
int CreateTemporaryBeside(const QString& path, QString* temporary, QString* error) {
  const QFileInfo info(path);
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device seed;
  std::mt19937 random(seed());
  std::uniform_int_distribution<int> pick(0, sizeof kAlphabet - 2);
  int code = EEXIST;
  for (int attempt = 0; attempt < 100 && code == EEXIST; ++attempt) {
    QString tail;
    for (int i = 0; i < 6; ++i) tail += QLatin1Char(kAlphabet[pick(random)]);
    const QString name =
        info.dir().filePath(QString::fromLatin1(kSaveTemporaryPrefix) + info.fileName() + QLatin1Char('.') + tail);
    const int fd = ::open(Native(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *temporary = name;
      return fd;
    }
    code = errno;
  }
  if (error) *error = ErrnoText(code);
  return -1;
}

// Writes the bytes whole; 0, or the errno of the write that failed.
int WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    std::size_t wanted = bytes.size() - done;
    {
      const std::lock_guard<std::mutex> hold(SpaceMutex());
      if (std::optional<SimulatedDiskSpace>& space = Space()) {
        if (space->bytesFree == 0) {
          if (space->silent) return 0;  // the rest is lost without a word
          return ENOSPC;
        }
        wanted = static_cast<std::size_t>(std::min<std::uint64_t>(wanted, space->bytesFree));
      }
    }
    const ssize_t written = ::write(fd, bytes.data() + done, wanted);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (written == 0) return EIO;
    done += static_cast<std::size_t>(written);
    const std::lock_guard<std::mutex> hold(SpaceMutex());
    if (std::optional<SimulatedDiskSpace>& space = Space()) space->bytesFree -= static_cast<std::uint64_t>(written);
  }
  return 0;
}

// Whether the file behind fd holds exactly the bytes: its size, then its
// bytes read back. "" when it does, else what is wrong.
QString CheckWritten(int fd, const std::string& bytes) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return ErrnoText(errno);
  if (static_cast<std::uint64_t>(info.st_size) != bytes.size()) {
    // Bytes a write said it took and the disk did not keep: a disk that
    // filled up under the save.
    return QStringLiteral("%1 (zapisano %2 z %3 B)").arg(NoSpaceText()).arg(info.st_size).arg(bytes.size());
  }
  std::string back(bytes.size(), '\0');
  std::size_t done = 0;
  while (done < back.size()) {
    const ssize_t got = ::pread(fd, back.data() + done, back.size() - done, static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? ErrnoText(errno) : QStringLiteral("plik krótszy po zapisie");
    done += static_cast<std::size_t>(got);
  }
  return back == bytes ? QString() : QStringLiteral("odczytany po zapisie plik różni się od zapisanego");
}

}  // namespace

QString NotAFile(const QString& path) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
  return S_ISREG(info.st_mode) ? QString() : KindOf(info.st_mode);
}

std::optional<std::uint64_t> FreeBytes(const QString& path) {
  {
    const std::lock_guard<std::mutex> hold(SpaceMutex());
    if (const std::optional<SimulatedDiskSpace>& space = Space()) return space->bytesFree;
  }
  struct statvfs info {};
  if (::statvfs(Native(path).constData(), &info) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(info.f_bavail) * info.f_frsize;
}

bool CanReplace(const QString& path, QString* error) {
  if (const QString kind = NotAFile(path); !kind.isEmpty()) {
    if (error) *error = NotAFileError(kind);
    return false;
  }
  // The same steps as a save, up to the point where it would write.
  QString temporary;
  const int fd = CreateTemporaryBeside(path, &temporary, error);
  if (fd < 0) return false;
  ::close(fd);
  ::unlink(Native(temporary).constData());
  // Renaming over it would still work, but the operator made it read-only.
  if (QFileInfo::exists(path) && ::access(Native(path).constData(), W_OK) != 0) {
    if (error) *error = QStringLiteral("plik tylko do odczytu");
    return false;
  }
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

bool IsSaveLeftover(const QString& entry, const QString& name) {
  const QString prefix = QString::fromLatin1(kSaveTemporaryPrefix) + name + QLatin1Char('.');
  if (!entry.startsWith(prefix) || entry.size() != prefix.size() + 6) return false;
  return std::all_of(entry.begin() + prefix.size(), entry.end(),
                     [](QChar c) { return c.isDigit() || (c.isLetter() && c.unicode() < 128); });
}

QStringList RemoveSaveLeftovers(const QString& folder, const QStringList& names) {
  QStringList removed;
  if (folder.isEmpty()) return removed;
  QDir dir(folder);
  const QRegularExpression word(QStringLiteral("^[a-z]{6}$"));
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
  for (const QString& name : names) {
    const QRegularExpression earlier(QStringLiteral("^%1\\.([A-Za-z0-9]{6})$").arg(QRegularExpression::escape(name)));
    // Only the settings file of earlier versions had a lock file of its own.
    const QString settingsLock = name == QLatin1String(kConfigLockedName) ? name + QStringLiteral(".lock") : QString();
    for (const QString& entry : entries) {
      const QRegularExpressionMatch match = earlier.match(entry);
      const bool leftover = IsSaveLeftover(entry, name) || entry == settingsLock ||
                            (match.hasMatch() && !word.match(match.captured(1)).hasMatch());
      if (leftover && NotAFile(dir.filePath(entry)).isEmpty() && dir.remove(entry)) removed << entry;
    }
  }
  return removed;
}

HeldLock::~HeldLock() {
  // Removed while still held, so a start that opened it a moment before
  // sees that its file is no longer the one at the path and tries again.
  ::unlink(Native(path_).constData());
  ::close(fd_);
}

namespace {

constexpr std::size_t kLockTextLimit = 256;

// "PID 1234, komputer nazwa" from a lock's text ("1234\n<program>\nnazwa\n");
// the PID alone when that is all it names; "" when it names none.
QString LockHolder(const std::string& text, qint64* pid) {
  const QStringList lines =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).split(QLatin1Char('\n'));
  bool number = false;
  *pid = lines.value(0).trimmed().toLongLong(&number);
  if (!number || *pid <= 0) {
    *pid = 0;
    return {};
  }
  const QString host = lines.value(2).trimmed();
  return host.isEmpty() ? QStringLiteral("PID %1").arg(*pid)
                        : QStringLiteral("PID %1, komputer %2").arg(*pid).arg(host);
}

std::string ReadLockText(int fd) {
  std::string text(kLockTextLimit, '\0');
  const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return text;
}

// Moves what is no lock file out of the lock's way: a link, a FIFO, a
// socket or a device node holds nothing and goes; a folder may hold the
// operator's files and is renamed "<lock>.bad", "<lock>.bad.2", ...
bool SetAside(const QString& path, const struct stat& info, QString* error) {
  if (!S_ISDIR(info.st_mode)) {
    if (::unlink(Native(path).constData()) == 0 || errno == ENOENT) return true;
    if (error) *error = ErrnoText(errno);
    return false;
  }
  for (int n = 1; n < 100; ++n) {
    const QString aside =
        path + QString::fromLatin1(kBadCopySuffix) + (n == 1 ? QString() : QStringLiteral(".%1").arg(n));
    struct stat there {};
    if (::lstat(Native(aside).constData(), &there) == 0) continue;
    if (::rename(Native(path).constData(), Native(aside).constData()) == 0) return true;
    if (error) *error = ErrnoText(errno);
    return false;
  }
  if (error) *error = QStringLiteral("zbyt wiele odłożonych kopii");
  return false;
}

QString KindOfEntry(const struct stat& info) {
  return S_ISLNK(info.st_mode) ? QStringLiteral("dowiązanie") : KindOf(info.st_mode);
}

}  // namespace

FolderLock LockFolder(const QString& folder) {
  FolderLock result;
  const QString path = QDir(folder).filePath(QString::fromLatin1(kLockFileName));
  const QString shown = QDir::toNativeSeparators(path);
  QStringList taken;
  for (int attempt = 0; attempt < 5; ++attempt) {
    struct stat entry {};
    const bool existed = ::lstat(Native(path).constData(), &entry) == 0;
    if (existed && !S_ISREG(entry.st_mode)) {
      QString error;
      if (!SetAside(path, entry, &error)) {
        result.why = QStringLiteral("nie można usunąć %1 (%2): %3").arg(shown, KindOfEntry(entry), error);
        return result;
      }
      taken << QStringLiteral("%1 w miejscu blokady").arg(KindOfEntry(entry));
      continue;
    }
    // Never blocks: no FIFO can be opened here unnoticed, nor a link followed.
    const int fd = ::open(Native(path).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
      if (errno == ELOOP || errno == ENXIO || errno == EISDIR) continue;  // changed under us: looked at again
      result.why = QStringLiteral("nie można utworzyć blokady %1: %2").arg(shown, ErrnoText(errno));
      return result;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(fd);
      continue;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int why = errno;
      const std::string text = ReadLockText(fd);
      ::close(fd);
      if (why == EWOULDBLOCK) {
        result.heldElsewhere = true;
        result.why = LockHolder(text, &result.holderPid);
        if (result.why.isEmpty()) result.why = QStringLiteral("PID nieznany");
      } else {
        result.why = QStringLiteral("nie można zablokować %1: %2").arg(shown, ErrnoText(why));
      }
      return result;
    }
    // Held; but the path may meanwhile name another file (a copy that
    // ended removed its own): only the file at the path counts.
    struct stat now {};
    if (::stat(Native(path).constData(), &now) != 0 || now.st_ino != opened.st_ino || now.st_dev != opened.st_dev) {
      ::close(fd);
      continue;
    }
    if (existed) {
      qint64 pid = 0;
      const std::string text = ReadLockText(fd);
      const QString holder = LockHolder(text, &pid);
      taken << (text.empty()       ? QStringLiteral("pusta blokada")
                : holder.isEmpty() ? QStringLiteral("uszkodzona blokada")
                                   : QStringLiteral("blokada zakończonego programu (%1)").arg(holder));
    }
    const std::string text = QStringLiteral("%1\n%2\n%3\n")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QCoreApplication::applicationName(), QSysInfo::machineHostName())
                                 .toStdString();
    // The kernel's lock holds even when the disk takes no text: a second
    // copy is refused all the same, only without the PID.
    if (::ftruncate(fd, 0) == 0) (void)WriteAll(fd, text);
    ::unlink(Native(path + QStringLiteral(".rmlock")).constData());  // earlier versions' helper file
    result.lock = std::make_unique<HeldLock>(fd, path);
    if (!taken.isEmpty()) {
      result.takenOver = QStringLiteral("Przejęto nieaktualną blokadę folderu danych %1 (%2)")
                             .arg(shown, taken.join(QStringLiteral(", ")));
    }
    return result;
  }
  result.why = QStringLiteral("blokada %1 zmienia się bez przerwy").arg(shown);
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

FileBytes ReadWholeFile(const QString& path, std::size_t maxBytes) {
  if (path.startsWith(QLatin1Char(':'))) return ReadResource(path, maxBytes);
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
  result.fileSize = static_cast<std::uint64_t>(info.st_size);
  const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(result.fileSize, maxBytes));
  const QByteArray bytes = file.read(static_cast<qint64>(wanted));
  if (file.error() != QFileDevice::NoError) {
    result.status = FileBytes::Status::Unreadable;
    result.error = file.errorString();
    return result;
  }
  result.status = FileBytes::Status::Read;
  result.bytes = bytes.toStdString();
  result.truncated = result.fileSize > result.bytes.size();
  return result;
}

QString SizeText(std::uint64_t bytes) {
  if (bytes < 1024) return QStringLiteral("%1 B").arg(bytes);
  static const char* const kUnits[] = {"KiB", "MiB", "GiB", "TiB"};
  double value = static_cast<double>(bytes) / 1024.0;
  int unit = 0;
  while (value >= 1024.0 && unit < 3) {
    value /= 1024.0;
    ++unit;
  }
  // Polish like every message: "1,5 MiB".
  const QString number = QLocale(QLocale::Polish, QLocale::Poland).toString(value, 'f', value < 10.0 ? 1 : 0);
  return QStringLiteral("%1 %2").arg(number, QLatin1String(kUnits[unit]));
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
  struct stat old {};
  const bool existed = ::stat(Native(path).constData(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) {
    if (error) *error = NotAFileError(KindOf(old.st_mode));
    return false;
  }
  if (existed && ::access(Native(path).constData(), W_OK) != 0) {
    if (error) *error = QStringLiteral("plik tylko do odczytu");
    return false;
  }
  QString temporary;
  const int fd = CreateTemporaryBeside(path, &temporary, error);
  if (fd < 0) return false;
  Step(SaveStep::TemporaryCreated);
  QString wrong;
  if (const int code = WriteAll(fd, bytes); code != 0) {
    wrong = ErrnoText(code);
  } else if (Step(SaveStep::Written), ::fdatasync(fd) != 0) {  // a full disk may only say so here
    wrong = ErrnoText(errno);
  } else {
    Step(SaveStep::Flushed);
    wrong = CheckWritten(fd, bytes);
    if (wrong.isEmpty()) Step(SaveStep::ReadBack);
  }
  if (wrong.isEmpty() && existed) (void)::fchmod(fd, old.st_mode & 07777);
  if (::close(fd) != 0 && wrong.isEmpty()) wrong = ErrnoText(errno);
  if (wrong.isEmpty() && ::rename(Native(temporary).constData(), Native(path).constData()) != 0) {
    wrong = ErrnoText(errno);
  }
  if (!wrong.isEmpty()) {
    ::unlink(Native(temporary).constData());
    if (error) *error = wrong;
    return false;
  }
  Step(SaveStep::Renamed);
  // The new name itself reaches the disk.
  const int folder = ::open(Native(QFileInfo(path).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    (void)::fsync(folder);
    ::close(folder);
  }
  return true;
}

QString NoSpaceText() { return QStringLiteral("brak miejsca na dysku"); }

QString NotSavedText(const QString& fileName, const QString& where, const QString& error) {
  if (error.startsWith(NoSpaceText())) return QStringLiteral("%1: %2 nie zapisano").arg(NoSpaceText(), fileName);
  if (where.isEmpty()) return QStringLiteral("Nie można zapisać %1: %2").arg(fileName, error);
  return QStringLiteral("Nie można zapisać %1 w %2: %3").arg(fileName, QDir::toNativeSeparators(where), error);
}

QString TruncatedText(const FileBytes& file) {
  if (!file.truncated) return {};
  return QStringLiteral("plik ma %1, więcej niż może mieć; wczytano pierwsze %2")
      .arg(SizeText(file.fileSize), SizeText(file.bytes.size()));
}

void SetSaveStepHook(void (*hook)(SaveStep step)) { saveStepHook = hook; }

void SimulateDiskSpace(std::optional<SimulatedDiskSpace> space) {
  const std::lock_guard<std::mutex> hold(SpaceMutex());
  Space() = space;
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
