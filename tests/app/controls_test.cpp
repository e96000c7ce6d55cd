// The controls as data where they hold state of their own.

#include "app/controls/controls.h"

#include <gtest/gtest.h>

namespace {

TEST(ComboBoxControl, TheSelectionFollowsItsItemThroughInsertionsAndRemovals) {
  app::Controls controls;
  app::ComboBox& combo = controls.Combo1;
  EXPECT_EQ(combo.text(), "Obiekt");
  EXPECT_EQ(combo.listIndex(), -1);
  combo.AddItem(0, "M31");
  combo.AddItem(1, "NGC7000");
  EXPECT_FALSE(combo.SetListIndex(2));  // not an item
  ASSERT_TRUE(combo.SetListIndex(1));
  EXPECT_EQ(combo.text(), "NGC7000");
  combo.AddItem(0, "M1");  // before the selection: it moves along
  EXPECT_EQ(combo.listIndex(), 2);
  EXPECT_TRUE(combo.RemoveItem(0));
  EXPECT_EQ(combo.listIndex(), 1);
  EXPECT_TRUE(combo.RemoveItem(1));  // the selected item itself
  EXPECT_EQ(combo.listIndex(), -1);
  EXPECT_FALSE(combo.RemoveItem(5));
  combo.TypeText("m42");  // typing leaves nothing selected
  EXPECT_EQ(combo.listIndex(), -1);
  combo.Clear();
  EXPECT_TRUE(combo.items().isEmpty());
}

// Typing the name of an item, in any case and with blanks around it,
// selects that item (the first of equal names) and keeps the text as typed;
// any other text leaves nothing selected.
TEST(ComboBoxControl, TypingTheNameOfAnItemSelectsIt) {
  app::Controls controls;
  app::ComboBox& combo = controls.Combo1;
  combo.SetItems({"DENEB", QString::fromUtf8("ŁÓDŹ"), "M 31", "VEGA", "VEGA"});
  const std::pair<QString, int> cases[] = {
      {"vega", 3}, {"VEGA", 3},   {"  Vega ", 3}, {"m 31", 2}, {QString::fromUtf8("łódź"), 1},
      {"veg", -1}, {"vegas", -1}, {"m31", -1},    {"", -1},    {"deneb", 0}};
  for (const auto& [typed, index] : cases) {
    combo.TypeText(typed);
    EXPECT_EQ(combo.listIndex(), index) << typed.toStdString();
    EXPECT_EQ(combo.text(), typed);
  }
}

// The head is shown before the items and kept apart from them: the items'
// indices do not move, and one selection excludes the other.
TEST(ComboBoxControl, TheHeadStandsBeforeTheItemsAndApartFromThem) {
  app::Controls controls;
  app::ComboBox& combo = controls.Combo1;
  combo.SetItems({"DENEB", "MARS", "VEGA"});
  combo.SetHead({"SUN", "MARS"});
  EXPECT_EQ(combo.shownItems(), (QStringList{"SUN", "MARS", "DENEB", "MARS", "VEGA"}));
  EXPECT_EQ(combo.items(), (QStringList{"DENEB", "MARS", "VEGA"}));
  struct Case {
    int shown;
    int head, item;
    const char* text;
  };
  const Case cases[] = {
      {0, 0, -1, "SUN"}, {1, 1, -1, "MARS"}, {3, -1, 1, "MARS"}, {4, -1, 2, "VEGA"}, {-1, -1, -1, "VEGA"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(combo.SetShownIndex(c.shown)) << c.shown;
    EXPECT_EQ(combo.headIndex(), c.head) << c.shown;
    EXPECT_EQ(combo.listIndex(), c.item) << c.shown;
    EXPECT_EQ(combo.shownIndex(), c.shown) << c.shown;
    EXPECT_EQ(combo.text(), c.text) << c.shown;
  }
  EXPECT_FALSE(combo.SetShownIndex(5));
  EXPECT_FALSE(combo.SetShownIndex(-2));
  EXPECT_FALSE(combo.SetHeadIndex(2));
  // Typing finds an item first, then a head entry.
  combo.TypeText("mars");
  EXPECT_EQ(combo.listIndex(), 1);
  EXPECT_EQ(combo.headIndex(), -1);
  combo.TypeText(" sun ");
  EXPECT_EQ(combo.listIndex(), -1);
  EXPECT_EQ(combo.headIndex(), 0);
  // An item inserted before none of the head moves nothing of it.
  combo.AddItem(0, "ALTAIR");
  EXPECT_EQ(combo.headIndex(), 0);
  ASSERT_TRUE(combo.SetListIndex(0));
  EXPECT_EQ(combo.headIndex(), -1);
  EXPECT_EQ(combo.shownIndex(), 2);
}

TEST(CheckBoxControl, ThreeStatesFromCodeTwoByClicking) {
  app::Controls controls;
  app::CheckBox& box = controls.Check1;
  EXPECT_TRUE(box.SetValue(2));
  EXPECT_FALSE(box.SetValue(3));
  EXPECT_EQ(box.value(), 2);
  box.Click();  // grayed becomes clear
  EXPECT_EQ(box.value(), 0);
  box.Click();
  EXPECT_EQ(box.value(), 1);
  box.Click();
  EXPECT_EQ(box.value(), 0);
}

TEST(ScrollBarControl, HandlerRunsOnlyWhenTheValueChanges) {
  app::Controls controls;
  app::ScrollBar& bar = controls.VScroll16;  // no handler of its own
  int runs = 0;
  bar.SetChangeHandler([&] { ++runs; });
  EXPECT_TRUE(bar.SetValue(32767));  // the design value: no change
  EXPECT_EQ(runs, 0);
  EXPECT_TRUE(bar.SetValue(100));
  EXPECT_FALSE(bar.SetValue(0));
  EXPECT_FALSE(bar.SetValue(32768));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(bar.value(), 100);
}

}  // namespace
