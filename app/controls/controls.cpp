/*
 * Holds the state of the window's controls and reports changes to the window through each
 * control's view hook. Controls builds one object per design row, owns them by name and binds its
 * typed references to them. Operator actions on a scroll bar pass range and guard checks before
 * they reach the same SetValue that code uses. Setters store the new state before notifying, so a
 * hook that reads the control back sees the new value.
 */
#include "app/controls/controls.h"

#include "app/controls/window_design.h"

#include <cmath>
#include <stdexcept>

namespace app {

// Starting values are copied from the row, but design_ keeps its address, so the row must outlive
// the control.
Control::Control(const DesignRow& design)
    : name_(design.name),
      design_(&design),
      visible_(design.visible),
      enabled_(design.enabled),
      left_(design.left),
      top_(design.top),
      width_(design.width),
      height_(design.height) {}

void Control::SetVisible(bool visible) {
  if (visible_ == visible) return;
  visible_ = visible;
  NotifyView();
}

void Control::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  NotifyView();
}

// The place and size setters notify even when the value is unchanged, unlike SetVisible and
// SetEnabled.
void Control::SetLeft(int twips) {
  left_ = twips;
  NotifyView();
}
void Control::SetTop(int twips) {
  top_ = twips;
  NotifyView();
}
void Control::SetWidth(int twips) {
  width_ = twips;
  NotifyView();
}
void Control::SetHeight(int twips) {
  height_ = twips;
  NotifyView();
}

TextBox::TextBox(const DesignRow& design) : Control(design), text_(QString::fromUtf8(design.text)) {}

void TextBox::SetText(const QString& text) {
  if (text == text_) return;  // most boxes hold their text from tick to tick
  text_ = text;
  NotifyView();
}

void TextBox::SetLocked(bool locked) {
  if (locked_ == locked) return;
  locked_ = locked;
  NotifyView();
}

void TextBox::SetMarked(bool marked, const QString& note) {
  // An unmarked box holds no note, so a note passed along with marked false is dropped and does
  // not count as a change.
  const QString& shown = marked ? note : QString();
  if (marked_ == marked && markNote_ == shown) return;
  marked_ = marked;
  markNote_ = shown;
  NotifyView();
}

ScrollBar::ScrollBar(const DesignRow& design)
    : Control(design),
      top_(design.topValue),
      bottom_(design.bottomValue),
      value_(design.initial),
      pageStep_(design.pageStep) {}

bool ScrollBar::SetValue(int v) {
  if (!InRange(v)) return false;
  if (v == value_) return true;
  value_ = v;
  NotifyView();
  // Runs last, so the handler finds the new value in force. If it sets this same bar again, the
  // equality check above ends the recursion once the value settles.
  if (onChange_) onChange_();
  return true;
}

bool ScrollBar::SetValueQuietly(int v) {
  if (!InRange(v)) return false;
  if (v == value_) return true;
  value_ = v;
  NotifyView();
  return true;
}

// The guard is asked only about a real change within the range; an unchanged value succeeds
// without it.
bool ScrollBar::OperatorSetValue(int v) {
  if (!InRange(v)) return false;
  if (v == value_) return true;
  if (guard_ && !guard_(v)) {
    NotifyView();  // the widget goes back to the value in force
    return false;
  }
  return SetValue(v);
}

void ScrollBar::MoveToward(int end, int step) {
  // Computed in long long so that a step near the limits of int cannot overflow before it is held
  // at the end. With value 5, end 1 and step 10 the target is -5, which becomes 1.
  long long target = end > value_ ? static_cast<long long>(value_) + step : static_cast<long long>(value_) - step;
  if (end > value_ ? target > end : target < end) target = end;
  if (value_ == end) return;
  OperatorSetValue(static_cast<int>(target));
}

CommandButton::CommandButton(const DesignRow& design) : Control(design), caption_(QString::fromUtf8(design.text)) {}

CheckBox::CheckBox(const DesignRow& design) : Control(design), caption_(QString::fromUtf8(design.text)) {}

bool CheckBox::SetValue(int v) {
  if (v < 0 || v > 2) return false;
  if (v == value_) return true;
  value_ = v;
  NotifyView();
  return true;
}

OptionButton::OptionButton(const DesignRow& design) : Control(design), caption_(QString::fromUtf8(design.text)) {}

void OptionButton::SetValueOnly(bool v) {
  if (value_ == v) return;
  value_ = v;
  NotifyView();
}

// The other buttons are cleared before this one is set, and the handler runs last, when the group
// is consistent. It runs even if this button was already selected.
void OptionButton::Select() {
  for (OptionButton* other : group_) {
    if (other != this) other->SetValueOnly(false);
  }
  SetValueOnly(true);
  if (onClick_) onClick_();
}

ComboBox::ComboBox(const DesignRow& design) : Control(design), text_(QString::fromUtf8(design.text)) {}

void ComboBox::SetText(const QString& text) {
  text_ = text;
  NotifyView();
}

void ComboBox::TypeText(const QString& text) {
  text_ = text;
  // Items take precedence: the head is searched only when no item has the typed name. Typing " m31
  // " selects an item called "M31", while the text keeps its blanks and case.
  listIndex_ = IndexOfName(text);
  headIndex_ = -1;
  if (listIndex_ >= 0) return;
  const QString wanted = text.trimmed().toUpper();
  for (int i = 0; i < head_.size() && !wanted.isEmpty(); ++i) {
    if (head_[i].toUpper() == wanted) {
      headIndex_ = i;
      break;
    }
  }
}

int ComboBox::IndexOfName(const QString& name) const {
  const QString wanted = name.trimmed().toUpper();
  if (wanted.isEmpty()) return -1;
  for (int i = 0; i < items_.size(); ++i) {
    if (items_[i].trimmed().toUpper() == wanted) return i;
  }
  return -1;
}

// Index -1 deselects the item but leaves the edit text and any selected head entry alone.
bool ComboBox::SetListIndex(int index) {
  if (index < -1 || index >= items_.size()) return false;
  listIndex_ = index;
  if (index >= 0) headIndex_ = -1;
  if (index >= 0) text_ = items_[index];
  NotifyView();
  return true;
}

void ComboBox::AddItem(int position, const QString& item) {
  if (position < 0 || position > items_.size()) position = static_cast<int>(items_.size());
  items_.insert(position, item);
  // Keeps the same item selected: with item 2 selected, an insertion at 2 pushes it to 3, while
  // one at 3 leaves it at 2.
  if (listIndex_ >= position) ++listIndex_;
  NotifyView();
}

// The edit text stays, even if it names an item that is gone.
void ComboBox::SetItems(const QStringList& items) {
  items_ = items;
  listIndex_ = -1;
  NotifyView();
}

bool ComboBox::RemoveItem(int index) {
  if (index < 0 || index >= items_.size()) return false;
  items_.removeAt(index);
  // Removing the selected item leaves nothing selected; removing an earlier one moves the index
  // down, so selection 3 becomes 2 when item 1 goes.
  if (listIndex_ == index) {
    listIndex_ = -1;
  } else if (listIndex_ > index) {
    --listIndex_;
  }
  NotifyView();
  return true;
}

void ComboBox::SetHead(const QStringList& head) {
  head_ = head;
  headIndex_ = -1;
  NotifyView();
}

bool ComboBox::SetHeadIndex(int index) {
  if (index < -1 || index >= head_.size()) return false;
  headIndex_ = index;
  if (index >= 0) {
    listIndex_ = -1;
    text_ = head_[index];
  }
  NotifyView();
  return true;
}

int ComboBox::shownIndex() const {
  if (headIndex_ >= 0) return headIndex_;
  // Items follow the head, so with two head entries item 0 is shown at index 2.
  if (listIndex_ >= 0) return static_cast<int>(head_.size()) + listIndex_;
  return -1;
}

bool ComboBox::SetShownIndex(int index) {
  const int headSize = static_cast<int>(head_.size());
  if (index >= headSize) return SetListIndex(index - headSize);
  if (index >= 0) return SetHeadIndex(index);
  if (index < -1) return false;
  // Cleared here because SetListIndex(-1) does not touch the head selection.
  headIndex_ = -1;
  return SetListIndex(-1);
}

void ComboBox::Clear() {
  items_.clear();
  listIndex_ = -1;
  NotifyView();
}

// The timer starts running whatever the row's enabled flag says; that flag sets only the control's
// own enabled state.
Timer::Timer(const DesignRow& design) : Control(design), timerEnabled_(true), intervalMs_(design.intervalMs) {}

void Timer::SetTimerEnabled(bool enabled) {
  timerEnabled_ = enabled;
  NotifyView();
}

void Timer::SetIntervalMs(int ms) {
  intervalMs_ = ms;
  NotifyView();
}

namespace {

std::unique_ptr<Control> MakeControl(const DesignRow& row) {
  switch (row.kind) {
    case Kind::CaptionBox:
    case Kind::ValueBox:
    case Kind::TextBox:
      return std::make_unique<TextBox>(row);
    case Kind::ScrollBar:
      return std::make_unique<ScrollBar>(row);
    case Kind::CommandButton:
      return std::make_unique<CommandButton>(row);
    case Kind::ComboBox:
      return std::make_unique<ComboBox>(row);
    case Kind::CheckBox:
      return std::make_unique<CheckBox>(row);
    case Kind::OptionButton:
      return std::make_unique<OptionButton>(row);
    case Kind::PictureBox:
      return std::make_unique<PictureBox>(row);
    case Kind::Shape:
    case Kind::Image:
    case Kind::Line:
      return std::make_unique<Figure>(row);
    case Kind::Timer:
      return std::make_unique<Timer>(row);
  }
  throw std::logic_error("unknown control kind");
}

// The map owns the controls and order holds bare pointers to them in table order. Moving a
// unique_ptr leaves the object where it is, so the pointers stay valid; row names must be unique.
std::map<std::string, std::unique_ptr<Control>> BuildControls(std::vector<Control*>& order) {
  std::map<std::string, std::unique_ptr<Control>> byName;
  for (const DesignRow& row : DesignTable()) {
    auto control = MakeControl(row);
    order.push_back(control.get());
    byName.emplace(row.name, std::move(control));
  }
  return byName;
}

}  // namespace

Control* Controls::Find(const std::string& name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}

template <class T>
T& Controls::Get(const std::string& name) const {
  // Find's null passes through the cast, so an unknown name and a control of another kind both end
  // in the exception.
  auto* control = dynamic_cast<T*>(Find(name));
  if (control == nullptr) throw std::logic_error("no control " + name + " of that kind in the design");
  return *control;
}

// The body of Get is visible only in this file, so a type used elsewhere needs an instantiation
// here.
template TextBox& Controls::Get<TextBox>(const std::string&) const;
template ScrollBar& Controls::Get<ScrollBar>(const std::string&) const;
template CommandButton& Controls::Get<CommandButton>(const std::string&) const;
template ComboBox& Controls::Get<ComboBox>(const std::string&) const;
template CheckBox& Controls::Get<CheckBox>(const std::string&) const;
template OptionButton& Controls::Get<OptionButton>(const std::string&) const;
template Figure& Controls::Get<Figure>(const std::string&) const;
template PictureBox& Controls::Get<PictureBox>(const std::string&) const;
template Timer& Controls::Get<Timer>(const std::string&) const;

// byName_ must be complete before the references are bound, since each CONTROL row becomes a Get
// by its own name. A row that does not match the design therefore throws during construction.
Controls::Controls()
    : byName_(BuildControls(order_)),
#define CONTROL(name, Type, role, ...) name(Get<Type>(#name)),
#define DECOR(name, ...)
#include "app/controls/control_table.inc"
#undef CONTROL
#undef DECOR
      mountGroup_{&Option1, &Option2} {
  Option1.SetGroup(mountGroup_);
  Option2.SetGroup(mountGroup_);
}

void Figure::SetExactWidth(float twips) {
  // Stored before SetWidth notifies, so the view hook can already read the exact width. A width of
  // 10.5 is kept as it is, while width() becomes 11.
  exactWidth_ = twips;
  SetWidth(static_cast<int>(std::lround(twips)));
}

}  // namespace app
