// The catalogue editor through the window's own widgets, as the operator uses it.

#include "data_files_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(CatalogueWindow, TypingANameAndPressingWpiszListsAndChoosesIt) {
  WindowFixture f;
  f.controller.StartUp();
  f.window.show();
  auto* combo = qobject_cast<QComboBox*>(f.window.widgetFor("Combo1"));
  auto* add = qobject_cast<QPushButton*>(f.window.widgetFor("Command1"));
  auto* remove = qobject_cast<QPushButton*>(f.window.widgetFor("Command2"));
  auto* enter = qobject_cast<QPushButton*>(f.window.widgetFor("Command3"));
  ASSERT_TRUE(combo && add && remove && enter);

  for (const char* name : {"m 42", "m 31"}) {
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), name);
    add->click();
  }
  // The catalogue follows the Sun, the Moon and the planets at the head.
  const int head = sky::kSolarSystemBodyCount;
  EXPECT_EQ(combo->count(), head + 2);
  EXPECT_EQ(combo->itemText(head), "M 31");
  EXPECT_EQ(combo->itemText(head + 1), "M 42");
  // The entry just added is chosen, under its stored name.
  EXPECT_EQ(combo->currentText(), "M 31");
  EXPECT_EQ(f.controller.controls().Combo1.listIndex(), 0);
  EXPECT_EQ(FileLines(f, "dane.dat").size(), 14u);

  // A name that is no entry: nothing chosen, the refusal shows in the status bar.
  auto* message = f.window.findChild<QLabel*>("message");
  ASSERT_NE(message, nullptr);
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), "m 4");
  enter->click();
  EXPECT_TRUE(message->toolTip().contains(QString::fromUtf8("wybierz obiekt"))) << message->toolTip().toStdString();

  combo->setCurrentIndex(head + 1);
  emit combo->activated(head + 1);
  enter->click();
  EXPECT_EQ(f.controller.state().selectedBase, 7);
  remove->click();
  EXPECT_EQ(combo->count(), head + 1);
  EXPECT_EQ(combo->itemText(head), "M 31");
  EXPECT_EQ(FileLines(f, "dane.dat").size(), 7u);
  EXPECT_FALSE(message->toolTip().contains(QString::fromUtf8("wybierz obiekt")));

  // Typing an entry's name in lower case chooses it.
  combo->lineEdit()->selectAll();
  QTest::keyClicks(combo->lineEdit(), "m 31");
  enter->click();
  EXPECT_EQ(f.controller.state().selectedBase, 0);
  EXPECT_FALSE(message->toolTip().contains(QString::fromUtf8("wybierz obiekt")));
}

}  // namespace
