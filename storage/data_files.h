#pragma once
// The files' place on disk and their bytes: the data folder, whole-file reads,
// atomic replacement, and the Windows-1250 texts the files hold.

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <string>

#include <QLockFile>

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

struct FileBytes {
  enum class Status { Read, Missing, Unreadable };
  Status status = Status::Missing;
  std::string bytes;
  QString error;  // why it could not be read
};
// Reads regular files only: a folder, a FIFO, a device or a socket of that
// name is Unreadable ("nie jest plikiem ..."), and opening it never blocks.
FileBytes ReadWholeFile(const QString& path);

// "" for a regular file or none at all; else what the name is instead
// ("folder", "potok (FIFO)", "urządzenie", ...), links followed.
QString NotAFile(const QString& path);

// True when a save could replace the file now: a temporary file can be
// made beside it and the file itself, when there, may be replaced. Leaves
// nothing behind.
bool CanReplace(const QString& path, QString* error);

// Keeps the bytes of a damaged file beside it without ever overwriting an
// earlier copy: "tel.dat.bad", then "tel.dat.bad.2", "tel.dat.bad.3", ...;
// only the newest kBadCopiesKept copies stay. The name of the new copy, or
// empty when it could not be written.
QString KeepBadCopy(const QString& path, const std::string& bytes);

// Removes what interrupted saves of the files named left beside them: the
// temporary "<name>.XXXXXX" files of the atomic replacement (six letters and
// digits; a plain lower-case word such as "backup" is taken to be the
// operator's own copy and stays). The names of the removed files.
QStringList RemoveSaveLeftovers(const QString& folder, const QStringList& names);

// The lock of one running program on its data folder ("orbitrak.lock").
// A lock left by a process that no longer runs is taken over; one held by a
// running program never is, however old.
struct FolderLock {
  std::unique_ptr<QLockFile> lock;  // held while it lives; null when not taken
  bool heldElsewhere = false;       // another running program holds it
  QString why;                      // who holds it ("PID 1234, komputer nazwa"), or why none was made
};
FolderLock LockFolder(const QString& folder);

// Replaces the file with the bytes in one step: whoever reads it, and a crash
// or power cut at any moment, finds the old file or the new one whole.
// false with the reason when it cannot. A file that already holds exactly
// these bytes is left as it is.
bool ReplaceFile(const QString& path, const std::string& bytes, QString* error);

// A text as the files hold it, in Windows-1250; nullopt when it holds a
// character that code page lacks.
std::optional<std::string> EncodeText(const QString& text);
// As EncodeText, each character the code page lacks written as '?'.
std::string EncodeTextReplacing(const QString& text);
// A file's text (Windows-1250 bytes) as the program holds it.
QString DecodeText(std::string_view bytes);

}  // namespace storage
