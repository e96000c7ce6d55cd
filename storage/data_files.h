#pragma once
// The files' place on disk and their bytes: the data folder, whole-file reads,
// atomic replacement, and the Windows-1250 texts the files hold.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace storage {

inline constexpr char kSettingsFileName[] = "tel.dat";
inline constexpr char kCatalogueFileName[] = "dane.dat";
inline constexpr char kBadCopySuffix[] = ".bad";
inline constexpr char kLockFileName[] = "orbitrak.lock";
// The copies of damaged files kept beside them, the newest ones.
inline constexpr int kBadCopiesKept = 5;

// The user's data folder of the program: $XDG_DATA_HOME/<application name>
// ("~/.local/share/orbitrak" when XDG_DATA_HOME is unset), whatever folder
// the program was started from.
QString DefaultDataFolder();

// Creates the folder when missing; false with the reason when it cannot.
bool EnsureFolder(const QString& folder, QString* error);

// The most any file of the program is read of, whatever lies on disk: a
// file of its kind holds far less, so a larger one is damaged beyond that.
inline constexpr std::size_t kReadLimitBytes = std::size_t{4} << 20;

struct FileBytes {
  enum class Status { Read, Missing, Unreadable };
  Status status = Status::Missing;
  std::string bytes;           // at most the limit read with
  bool truncated = false;      // the file is larger than the limit: bytes is its head
  std::uint64_t fileSize = 0;  // bytes on disk
  QString error;               // why it could not be read
};
// Reads regular files only: a folder, a FIFO, a device or a socket of that
// name is Unreadable ("nie jest plikiem ..."), and opening it never blocks.
// Reads at most maxBytes; of a larger file the head, marked truncated.
FileBytes ReadWholeFile(const QString& path, std::size_t maxBytes = kReadLimitBytes);

// "1,0 GiB", "64 KiB", "120 B": a file's size as a message says it.
QString SizeText(std::uint64_t bytes);

// "" for a regular file or none at all; else what the name is instead
// ("folder", "potok (FIFO)", "urządzenie", ...), links followed.
QString NotAFile(const QString& path);

// True when a save could replace the file now: a temporary file can be
// made beside it and the file itself, when there, may be replaced. Leaves
// nothing behind.
bool CanReplace(const QString& path, QString* error);

// The bytes the user may still write on the file system of the path (the
// simulated space when one is set); nullopt when it cannot be told.
std::optional<std::uint64_t> FreeBytes(const QString& path);
// Less than this free, a save of the program's files may not fit.
inline constexpr std::uint64_t kLowSpaceBytes = 256 * 1024;

// Keeps the bytes of a damaged file beside it without ever overwriting an
// earlier copy: "tel.dat.bad", then "tel.dat.bad.2", "tel.dat.bad.3", ...;
// only the newest kBadCopiesKept copies stay. The name of the new copy, or
// empty when it could not be written.
QString KeepBadCopy(const QString& path, const std::string& bytes);

// The temporary file of a save of <name> is ".orbitrak-save.<name>.XXXXXX"
// (six letters and digits) beside it, so a leftover is known by that prefix.
inline constexpr char kSaveTemporaryPrefix[] = ".orbitrak-save.";
bool IsSaveLeftover(const QString& entry, const QString& name);

// Removes what interrupted saves of the files named left beside them: the
// program's own temporary files, and the "<name>.XXXXXX" ones that earlier
// versions made (six letters and digits; a plain lower-case word such as
// "backup" is taken to be the operator's own copy and stays), and the
// "orbitrak.conf.lock" that an interrupted settings save of those versions
// left.
// The names of the removed files.
QStringList RemoveSaveLeftovers(const QString& folder, const QStringList& names);

// The lock of one running program on its data folder ("orbitrak.lock"): an
// advisory lock (flock) on a regular file, which the kernel lets go when
// the process ends however it ends; the file names the holder's PID and
// host for the message of a second copy. Whatever else lies at that path
// (an empty or damaged file no one holds, a folder, a FIFO, a link) is
// stale and taken over, never opened in a way that could block.
class HeldLock {
 public:
  HeldLock(int fd, QString path) : fd_(fd), path_(std::move(path)) {}
  ~HeldLock();
  HeldLock(const HeldLock&) = delete;
  HeldLock& operator=(const HeldLock&) = delete;
  const QString& path() const { return path_; }

 private:
  int fd_;
  QString path_;
};
struct FolderLock {
  std::unique_ptr<HeldLock> lock;  // held while it lives; null when not taken
  bool heldElsewhere = false;      // another running program holds it
  qint64 holderPid = 0;            // its PID when the lock names one
  QString why;                     // who holds it ("PID 1234, komputer nazwa"), or why none was made
  QString takenOver;               // what stale lock was taken over, for the status row; "" when none
};
FolderLock LockFolder(const QString& folder);

// Replaces the file with the bytes in one step: whoever reads it, and a crash
// or power cut at any moment, finds the old file or the new one whole. Every
// write is checked, flushed to disk and read back before the new file takes
// the old one's name; on any failure the old file stays as it was and the
// temporary one goes. false with the reason when it cannot: on a full disk
// the reason is NoSpaceText(). A file that already holds exactly these bytes
// is left as it is. Every file of the program is saved through this.
bool ReplaceFile(const QString& path, const std::string& bytes, QString* error);

// The reason ReplaceFile gives when the disk (or the user's quota) is full.
QString NoSpaceText();
// The status row's text of a save that did not happen: "brak miejsca na
// dysku: tel.dat nie zapisano" on a full disk, else "Nie można zapisać
// tel.dat w <where>: <why>" (without " w <where>" when where is empty).
QString NotSavedText(const QString& fileName, const QString& where, const QString& error);

// For a file read only in part: "plik ma 1,0 GiB, więcej niż może mieć;
// wczytano pierwsze 64 KiB"; "" for a file read whole.
QString TruncatedText(const FileBytes& file);

// A seam for tests: the bytes the disk takes of the saves from now on
// (nullopt: all of them). A write past them fails with ENOSPC, or, with
// silent set, seems to succeed while the bytes are lost, as on a disk that
// finds out only later that it is full.
struct SimulatedDiskSpace {
  std::uint64_t bytesFree = 0;
  bool silent = false;
};
void SimulateDiskSpace(std::optional<SimulatedDiskSpace> space);

// A seam for tests: told at each step of every save from now on (null: none),
// so a test can end the process at exactly that point.
enum class SaveStep { TemporaryCreated, Written, Flushed, ReadBack, Renamed };
void SetSaveStepHook(void (*hook)(SaveStep step));

// A text as the files hold it, in Windows-1250; nullopt when it holds a
// character that code page lacks.
std::optional<std::string> EncodeText(const QString& text);
// As EncodeText, each character the code page lacks written as '?'.
std::string EncodeTextReplacing(const QString& text);
// A file's text (Windows-1250 bytes) as the program holds it.
QString DecodeText(std::string_view bytes);

}  // namespace storage
