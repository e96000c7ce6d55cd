#include "app/controls/controls.h"

#include "app/controls/window_design.h"

#include <cmath>
#include <stdexcept>

namespace app {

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

void ScrollBar::MoveToward(int end, int step) {
  long long target = end > value_ ? static_cast<long long>(value_) + step : static_cast<long long>(value_) - step;
  if (end > value_ ? target > end : target < end) target = end;
  if (value_ == end) return;
  SetValue(static_cast<int>(target));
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
  if (listIndex_ >= position) ++listIndex_;
  NotifyView();
}

void ComboBox::SetItems(const QStringList& items) {
  items_ = items;
  listIndex_ = -1;
  NotifyView();
}

bool ComboBox::RemoveItem(int index) {
  if (index < 0 || index >= items_.size()) return false;
  items_.removeAt(index);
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
  if (listIndex_ >= 0) return static_cast<int>(head_.size()) + listIndex_;
  return -1;
}

bool ComboBox::SetShownIndex(int index) {
  const int headSize = static_cast<int>(head_.size());
  if (index >= headSize) return SetListIndex(index - headSize);
  if (index >= 0) return SetHeadIndex(index);
  if (index < -1) return false;
  headIndex_ = -1;
  return SetListIndex(-1);
}

void ComboBox::Clear() {
  items_.clear();
  listIndex_ = -1;
  NotifyView();
}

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
  auto* control = dynamic_cast<T*>(Find(name));
  if (control == nullptr) throw std::logic_error("no control " + name + " of that kind in the design");
  return *control;
}

template TextBox& Controls::Get<TextBox>(const std::string&) const;
template ScrollBar& Controls::Get<ScrollBar>(const std::string&) const;
template CommandButton& Controls::Get<CommandButton>(const std::string&) const;
template ComboBox& Controls::Get<ComboBox>(const std::string&) const;
template CheckBox& Controls::Get<CheckBox>(const std::string&) const;
template OptionButton& Controls::Get<OptionButton>(const std::string&) const;
template Figure& Controls::Get<Figure>(const std::string&) const;
template PictureBox& Controls::Get<PictureBox>(const std::string&) const;
template Timer& Controls::Get<Timer>(const std::string&) const;

Controls::Controls()
    : byName_(BuildControls(order_)),
      L1(Get<TextBox>("L1")),
      L2(Get<TextBox>("L2")),
      L3(Get<TextBox>("L3")),
      W1(Get<TextBox>("W1")),
      W2(Get<TextBox>("W2")),
      W3(Get<TextBox>("W3")),
      VScroll1(Get<ScrollBar>("VScroll1")),
      VScroll2(Get<ScrollBar>("VScroll2")),
      VScroll3(Get<ScrollBar>("VScroll3")),
      VScroll4(Get<ScrollBar>("VScroll4")),
      VScroll5(Get<ScrollBar>("VScroll5")),
      VScroll6(Get<ScrollBar>("VScroll6")),
      RA1(Get<TextBox>("RA1")),
      RA2(Get<TextBox>("RA2")),
      RA3(Get<TextBox>("RA3")),
      De1(Get<TextBox>("De1")),
      De2(Get<TextBox>("De2")),
      De3(Get<TextBox>("De3")),
      VScroll7(Get<ScrollBar>("VScroll7")),
      VScroll8(Get<ScrollBar>("VScroll8")),
      VScroll9(Get<ScrollBar>("VScroll9")),
      VScroll10(Get<ScrollBar>("VScroll10")),
      VScroll11(Get<ScrollBar>("VScroll11")),
      VScroll12(Get<ScrollBar>("VScroll12")),
      Picture1(Get<PictureBox>("Picture1")),
      Picture2(Get<PictureBox>("Picture2")),
      Combo1(Get<ComboBox>("Combo1")),
      Command1(Get<CommandButton>("Command1")),
      Command2(Get<CommandButton>("Command2")),
      Command3(Get<CommandButton>("Command3")),
      Command8(Get<CommandButton>("Command8")),
      Text1(Get<TextBox>("Text1")),
      Text2(Get<TextBox>("Text2")),
      Text3(Get<TextBox>("Text3")),
      Text6(Get<TextBox>("Text6")),
      Text7(Get<TextBox>("Text7")),
      Text8(Get<TextBox>("Text8")),
      AZ1(Get<TextBox>("AZ1")),
      AZ2(Get<TextBox>("AZ2")),
      AZ3(Get<TextBox>("AZ3")),
      WY1(Get<TextBox>("WY1")),
      WY2(Get<TextBox>("WY2")),
      WY3(Get<TextBox>("WY3")),
      Check1(Get<CheckBox>("Check1")),
      VScroll13(Get<ScrollBar>("VScroll13")),
      VScroll14(Get<ScrollBar>("VScroll14")),
      VScroll16(Get<ScrollBar>("VScroll16")),
      VScroll17(Get<ScrollBar>("VScroll17")),
      Text4(Get<TextBox>("Text4")),
      Text5(Get<TextBox>("Text5")),
      Text14(Get<TextBox>("Text14")),
      Text15(Get<TextBox>("Text15")),
      Text11(Get<TextBox>("Text11")),
      Text16(Get<TextBox>("Text16")),
      Text12(Get<TextBox>("Text12")),
      Text17(Get<TextBox>("Text17")),
      Option1(Get<OptionButton>("Option1")),
      Option2(Get<OptionButton>("Option2")),
      Check2(Get<CheckBox>("Check2")),
      Text13(Get<TextBox>("Text13")),
      Text19(Get<TextBox>("Text19")),
      Text18(Get<TextBox>("Text18")),
      VScroll15(Get<ScrollBar>("VScroll15")),
      VScroll18(Get<ScrollBar>("VScroll18")),
      VScroll19(Get<ScrollBar>("VScroll19")),
      Text21(Get<TextBox>("Text21")),
      Shape12(Get<Figure>("Shape12")),
      Shape13(Get<Figure>("Shape13")),
      Shape14(Get<Figure>("Shape14")),
      Shape15(Get<Figure>("Shape15")),
      Text9(Get<TextBox>("Text9")),
      Text10(Get<TextBox>("Text10")),
      Azym(Get<TextBox>("Azym")),
      Wysok(Get<TextBox>("Wysok")),
      Command4(Get<CommandButton>("Command4")),
      Command5(Get<CommandButton>("Command5")),
      Command6(Get<CommandButton>("Command6")),
      Command7(Get<CommandButton>("Command7")),
      Image1(Get<Figure>("Image1")),
      Line12(Get<Figure>("Line12")),
      Timer1(Get<Timer>("Timer1")) {
  std::vector<OptionButton*> mountGroup{&Option1, &Option2};
  Option1.SetGroup(mountGroup);
  Option2.SetGroup(mountGroup);
}

void Figure::SetExactWidth(float twips) {
  exactWidth_ = twips;
  SetWidth(static_cast<int>(std::lround(twips)));
}

}  // namespace app
