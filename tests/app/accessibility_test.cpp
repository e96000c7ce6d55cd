// What assistive tools (and anyone reading the window from outside) see:
// every box by its design name with its text, every bar with its value, and
// every control described in Polish.

#include "app/controls/window_design.h"
#include "window_fixture.h"

#include <QAccessible>
#include <QAccessibleInterface>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Reads the main window through Qt's accessibility tree, as a screen reader would, and compares
// what it finds with the controller's own controls and the design table. Each test builds its own
// fixture, starts the controller, shows the window and runs a control tick before it queries the
// tree. The helpers walk that tree depth first from the window's interface: one stops at the first
// node whose name matches and gives null when none does, the other visits each node.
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
  // Both bars are set ahead of the tick, so a box worked out from them is up to date when read;
  // the 52 comes back below as the text of W1.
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
  // The loop above would also pass if box and interface were both empty; this pins one box to the
  // value put into VScroll4.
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
  EXPECT_EQ(enter->text(QAccessible::Description),
            QStringLiteral("Wprowadza do sterowania wybrany obiekt albo obiekt wpisany w pola"));
}

// Parent first, then its children in order, with no early end, unlike Find; a null child is passed
// over, so visit never gets null.
void ForEachNode(QAccessibleInterface* node, const std::function<void(QAccessibleInterface*)>& visit) {
  if (node == nullptr) return;
  visit(node);
  for (int i = 0; i < node->childCount(); ++i) ForEachNode(node->child(i), visit);
}

// Words of the notes the descriptions once were ("Text24: panel title",
// "VScroll13: mechanical ratio, Ra/Az axis"); none is a Polish word ("to",
// "by" and "port" are, and are left out).
const char* const kEnglishWords[] = {
    "the",    "of",      "and",        "for",      "axis",      "title",    "panel",     "frame",    "label", "units",
    "unit",   "column",  "row",        "sets",     "box",       "button",   "map",       "mount",    "step",  "steps",
    "ratio",  "hours",   "minutes",    "seconds",  "degrees",   "degree",   "longitude", "latitude", "right", "left",
    "half",   "counter", "state",      "delay",    "gain",      "trim",     "notice",    "object",   "list",  "add",
    "delete", "enter",   "nudge",      "closes",   "opens",     "control",  "tick",      "time",     "total", "angle",
    "bar",    "picture", "background", "progress", "catalogue", "selected", "reverses"};

TEST(Accessibility, EveryControlIsDescribedInPolishWithoutItsDesignName) {
  WindowFixture f;
  f.controller.StartUp();
  f.window.show();
  f.controller.ControlTick();

  QStringList designNames;
  for (const app::DesignRow& row : app::DesignTable()) designNames << QString::fromLatin1(row.name);
  // The names become one alternation between word boundaries, so W1 is not found inside W10. They
  // go in unescaped, so a design name must hold no regex metacharacters. Case counts here, unlike
  // in the English pattern.
  const QRegularExpression designName(QStringLiteral("\\b(%1)\\b").arg(designNames.join(QLatin1Char('|'))),
                                      QRegularExpression::UseUnicodePropertiesOption);
  QStringList english;
  for (const char* word : kEnglishWords) english << QString::fromLatin1(word);
  // Unicode properties make Polish letters count as word characters. With ASCII rules a boundary
  // would fall before the ę of "listę", and the Polish word would be taken for the English "list".
  const QRegularExpression englishWord(
      QStringLiteral("\\b(%1)\\b").arg(english.join(QLatin1Char('|'))),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);

  int described = 0;
  ForEachNode(QAccessible::queryAccessibleInterface(&f.window), [&](QAccessibleInterface* node) {
    const QString description = node->text(QAccessible::Description);
    if (description.isEmpty()) return;
    ++described;
    const QString who = node->text(QAccessible::Name) + QStringLiteral(" — ") + description;
    EXPECT_FALSE(designName.match(description).hasMatch()) << who.toStdString();
    EXPECT_FALSE(englishWord.match(description).hasMatch()) << who.toStdString();
  });
  // Nodes without a description return early above, so without this floor an empty tree or an
  // undescribed window would pass.
  EXPECT_GE(described, 100);

  // Every control of the design that has a widget has its description, and
  // its accessible name stays what tools outside look it up by.
  for (const app::DesignRow& row : app::DesignTable()) {
    QWidget* widget = f.window.widgetFor(QString::fromLatin1(row.name));
    if (widget == nullptr) continue;
    EXPECT_EQ(widget->accessibleDescription(), QString::fromUtf8(row.description)) << row.name;
    // Needed beside the equality: an empty text in the table would match an empty one on the
    // widget.
    EXPECT_FALSE(widget->accessibleDescription().isEmpty()) << row.name;
  }
  EXPECT_EQ(
      Find(QAccessible::queryAccessibleInterface(&f.window), QStringLiteral("Text18"))->text(QAccessible::Description),
      QStringLiteral("Dobowy przyrost czasu gwiazdowego względem słonecznego, w sekundach"));
}

}  // namespace
