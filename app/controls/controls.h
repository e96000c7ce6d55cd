#pragma once
// The window's controls as plain objects. The controller's procedures read and
// write these; the Qt window mirrors them into widgets and turns the
// operator's actions into calls on them. So the whole system runs, and is
// tested, without a display.
//
// Change semantics follow the window's: setting a scroll bar's value from code
// runs its change handler at once, but only when the value really changes;
// typing into a box changes its text and runs nothing.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct DesignRow;
class Control;

// What every control has: a name, a place and size in twips, visibility and
// enabled state, and a hook through which the window learns of changes.
class Control {
 public:
  explicit Control(const DesignRow& design);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  const std::string& name() const { return name_; }
  const DesignRow& design() const { return *design_; }

  bool visible() const { return visible_; }
  void SetVisible(bool visible);
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

  // Place and size in twips, from the client area's top-left corner.
  int left() const { return left_; }
  int top() const { return top_; }
  int width() const { return width_; }
  int height() const { return height_; }
  void SetLeft(int twips);
  void SetTop(int twips);
  void SetWidth(int twips);
  void SetHeight(int twips);

  // The window's view of this control; called after every change.
  void SetViewHook(std::function<void()> hook) { viewHook_ = std::move(hook); }

 protected:
  void NotifyView() const {
    if (viewHook_) viewHook_();
  }

 private:
  std::string name_;
  const DesignRow* design_;
  bool visible_;
  bool enabled_;
  int left_, top_, width_, height_;
  std::function<void()> viewHook_;
};

// Caption boxes, value boxes and plain text boxes.
class TextBox : public Control {
 public:
  explicit TextBox(const DesignRow& design);
  const QString& text() const { return text_; }
  // Code sets the text; the window shows it.
  void SetText(const QString& text);
  // The operator typed: the text changes, no handler runs, the scroll bar
  // beside the box stays where it is.
  void TypeText(const QString& text) { text_ = text; }

  // A locked box is written only by the program: the window takes no
  // typing into it and skips it when tabbing.
  bool locked() const { return locked_; }
  void SetLocked(bool locked);

  // Marks a box whose text a computation could not use; the note says why
  // (not a number, outside the allowed range).
  bool marked() const { return marked_; }
  const QString& markNote() const { return markNote_; }
  void SetMarked(bool marked, const QString& note = {});

  // The operator is typing into the box and has not finished yet.
  bool editing() const { return editing_; }
  void BeginEditing() { editing_ = true; }
  // The operator finished editing the box (Enter, Tab, leaving it).
  void FinishEditing() {
    editing_ = false;
    if (onEditingFinished_) onEditingFinished_();
    enterPressed_ = false;
  }
  // The edit the next FinishEditing ends was ended by Enter.
  void PressEnter() { enterPressed_ = true; }
  bool enterPressed() const { return enterPressed_; }
  // The program wrote the box over the operator's typing: the edit is over,
  // and what was typed is gone, so the finished handler does not run.
  void StopEditing() { editing_ = false; }
  void SetEditingFinishedHandler(std::function<void()> handler) { onEditingFinished_ = std::move(handler); }

 private:
  QString text_;
  bool locked_ = false;
  bool editing_ = false;
  bool enterPressed_ = false;
  bool marked_ = false;
  QString markNote_;
  std::function<void()> onEditingFinished_;
};

// A vertical scroll bar whose top value may be the larger one: the up arrow
// always moves toward Top, the down arrow toward Bottom.
class ScrollBar : public Control {
 public:
  explicit ScrollBar(const DesignRow& design);
  int value() const { return value_; }
  int topValue() const { return top_; }
  int bottomValue() const { return bottom_; }
  int minimum() const { return top_ < bottom_ ? top_ : bottom_; }
  int maximum() const { return top_ < bottom_ ? bottom_ : top_; }
  int pageStep() const { return pageStep_; }
  bool InRange(long long v) const { return v >= minimum() && v <= maximum(); }

  // Sets the value. A value outside the range is refused (false) and changes
  // nothing. When the value changes, the change handler runs at once.
  bool SetValue(int v);
  // Sets the value without running the change handler, for a bar that must
  // follow its box's text without rewriting it. Refused when out of range.
  bool SetValueQuietly(int v);

  // Operator actions. Each moves by one (arrows) or by the page step (a click
  // in the trough above or below the thumb), held at the ends of the range.
  void ArrowUp() { MoveToward(top_, 1); }
  void ArrowDown() { MoveToward(bottom_, 1); }
  void TroughAbove() { MoveToward(top_, pageStep_); }
  void TroughBelow() { MoveToward(bottom_, pageStep_); }
  // The operator moves the bar to a value (the window's widget does so for
  // every move, the keys and the mouse included). A guard, when set, may
  // hold the change back: the bar then stays where it was (false). Code's
  // SetValue is never held.
  bool OperatorSetValue(int v);
  void SetOperatorGuard(std::function<bool(int to)> guard) { guard_ = std::move(guard); }

  void SetChangeHandler(std::function<void()> handler) { onChange_ = std::move(handler); }

 private:
  void MoveToward(int end, int step);
  int top_, bottom_, value_, pageStep_;
  std::function<void()> onChange_;
  std::function<bool(int)> guard_;
};

class CommandButton : public Control {
 public:
  explicit CommandButton(const DesignRow& design);
  const QString& caption() const { return caption_; }
  void Click() {
    if (onClick_) onClick_();
  }
  void SetClickHandler(std::function<void()> handler) { onClick_ = std::move(handler); }
  // The button goes down and comes up again: a click is a press and a
  // release, and the click comes after the release.
  void Press() {
    if (onPress_) onPress_();
  }
  void Release() {
    if (onRelease_) onRelease_();
  }
  void SetPressHandler(std::function<void()> handler) { onPress_ = std::move(handler); }
  void SetReleaseHandler(std::function<void()> handler) { onRelease_ = std::move(handler); }

 private:
  QString caption_;
  std::function<void()> onClick_;
  std::function<void()> onPress_;
  std::function<void()> onRelease_;
};

// Check box with the three states 0 clear, 1 ticked, 2 grayed.
class CheckBox : public Control {
 public:
  explicit CheckBox(const DesignRow& design);
  const QString& caption() const { return caption_; }
  int value() const { return value_; }
  // Values outside 0..2 are refused (false).
  bool SetValue(int v);
  // The operator's click toggles between clear and ticked; a grayed box
  // becomes clear.
  void Click() { SetValue(value_ == 0 ? 1 : 0); }

 private:
  QString caption_;
  int value_ = 0;
};

// Option buttons of one group: selecting one clears the others of its group.
class OptionButton : public Control {
 public:
  explicit OptionButton(const DesignRow& design);
  const QString& caption() const { return caption_; }
  bool value() const { return value_; }
  // Selecting (from code or by the operator's click) clears the other
  // buttons of the group and runs the click handler.
  void Select();
  void Click() { Select(); }
  void SetClickHandler(std::function<void()> handler) { onClick_ = std::move(handler); }
  void SetGroup(std::vector<OptionButton*> group) { group_ = std::move(group); }

 private:
  void SetValueOnly(bool v);
  QString caption_;
  bool value_ = false;
  std::vector<OptionButton*> group_;
  std::function<void()> onClick_;
};

// Combo box with an edit field and a list. The list index is -1 while no
// item is selected.
class ComboBox : public Control {
 public:
  explicit ComboBox(const DesignRow& design);
  const QString& text() const { return text_; }
  void SetText(const QString& text);
  // The operator typed: the text as typed selects the item of that name,
  // blanks around it and case aside (the first of equal names), else the
  // head entry of that name; any other text leaves nothing selected. The window is not told: it shows the text
  // as typed already.
  void TypeText(const QString& text);
  // The first item whose name equals `name`, blanks around either and case
  // aside; -1 when there is none or `name` is blank.
  int IndexOfName(const QString& name) const;
  const QStringList& items() const { return items_; }
  int listIndex() const { return listIndex_; }
  // Selects an item (its text goes into the edit field); false when the index
  // is not -1 and not an item.
  bool SetListIndex(int index);
  void AddItem(int position, const QString& item);
  // Replaces the whole list at once; no item is selected afterwards.
  void SetItems(const QStringList& items);
  bool RemoveItem(int index);
  void Clear();

  // Fixed entries shown before the items, apart from them: items() and
  // listIndex() know nothing of them, so item i stays the i-th item whatever
  // the head holds. Selecting a head entry leaves no item selected, and
  // selecting an item no head entry.
  void SetHead(const QStringList& head);
  const QStringList& head() const { return head_; }
  int headIndex() const { return headIndex_; }
  // Selects a head entry (its text goes into the edit field); false when the
  // index is not -1 and not a head entry.
  bool SetHeadIndex(int index);
  // The list as the window shows it, the head first, and the index in it of
  // what is selected (-1: nothing); selecting by that index picks the head
  // entry or the item it shows.
  QStringList shownItems() const { return head_ + items_; }
  int shownIndex() const;
  bool SetShownIndex(int index);

 private:
  QString text_;
  QStringList items_;
  int listIndex_ = -1;
  QStringList head_;
  int headIndex_ = -1;
};

// Picture boxes, shapes, the background image and the line: place, size and
// visibility only.
class Figure : public Control {
 public:
  using Control::Control;
  // A width held as a 32-bit float of twips, as the progress bars take it;
  // width() is its nearest whole twip.
  float exactWidth() const { return exactWidth_ ? *exactWidth_ : static_cast<float>(width()); }
  void SetExactWidth(float twips);

 private:
  std::optional<float> exactWidth_;
};

// A picture box: a figure that takes a click, and a mouse press with its
// button (1 left, 2 right, 4 middle), shift state (1 shift, 2 control, 4 alt)
// and place in twips from the top-left corner of its drawing area.
class PictureBox : public Figure {
 public:
  using MouseHandler = std::function<void(int16_t button, int16_t shift, float x, float y)>;
  using Figure::Figure;
  void Click() {
    if (onClick_) onClick_();
  }
  void MouseDown(int16_t button, int16_t shift, float x, float y) {
    if (onMouseDown_) onMouseDown_(button, shift, x, y);
  }
  void SetClickHandler(std::function<void()> handler) { onClick_ = std::move(handler); }
  void SetMouseDownHandler(MouseHandler handler) { onMouseDown_ = std::move(handler); }

 private:
  std::function<void()> onClick_;
  MouseHandler onMouseDown_;
};

class Timer : public Control {
 public:
  explicit Timer(const DesignRow& design);
  bool timerEnabled() const { return timerEnabled_; }
  int intervalMs() const { return intervalMs_; }
  void SetTimerEnabled(bool enabled);
  void SetIntervalMs(int ms);

 private:
  bool timerEnabled_;
  int intervalMs_;
};

// Every control of the design, built from the design table, by name.
class Controls {
 public:
  Controls();
  Controls(const Controls&) = delete;
  Controls& operator=(const Controls&) = delete;

  Control* Find(const std::string& name) const;
  template <class T>
  T& Get(const std::string& name) const;
  // In design order (back to front).
  const std::vector<Control*>& all() const { return order_; }

 private:
  std::vector<Control*> order_;  // declared first: byName_ is built into it
  std::map<std::string, std::unique_ptr<Control>> byName_;

 public:
  // The controls the procedures work on (control_table.inc), by their design
  // names, where the window is built and where the tests name them ...
#define CONTROL(name, Type, role, ...) Type& name;
#define DECOR(name, ...)
#include "app/controls/control_table.inc"
#undef CONTROL

  // ... and by what each is for, as the controller's units speak of them.
#define CONTROL(name, Type, role, ...) \
  Type& role() const { return name; }
#include "app/controls/control_table.inc"
#undef CONTROL
#undef DECOR

 private:
  std::vector<OptionButton*> mountGroup_;  // the mount type's two buttons
};

}  // namespace app
