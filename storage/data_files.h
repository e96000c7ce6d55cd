#pragma once
// The files' place on disk and their bytes: the data folder, whole-file reads,
// atomic replacement, and the Windows-1250 texts the files hold.

#include <QString>

#include <optional>
#include <string>

namespace storage {

inline constexpr char kSettingsFileName[] = "tel.dat";
inline constexpr char kCatalogueFileName[] = "dane.dat";
inline constexpr char kBadCopySuffix[] = ".bad";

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
FileBytes ReadWholeFile(const QString& path);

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
