// What assistive tools (and anyone reading the window from outside) see:
// every box by its design name with its text, every bar with its value.

#include "window_fixture.h"

#include <QAccessible>
#include <QAccessibleInterface>

#include <gtest/gtest.h>

namespace {

QAccessibleInterface* Find(QAccessibleInterface* node, const QString& name) {
  if (node == nullptr) return nullptr;
  if (node->text(QAccessible::Name) == name) return node;
  for (int i = 0; i < node->childCount(); ++i) {
    if (QAccessibleInterface* found = Find(node->child(i), name)) return found;
  }
  return nullptr;
}

TEST(Accessibility, BoxesAndBarsAreFoundByNameWithTheirContents) {
  WindowFixture f;
  f.controller.StartUp();
  f.window.show();
  auto& c = f.controller.controls();
  c.VScroll4.SetValue(52);
  c.VScroll1.SetValue(21);
  f.controller.ControlTick();

  QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&f.window);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->text(QAccessible::Name), "ORBITRAK-v5.01");

  for (const char* name : {"L1", "W1", "Text1", "Text2", "AZ1", "WY3", "Text13", "Text18", "Text21"}) {
    QAccessibleInterface* box = Find(root, name);
    ASSERT_NE(box, nullptr) << name;
    EXPECT_EQ(box->role(), QAccessible::EditableText) << name;
    ASSERT_NE(box->textInterface(), nullptr) << name;
    EXPECT_EQ(box->textInterface()->text(0, box->textInterface()->characterCount()), c.Get<app::TextBox>(name).text())
        << name;
  }
  EXPECT_EQ(Find(root, "W1")->textInterface()->text(0, 2), "52");

  for (const char* name : {"VScroll1", "VScroll4", "VScroll15", "VScroll18"}) {
    QAccessibleInterface* bar = Find(root, name);
    ASSERT_NE(bar, nullptr) << name;
    EXPECT_EQ(bar->role(), QAccessible::ScrollBar) << name;
    ASSERT_NE(bar->valueInterface(), nullptr) << name;
    EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), c.Get<app::ScrollBar>(name).value()) << name;
  }
  // Buttons keep their captions as names.
  QAccessibleInterface* enter = Find(root, QStringLiteral("Wprowadź do sterowania"));
  ASSERT_NE(enter, nullptr);
  EXPECT_EQ(enter->role(), QAccessible::Button);
  EXPECT_TRUE(enter->text(QAccessible::Description).startsWith("Command3:"));
}

}  // namespace
