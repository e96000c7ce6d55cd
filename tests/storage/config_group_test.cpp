/*
 * Writes a small settings file with two groups and checks that ReadConfigGroup gives the keys and
 * values of the one asked for, as plain strings.
 */
#include "storage/config_file.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace storage {
namespace {

TEST(ReadConfigGroup, GivesOneGroupsKeysAsWritten) {
  QTemporaryDir dir;
  const QString path = QDir(dir.path()).filePath("orbitrak.conf");
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(
      "[drive]\nreverseDecAlt=1\n\n[port]\nlpt1=gpio\ngpio_chip=/dev/gpiochip0\nenable = 24 \n"
      "step_ra_az=2,2\nenable_active=low\n");
  // Closing writes the buffered text to the disk, where ReadConfigGroup opens the path for itself.
  file.close();
  // Spaces around a key and its value are dropped, so "enable = 24 " gives 24, while 2,2 stays one
  // text and is not split at the comma.
  const std::map<std::string, std::string> expected{{"lpt1", "gpio"},
                                                    {"gpio_chip", "/dev/gpiochip0"},
                                                    {"enable", "24"},
                                                    {"step_ra_az", "2,2"},
                                                    {"enable_active", "low"}};
  EXPECT_EQ(ReadConfigGroup(path, "port"), expected);
  EXPECT_TRUE(ReadConfigGroup(path, "nothing").empty());
  EXPECT_TRUE(ReadConfigGroup(QDir(dir.path()).filePath("missing.conf"), "port").empty());
  EXPECT_TRUE(ReadConfigGroup(dir.path(), "port").empty());  // a folder is no file
}

}  // namespace
}  // namespace storage
