// The object catalogue: dane.dat, the array of texts, Combo1's list and the
// editor's three buttons. The list is kept in the array's order, so list
// item i is always object i.

#include "app/controller/controller.h"

#include "sky/numeric.h"
#include "storage/catalogue_file.h"
#include "storage/data_files.h"
#include "storage/line_items.h"

#include <QDir>

#include <algorithm>

namespace app {

namespace {

constexpr int kTexts = storage::kTextsPerObject;
// The editor brings the catalogue to at most this many objects: an insertion
// also moves the empty entry after the last object, which must stay inside
// the array.
constexpr int kEditorCapacity = 1427;

int WholeCount(const sky::Tagged& count) { return static_cast<int>(count.value()); }

}  // namespace

void Controller::FillCatalogue(const std::vector<std::string>& texts, int objects) {
  for (QString& text : state_.catalogue) text.clear();
  QStringList names;
  for (int i = 0; i < objects * kTexts; ++i) state_.catalogue[i] = storage::DecodeText(texts[i]);
  for (int e = 0; e < objects; ++e) names << state_.catalogue[kTexts * e];
  controls_.objectList().SetItems(names);
}

// Every whole object dane.dat holds, up to the capacity, into the
// catalogue and Combo1's list, in the file's order; objectTotal becomes
// the number read (a count that disagrees is written right at once).
// Each value that is no number or outside its bar's range is named.
void Controller::LoadCatalogue(sky::Tagged& objectTotal) {
  const SettingsStore::CatalogueRead read = store_.ReadCatalogue(WholeCount(objectTotal));
  FillCatalogue(read.texts, read.objects);
  objectTotal = sky::Tagged::Int16(static_cast<int16_t>(read.objects));
  if (read.saveSettings) SaveSettings();
  if (!read.afterSave.isEmpty()) store_.AddFileProblem(read.afterSave);
  if (read.checkValues) CheckCatalogueValues();
}

void Controller::CheckCatalogueValues() {
  constexpr int kNamedAtMost = 6;
  const std::array<SkyInputs::Box, 12> boxes = inputs_.Boxes();
  QStringList named;
  int damaged = 0;
  const int count = WholeCount(state_.objectCount);
  for (int e = 0; e < count; ++e) {
    for (int j = 1; j < kTexts; ++j) {
      const SkyInputs::Box& b = boxes[static_cast<std::size_t>(5 + j)];  // RA1..De3
      const QString& text = state_.catalogue[kTexts * e + j];
      const std::optional<double> number = sky::ReadNumber(text.toStdString(), decimalSeparator_);
      if (number && *number >= b.bar->minimum() && *number <= b.bar->maximum()) continue;
      if (++damaged > kNamedAtMost) continue;
      const QString shown = text.trimmed().isEmpty() ? QStringLiteral("puste") : QStringLiteral("„%1”").arg(text);
      named << QStringLiteral("%1, %2 = %3 %4")
                   .arg(state_.catalogue[kTexts * e], QString::fromUtf8(b.label), shown,
                        number ? QStringLiteral("poza zakresem %1..%2").arg(b.bar->minimum()).arg(b.bar->maximum())
                               : QStringLiteral("nie jest liczbą"));
    }
  }
  status_.Clear(Cause::CatalogueValues);
  if (damaged > 0) {
    QString text = QStringLiteral("%1: wartości nie do użycia: %2")
                       .arg(QString::fromLatin1(storage::kCatalogueFileName), named.join(QStringLiteral("; ")));
    if (damaged > kNamedAtMost) text += QStringLiteral(" i %1 więcej").arg(damaged - kNamedAtMost);
    status_.Set(Cause::CatalogueValues, text);
  }
  status_.Publish();
}

bool Controller::SaveCatalogue(const sky::Tagged& objectTotal) {
  return store_.SaveCatalogue(state_.catalogue, WholeCount(objectTotal));
}

// Both files after every change, so that tel.dat's count always agrees with
// dane.dat, however the run ends.
void Controller::SaveAfterEdit() {
  status_.Clear(Cause::CatalogueEdit);
  const bool catalogue = SaveCatalogue(state_.objectCount);
  const bool settings = SaveSettings();
  if (catalogue && settings) status_.Clear(Cause::Files);  // the files are whole and agree again
  CheckCatalogueValues();
}

void Controller::RefuseEdit(const QString& why) {
  status_.Renew(Cause::CatalogueEdit, why);  // the same refusal once more stands anew
  status_.Publish();
}

// "Wpisz": Combo1's text, upper-cased, as a new object with the six
// coordinate texts, placed by ordinal order before any equal name, and
// selected. A name already listed (case aside) is only named in the
// message at the first press; a second press right after adds it.
void Controller::AddObject() {
  Controls& c = controls_;
  const QString name = c.objectList().text().trimmed().toUpper();
  const int count = WholeCount(state_.objectCount);
  // A second press right after the question adds a name already listed.
  const bool duplicateConfirmed = !name.isEmpty() && duplicateAsked_ == name;
  duplicateAsked_.clear();
  if (name.isEmpty()) return RefuseEdit(QStringLiteral("Wpisz: najpierw wpisz nazwę obiektu"));
  if (sky::SolarSystemBodyNamed(name.toStdString())) {
    return RefuseEdit(QStringLiteral("Wpisz: %1 liczy program sam, nie można go wpisać; wybierz inną nazwę").arg(name));
  }
  if (name.contains(QLatin1Char('"')))
    return RefuseEdit(QStringLiteral("Wpisz: nazwa obiektu nie może zawierać cudzysłowu"));
  if (count >= kEditorCapacity)
    return RefuseEdit(QStringLiteral("Wpisz: katalog jest pełny (%1)").arg(ObjectsText(count)));
  if (!storage::EncodeText(name)) {
    return RefuseEdit(QStringLiteral("Wpisz: nazwa zawiera znaki spoza Windows-1250, których plik nie zapisze"));
  }
  const TextBox* const boxes[6] = {&c.raHours(),    &c.raMinutes(),  &c.raSeconds(),
                                   &c.decDegrees(), &c.decMinutes(), &c.decSeconds()};
  for (const TextBox* box : boxes) {
    const std::optional<std::string> bytes = storage::EncodeText(box->text());
    const QString field = QString::fromStdString(box->name());
    if (!bytes) return RefuseEdit(QStringLiteral("Wpisz: pole %1 zawiera znaki spoza Windows-1250").arg(field));
    if (box->text().contains(QLatin1Char('"'))) {
      return RefuseEdit(QStringLiteral("Wpisz: pole %1 nie może zawierać cudzysłowu").arg(field));
    }
  }

  if (c.objectList().IndexOfName(name) >= 0 && !duplicateConfirmed) {
    duplicateAsked_ = name;
    return RefuseEdit(
        QStringLiteral("Wpisz: %1 już jest w katalogu; naciśnij „Wpisz” jeszcze raz, by dodać drugi").arg(name));
  }

  // The new object goes before the first name that is not less than it.
  int k = 0;
  for (int e = 0; e < count; ++e) {
    if (state_.catalogue[kTexts * e] < name) ++k;
  }
  // Objects k.. and the empty entry after the last one move up by one.
  for (int i = count + 1; i > k; --i) {
    for (int j = 0; j < kTexts; ++j) state_.catalogue[kTexts * i + j] = state_.catalogue[kTexts * (i - 1) + j];
  }
  state_.catalogue[kTexts * k] = name;
  for (int j = 0; j < 6; ++j) state_.catalogue[kTexts * k + 1 + j] = boxes[j]->text();
  c.objectList().AddItem(k, name);
  c.objectList().SetListIndex(k);  // the new entry, ready to be entered; the edit field shows its name
  ShiftBasesAfterInsert(k);
  state_.objectCount = state_.objectCount + sky::Tagged::Int16(1);
  SaveAfterEdit();
}

void Controller::DeleteObject() {
  Controls& c = controls_;
  duplicateAsked_.clear();
  const int index = c.objectList().listIndex();
  const int count = WholeCount(state_.objectCount);
  if (c.Combo1.headIndex() >= 0) {
    return RefuseEdit(QStringLiteral("Usuń: %1 liczy program sam, nie można go usunąć").arg(c.Combo1.text()));
  }
  if (index < 0 || index >= count) return RefuseEdit(QStringLiteral("Usuń: najpierw wybierz obiekt z listy"));
  // Objects after it move down by one; the empty name after the last object
  // becomes the name of the entry it leaves free.
  for (int t = kTexts * index; t <= kTexts * (count - 1); ++t) state_.catalogue[t] = state_.catalogue[t + kTexts];
  c.objectList().RemoveItem(index);
  ShiftBasesAfterDelete(index);
  state_.objectCount = state_.objectCount - sky::Tagged::Int16(1);
  SaveAfterEdit();
}

void Controller::EnterObject() {
  duplicateAsked_.clear();
  if (typed_.waiting()) return ConfirmTypedObject();
  if (const int head = controls_.Combo1.headIndex(); head >= 0) {
    EnterSolarBody(sky::kSolarSystemBodies[head]);
  } else if (!LoadSelectedObject()) {
    return RefuseEdit(QStringLiteral("Wprowadź do sterowania: najpierw wybierz obiekt z listy"));
  }
  // The object entered is where the mount goes: a held button's offset ends.
  centring_.ClearOffset();
  controls_.belowHorizonNotice().SetVisible(false);
  mount_.ObjectEntered();
  if (mount_.parkState() == ParkState::Unparked) {
    mount_.SetTracking(true);  // entered for control: tracked
    drive_.GoToAccepted();
  }
  status_.Clear(Cause::CatalogueEdit);
  status_.Publish();
}

void Controller::ShiftBasesAfterInsert(int object) {
  fallbackBelowHorizon_.reset();  // its base may name another object now
  SettingsStore::ShiftBasesAfterInsert(state_, object);
}

void Controller::ShiftBasesAfterDelete(int object) {
  fallbackBelowHorizon_.reset();  // its base may name another object now
  SettingsStore::ShiftBasesAfterDelete(state_, object);
}

}  // namespace app
