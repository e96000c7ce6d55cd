// The files on disk: Windows-1250 texts, whole reads, atomic replacement.

#include "storage/data_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <sys/stat.h>

namespace {

TEST(Windows1250, PolishLettersAreTheirCodePageBytes) {
  const QString polish = QString::fromUtf8("ĄĆĘŁŃÓŚŹŻąćęłńóśźż");
  const std::optional<std::string> bytes = storage::EncodeText(polish);
  ASSERT_TRUE(bytes.has_value());
  // Nine capitals and then nine small letters, one byte each: Ą is A5 and ą is B9.
  EXPECT_EQ(*bytes, "\xA5\xC6\xCA\xA3\xD1\xD3\x8C\x8F\xAF\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF");
  EXPECT_EQ(storage::DecodeText(*bytes), polish);
}

TEST(Windows1250, EveryByteReadsAndWritesBackTheSame) {
  // The code page leaves a few values, such as 0x81, without a character. They too must decode to
  // something that encodes back, or a file read and saved again would change.
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::optional<std::string> again = storage::EncodeText(storage::DecodeText(byte));
    ASSERT_TRUE(again.has_value()) << b;
    EXPECT_EQ(*again, byte) << b;
  }
}

TEST(Windows1250, ACharacterTheCodePageLacksIsRefusedOrReplaced) {
  for (const char* text : {"★", "Ǆ", "日本", "😀"}) {
    EXPECT_FALSE(storage::EncodeText(QString::fromUtf8(text)).has_value()) << text;
  }
  // The emoji is two UTF-16 units in a QString but gives one question mark, so replacement goes by
  // character and not by unit.
  EXPECT_EQ(storage::EncodeTextReplacing(QString::fromUtf8("M31 ★ Ł😀")), "M31 ? \xA3?");
}

TEST(DataFiles, ReadsMissingAndPresentFiles) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("tel.dat");
  // No file is a status of its own, apart from Unreadable, so a caller can tell a first start from
  // a file it could not read.
  EXPECT_EQ(storage::ReadWholeFile(path).status, storage::FileBytes::Status::Missing);
  // The length is given because the text has a zero byte, where the string would otherwise end.
  // Zero, CR LF and FF must all come back untouched.
  const std::string bytes("a\r\n\0\xFF", 5);
  QString error;
  ASSERT_TRUE(storage::ReplaceFile(path, bytes, &error)) << error.toStdString();
  const storage::FileBytes read = storage::ReadWholeFile(path);
  EXPECT_EQ(read.status, storage::FileBytes::Status::Read);
  EXPECT_EQ(read.bytes, bytes);
  ASSERT_TRUE(storage::ReplaceFile(path, "", &error));
  // Saving no bytes leaves an empty file; it does not remove it.
  EXPECT_EQ(storage::ReadWholeFile(path).bytes, "");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"tel.dat"});  // nothing left beside it
}

// The inode of a path: a replacement gives the name to a new file.
ino_t Inode(const QString& path) {
  struct stat st {};
  // 0 stands for a path that stat cannot look up, so a test should rule out 0 before it compares
  // two results.
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

TEST(DataFiles, AFileThatHoldsTheBytesAlreadyIsNotWrittenAgain) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("tel.dat");
  QString error;
  ASSERT_TRUE(storage::ReplaceFile(path, "52\r\n21\r\n", &error));
  const ino_t first = Inode(path);
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(storage::ReplaceFile(path, "52\r\n21\r\n", &error));
  EXPECT_EQ(Inode(path), first);
  // One byte different, or the same bytes and one more: written.
  for (const char* bytes : {"52\r\n22\r\n", "52\r\n22\r\n\r\n"}) {
    // Taken anew in each round, because the round before has already put another file under the
    // name.
    const ino_t before = Inode(path);
    ASSERT_TRUE(storage::ReplaceFile(path, bytes, &error));
    EXPECT_NE(Inode(path), before) << bytes;
    EXPECT_EQ(storage::ReadWholeFile(path).bytes, bytes);
  }
}

TEST(DataFiles, AFileThatCannotBeReplacedSaysWhyAndStays) {
  QTemporaryDir dir;
  // A folder where the file should be: no save can replace it, not even root's.
  const QString path = QDir(dir.path()).filePath("tel.dat");
  ASSERT_TRUE(QDir().mkdir(path));
  QString error;
  EXPECT_FALSE(storage::ReplaceFile(path, "x", &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_TRUE(QFileInfo(path).isDir());
  // Something is there, so this is not Missing: a caller that took it for an absent file would go
  // on as if the name were free.
  EXPECT_EQ(storage::ReadWholeFile(path).status, storage::FileBytes::Status::Unreadable);
}

TEST(DataFiles, AFolderThatCannotBeCreatedSaysWhy) {
  QTemporaryDir dir;
  const QString file = QDir(dir.path()).filePath("plain");
  // The error pointer may be null when the caller has no use for the reason.
  ASSERT_TRUE(storage::ReplaceFile(file, "x", nullptr));
  QString error;
  // A plain file stands where the parent folder should be, so no folder can be made below it,
  // whatever rights the user has.
  EXPECT_FALSE(storage::EnsureFolder(QDir(file).filePath("orbitrak"), &error));
  EXPECT_FALSE(error.isEmpty());
  EXPECT_FALSE(storage::EnsureFolder(QString(), &error));
}

// Only regular files are read; opening anything else never waits.
TEST(DataFiles, WhatIsNoRegularFileIsUnreadableAndSaysWhatItIs) {
  QTemporaryDir dir;
  const struct {
    const char* name;
    const char* kind;
  } cases[] = {{"fifo", "potok (FIFO)"}, {"folder", "folder"}, {"device", "urządzenie"}};
  for (const auto& c : cases) {
    const QString path = QDir(dir.path()).filePath(c.name);
    const std::string kind = c.kind;
    // The device case is a symbolic link to /dev/null, so what counts is the thing the link leads
    // to and not the link. A FIFO is made by mkfifo, as Qt has no call for it.
    const bool made = kind == "folder"         ? QDir().mkdir(path)
                      : kind == "potok (FIFO)" ? ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0
                                               : QFile::link("/dev/null", path);
    ASSERT_TRUE(made) << c.name;
    const storage::FileBytes read = storage::ReadWholeFile(path);  // a FIFO with no writer would block here
    EXPECT_EQ(read.status, storage::FileBytes::Status::Unreadable) << c.name;
    EXPECT_EQ(read.error, QString::fromUtf8("nie jest plikiem, lecz: %1").arg(QString::fromUtf8(c.kind))) << c.name;
    EXPECT_EQ(storage::NotAFile(path), QString::fromUtf8(c.kind));
    QString error;
    // The same check is there before a save, so a caller can learn that the path will not do
    // without writing to it.
    EXPECT_FALSE(storage::CanReplace(path, &error)) << c.name;
  }
}

TEST(DataFiles, ABadCopyNeverReplacesAnEarlierOne) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("dane.dat");
  for (int i = 1; i <= storage::kBadCopiesKept + 2; ++i) {
    const QString name = storage::KeepBadCopy(path, "copy " + std::to_string(i));
    // The first copy has no number and the second is .bad.2. Numbers go on rising past
    // kBadCopiesKept and are not used again from the start.
    EXPECT_EQ(name, i == 1 ? QString("dane.dat.bad") : QString("dane.dat.bad.%1").arg(i));
  }
  QStringList left = QDir(dir.path()).entryList(QDir::Files);
  QStringList newest;
  // Two copies more than the limit were made, so numbers 1 and 2 are gone and the list starts at
  // 3.
  for (int i = 3; i <= storage::kBadCopiesKept + 2; ++i) newest << QString("dane.dat.bad.%1").arg(i);
  // Both lists get the same plain string order, in which .bad.10 comes before .bad.3; otherwise
  // equal sets could compare as different.
  left.sort();
  newest.sort();
  EXPECT_EQ(left, newest);
  QFile third(QDir(dir.path()).filePath("dane.dat.bad.3"));
  ASSERT_TRUE(third.open(QIODevice::ReadOnly));
  // Copy 3 still holds its own text, so removing the older ones neither renumbered nor overwrote
  // it.
  EXPECT_EQ(third.readAll().toStdString(), "copy 3");
}

// A disk that fills up under a save: whether it says so at once or only
// loses the bytes, the old file stays whole, nothing is left behind and the
// reason says the disk is full.
TEST(DataFiles, AFullDiskKeepsTheOldFileAndSaysSo) {
  const std::string before = "52\r\n21\r\n";
  const std::string after(5000, 'x');
  // With 5000 bytes to write, these are 0, 1, 2500 and 4999 bytes of room: none, almost none,
  // half, and one too few.
  const std::uint64_t budgets[] = {0, 1, after.size() / 2, after.size() - 1};
  for (const bool silent : {false, true}) {
    for (const std::uint64_t free : budgets) {
      QTemporaryDir dir;
      const QString path = QDir(dir.path()).filePath("tel.dat");
      ASSERT_TRUE(storage::ReplaceFile(path, before, nullptr));
      // The simulated limit stays in force for later saves until it is taken back. The old file is
      // therefore written before this line, while there is still room.
      storage::SimulateDiskSpace(storage::SimulatedDiskSpace{free, silent});
      QString error;
      const bool saved = storage::ReplaceFile(path, after, &error);
      // Taken back ahead of the checks, so that the limit reaches neither the next round nor
      // another test.
      storage::SimulateDiskSpace(std::nullopt);
      const std::string where = "free " + std::to_string(free) + (silent ? ", silent" : "");
      EXPECT_FALSE(saved) << where;
      EXPECT_TRUE(error.startsWith(storage::NoSpaceText())) << where << ": " << error.toStdString();
      // The folder is passed in, but for a full disk the message names only the file and the lack
      // of room.
      EXPECT_EQ(storage::NotSavedText("tel.dat", dir.path(), error),
                QString::fromUtf8("brak miejsca na dysku: tel.dat nie zapisano"));
      EXPECT_EQ(storage::ReadWholeFile(path).bytes, before) << where;
      // Temporary names begin with a dot, so without QDir::Hidden one left behind would not be
      // listed.
      EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"tel.dat"}) << where;
    }
  }
  // Room for exactly the file: saved.
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("tel.dat");
  // Silent, with room for all 5000 bytes: the check for lost bytes must not refuse a save that
  // lost none.
  storage::SimulateDiskSpace(storage::SimulatedDiskSpace{after.size(), true});
  EXPECT_TRUE(storage::ReplaceFile(path, after, nullptr));
  storage::SimulateDiskSpace(std::nullopt);
  EXPECT_EQ(storage::ReadWholeFile(path).bytes, after);
}

// What a file of its kind cannot hold is not read: the head, and the size said.
TEST(DataFiles, AReadStopsAtItsLimitAndSaysTheFileIsLarger) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("dane.dat");
  // A file of exactly the limit is whole; one byte more makes it truncated, as 11 against 10
  // shows. The 3 MiB file read with a limit of 1024 gives 1024 bytes.
  const struct {
    std::size_t size;
    std::size_t limit;
    bool truncated;
  } cases[] = {{10, 10, false}, {11, 10, true}, {0, 10, false}, {3u << 20, 1024, true}};
  for (const auto& c : cases) {
    ASSERT_TRUE(storage::ReplaceFile(path, std::string(c.size, '\n'), nullptr));
    const storage::FileBytes read = storage::ReadWholeFile(path, c.limit);
    EXPECT_EQ(read.status, storage::FileBytes::Status::Read);
    EXPECT_EQ(read.truncated, c.truncated) << c.size;
    EXPECT_EQ(read.bytes.size(), std::min(c.size, c.limit)) << c.size;
    // The size is that of the file on disk, not of the part read, so a message can say how large
    // it really is.
    EXPECT_EQ(read.fileSize, c.size);
  }
  // 3u << 20 is 3 * 1048576 bytes. The decimal sign is a comma, as in the other Polish texts.
  EXPECT_EQ(storage::SizeText(3u << 20), "3,0 MiB");
  EXPECT_EQ(storage::SizeText(120), "120 B");
}

// The program's temporary files are known by their prefix, whatever
// letters follow; an operator's own copies never are.
TEST(DataFiles, OnlyTheProgramsOwnTemporaryNamesAreLeftovers) {
  // After the prefix and the file's name there must be a dot and exactly six letters or digits:
  // abcde is one short and abc-ef has a hyphen. A leftover of dane.dat does not count when the
  // question is about tel.dat.
  const struct {
    const char* entry;
    bool leftover;
  } cases[] = {{".orbitrak-save.tel.dat.abcdef", true},
               {".orbitrak-save.tel.dat.A1b2C3", true},
               {".orbitrak-save.tel.dat.abcde", false},
               {".orbitrak-save.dane.dat.abcdef", false},
               {"tel.dat.backup", false},
               {".orbitrak-save.tel.dat.abc-ef", false}};
  for (const auto& c : cases) EXPECT_EQ(storage::IsSaveLeftover(c.entry, "tel.dat"), c.leftover) << c.entry;
  QTemporaryDir dir;
  for (const auto& c : cases) ASSERT_TRUE(storage::ReplaceFile(QDir(dir.path()).filePath(c.entry), "x", nullptr));
  storage::RemoveSaveLeftovers(dir.path(), {"tel.dat"});
  // A file must exist exactly when it is no leftover, so this catches both one left behind and one
  // removed wrongly.
  for (const auto& c : cases) EXPECT_NE(QFileInfo::exists(QDir(dir.path()).filePath(c.entry)), c.leftover) << c.entry;
}

}  // namespace
