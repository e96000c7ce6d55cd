// orbitrak.conf: the program's values written into the text as it was, the
// user's own keys, groups and comments kept, nothing written when nothing
// changed, and text that is no settings file named as damage.

#include "storage/config_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as empty text, so the comparisons with expected text then
// fail.
std::string Read(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// Returns void because ASSERT_TRUE needs that. The file is closed, and its buffer written out,
// when the function ends.
void Write(const QString& path, const std::string& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

TEST(ConfigFile, ValuesGoIntoTheTextAsItWasAndEverythingElseStays) {
  // Each text in present must occur as one unbroken piece, line ends included. That fixes the
  // order too: in KeyAddedToItsGroup the new key has to come after mine=1 and before [other].
  const struct {
    const char* name;
    std::string before;
    std::vector<std::string> present;  // in the saved text
  } cases[] = {
      {"NoFile", "", {"[drive]\nreverseDecAlt=2\n", "[align]\n", "pressureHpa=900\n"}},
      {"KeyReplacedInPlace",
       "; mine\n[drive]\nreverseDecAlt=0\nown=x\n\n[user]\nname=Ala\n",
       {"; mine\n[drive]\nreverseDecAlt=2\nown=x\n", "[user]\nname=Ala\n", "pressureHpa=900\n"}},
      {"KeyAddedToItsGroup", "[align]\nmine=1\n[other]\nz=1\n", {"[align]\nmine=1\npressureHpa=900\n[other]\nz=1\n"}},
  };
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("orbitrak.conf");
    // An empty before means that no file is made, so Load then meets a path with nothing there,
    // which must not count as damage.
    if (!c.before.empty()) Write(path, c.before);
    storage::ConfigFile config;
    config.SetPath(path);
    QString error;
    config.Load(&error);
    EXPECT_TRUE(config.damage().isEmpty()) << c.name;
    config.SetValue(storage::kReverseDecAlt, 2);
    config.SetValue(storage::kPressureHpa, 900);
    ASSERT_TRUE(config.Save(&error)) << c.name << ": " << error.toStdString();
    const std::string saved = Read(path);
    for (const std::string& part : c.present)
      EXPECT_NE(saved.find(part), std::string::npos) << c.name << ":\n" << saved;
    // The old value must be gone, so a second reverseDecAlt line added beside the first would
    // fail.
    EXPECT_EQ(saved.find("reverseDecAlt=0"), std::string::npos) << c.name;
    // Read back as saved; saved again unchanged, the file is left alone.
    storage::ConfigFile again;
    // A new object has only what is on the disk, so the values below cannot come from the memory
    // of the one that saved them.
    again.SetPath(path);
    again.Load(&error);
    EXPECT_EQ(again.Value(storage::kReverseDecAlt), 2) << c.name;
    EXPECT_EQ(again.Value(storage::kPressureHpa), 900) << c.name;
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    ASSERT_TRUE(again.Save(&error));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    // A save by replacement puts a new file, with its own inode, under the name. The same inode
    // therefore shows that the file was not replaced.
    EXPECT_EQ(after.st_ino, before.st_ino) << c.name << ": written with nothing changed";
  }
}

TEST(ConfigFile, TextThatIsNoSettingsFileIsDamageAndNoneOfItIsKept) {
  // Binary is built with an explicit length because a plain literal would end at its first zero
  // byte. TooLarge is well-formed settings text followed by a long comment line, so only its size,
  // over the limit by the 24 bytes in front, makes it damage.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {{"Binary", std::string("\x7f"
                                      "ELF\x02\x01\0\0reverseDecAlt=1\n",
                                      22)},
               {"NotUtf8", "[drive]\nreverseDecAlt=1\n\xff\xfe\n"},
               {"NeitherGroupNorKey", "[drive]\nreverseDecAlt=1\njust words\n"},
               {"TooLarge", "[drive]\nreverseDecAlt=1\n" + std::string(storage::kConfigFileMaxBytes, ';')}};
  for (const auto& c : cases) {
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("orbitrak.conf");
    Write(path, c.bytes);
    storage::ConfigFile config;
    config.SetPath(path);
    QString error;
    // The status tells only that the bytes could be read; that they are no settings file is told
    // by damage().
    EXPECT_EQ(config.Load(&error), storage::FileBytes::Status::Read) << c.name;
    EXPECT_FALSE(config.damage().isEmpty()) << c.name;
    // NotUtf8 has a good reverseDecAlt=1 ahead of the bad bytes, and even that is not taken over:
    // the default stands.
    EXPECT_EQ(config.Value(storage::kReverseDecAlt), storage::kReverseDecAlt.defaultValue) << c.name;
    config.SetValue(storage::kReverseDecAlt, 2);
    ASSERT_TRUE(config.Save(&error)) << c.name;
    // The whole file is compared: nothing of the damaged text is left, and of the settings only
    // the one that was set is written.
    EXPECT_EQ(Read(path), "[drive]\nreverseDecAlt=2\n") << c.name;
  }
}

}  // namespace
