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

// "1 obiekt", "3 obiekty", "12 obiektów", "22 obiekty".
QString Objects(int n) {
  const int tens = n % 100;
  const int ones = n % 10;
  const char* word = n == 1 ? "obiekt" : (ones >= 2 && ones <= 4 && (tens < 12 || tens > 14)) ? "obiekty" : "obiektów";
  return QStringLiteral("%1 %2").arg(n).arg(QString::fromUtf8(word));
}

int WholeCount(const sky::Tagged& count) { return static_cast<int>(count.value()); }

}  // namespace

void Controller::FillCatalogue(const std::vector<std::string>& texts, int objects) {
  for (QString& text : state_.catalogue) text.clear();
  QStringList names;
  for (int i = 0; i < objects * kTexts; ++i) state_.catalogue[i] = storage::DecodeText(texts[i]);
  for (int e = 0; e < objects; ++e) names << state_.catalogue[kTexts * e];
  controls_.Combo1.SetItems(names);
}

void Controller::LoadCatalogue(sky::Tagged& objectTotal) {
  const QString name = QString::fromLatin1(storage::kCatalogueFileName);
  const storage::FileBytes file =
      dataFolder_.isEmpty() ? storage::FileBytes{} : storage::ReadWholeFile(CataloguePath());
  if (file.status == storage::FileBytes::Status::Missing) {
    if (LoadStarterCatalogue(objectTotal)) return;
    if (objectCountKnown_ && WholeCount(objectTotal) > 0) {
      AddFileProblem(QStringLiteral("Nie znaleziono katalogu %1: katalog jest pusty").arg(name));
    }
    FillCatalogue({}, 0);
    objectTotal = sky::Tagged::Int16(0);
    catalogueFileObjects_ = 0;
    return;
  }
  if (file.status == storage::FileBytes::Status::Unreadable) {
    catalogueWriteBlocked_ = true;
    AddFileProblem(QStringLiteral("Nie można odczytać %1 (%2): katalog jest pusty, plik nie zostanie nadpisany")
                       .arg(name, file.error));
    // tel.dat keeps the count of the file left untouched.
    if (objectCountKnown_) catalogueFileObjects_ = WholeCount(objectTotal);
    FillCatalogue({}, 0);
    objectTotal = sky::Tagged::Int16(0);
    return;
  }

  // Every whole object the file holds: a count in tel.dat that is behind
  // the file (a run killed between the two saves, an older copy's count)
  // must not drop the last objects.
  const int stated = objectCountKnown_ ? WholeCount(objectTotal) : -1;
  const storage::CatalogueRead read = storage::ParseCatalogue(file.bytes, std::nullopt);
  FillCatalogue(read.texts, read.objects);
  objectTotal = sky::Tagged::Int16(static_cast<int16_t>(read.objects));
  catalogueFileObjects_ = read.objects;
  const bool disagree = objectCountKnown_ && stated != read.objects;
  // Lines not read (half an object, or past the capacity), blank lines at the end apart.
  if (read.linesToLastText > read.objects * kTexts) {
    QString text =
        QStringLiteral("%1: wczytano %2 z %3 wierszy pliku").arg(name, Objects(read.objects)).arg(read.linesInFile);
    if (disagree) text += QStringLiteral(" (ustawienia podają %1)").arg(Objects(stated));
    if (const QString copy = KeepBadCopy(CataloguePath(), file.bytes); !copy.isEmpty()) {
      text += QStringLiteral("; plik zachowano jako %1").arg(copy);
    } else {
      catalogueWriteBlocked_ = true;
      text += QStringLiteral("; nie można zachować jego kopii, więc nie zostanie nadpisany");
    }
    AddFileProblem(text);
  } else if (disagree) {
    AddFileProblem(
        QStringLiteral("%1 ma %2, a %3 podawał %4: wczytano wszystkie, liczbę w %3 poprawiono")
            .arg(name, Objects(read.objects), QString::fromLatin1(storage::kSettingsFileName), Objects(stated)));
  }
  if (disagree) SaveSettings();  // the right count, at once
  CheckCatalogueValues();
}

void Controller::CheckCatalogueValues() {
  constexpr int kNamedAtMost = 6;
  const std::array<SkyBox, 12> boxes = SkyBoxes();
  QStringList named;
  int damaged = 0;
  const int count = WholeCount(state_.objectCount);
  for (int e = 0; e < count; ++e) {
    for (int j = 1; j < kTexts; ++j) {
      const SkyBox& b = boxes[static_cast<std::size_t>(5 + j)];  // RA1..De3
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

bool Controller::LoadStarterCatalogue(sky::Tagged& objectTotal) {
  const storage::FileBytes starter = storage::ReadWholeFile(starterCatalogue_);
  if (starter.status != storage::FileBytes::Status::Read) return false;
  const storage::CatalogueRead read = storage::ParseCatalogue(starter.bytes, std::nullopt);
  FillCatalogue(read.texts, read.objects);
  objectTotal = sky::Tagged::Int16(static_cast<int16_t>(read.objects));
  objectCountKnown_ = true;
  const QString name = QString::fromLatin1(storage::kCatalogueFileName);
  QString error;
  if (dataFolder_.isEmpty() || !storage::ReplaceFile(CataloguePath(), starter.bytes, &error)) {
    catalogueFileObjects_ = 0;
    AddFileProblem(QStringLiteral("Wczytano katalog startowy (%1), ale nie można go zapisać jako %2: %3")
                       .arg(Objects(read.objects), name, error));
    return true;
  }
  catalogueFileObjects_ = read.objects;
  SaveSettings();  // the count goes with the new file
  AddFileProblem(QStringLiteral("Utworzono katalog startowy %1 (%2)").arg(name, Objects(read.objects)));
  return true;
}

bool Controller::SaveCatalogue(const sky::Tagged& objectTotal) {
  const QString name = QString::fromLatin1(storage::kCatalogueFileName);
  if (catalogueWriteBlocked_) {
    status_.Set(Cause::CatalogueSave, QStringLiteral("Katalog nie został zapisany: %1 nie jest nadpisywany").arg(name));
    status_.Publish();
    return false;
  }
  const int objects = std::clamp(WholeCount(objectTotal), 0, storage::kCatalogueCapacity);
  std::vector<std::string> texts;
  texts.reserve(static_cast<std::size_t>(objects) * kTexts);
  for (int i = 0; i < objects * kTexts; ++i) texts.push_back(storage::EncodeTextReplacing(state_.catalogue[i]));
  QString error;
  if (!storage::EnsureFolder(dataFolder_, &error) ||
      !storage::ReplaceFile(CataloguePath(), storage::FormatCatalogue(texts), &error)) {
    status_.Set(
        Cause::CatalogueSave,
        QStringLiteral("Nie można zapisać %1 w %2: %3").arg(name, QDir::toNativeSeparators(dataFolder_), error));
    status_.Publish();
    return false;
  }
  catalogueFileObjects_ = objects;
  status_.Clear(Cause::CatalogueSave);
  status_.Publish();
  return true;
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

void Controller::AddObject() {
  Controls& c = controls_;
  const QString name = c.Combo1.text().trimmed().toUpper();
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
  if (count >= kEditorCapacity) return RefuseEdit(QStringLiteral("Wpisz: katalog jest pełny (%1)").arg(Objects(count)));
  if (!storage::EncodeText(name)) {
    return RefuseEdit(QStringLiteral("Wpisz: nazwa zawiera znaki spoza Windows-1250, których plik nie zapisze"));
  }
  const TextBox* const boxes[6] = {&c.RA1, &c.RA2, &c.RA3, &c.De1, &c.De2, &c.De3};
  for (const TextBox* box : boxes) {
    const std::optional<std::string> bytes = storage::EncodeText(box->text());
    const QString field = QString::fromStdString(box->name());
    if (!bytes) return RefuseEdit(QStringLiteral("Wpisz: pole %1 zawiera znaki spoza Windows-1250").arg(field));
    if (box->text().contains(QLatin1Char('"'))) {
      return RefuseEdit(QStringLiteral("Wpisz: pole %1 nie może zawierać cudzysłowu").arg(field));
    }
  }

  if (c.Combo1.IndexOfName(name) >= 0 && !duplicateConfirmed) {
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
  c.Combo1.AddItem(k, name);
  c.Combo1.SetListIndex(k);  // the new entry, ready to be entered; the edit field shows its name
  ShiftBasesAfterInsert(k);
  state_.objectCount = state_.objectCount + sky::Tagged::Int16(1);
  SaveAfterEdit();
}

void Controller::DeleteObject() {
  Controls& c = controls_;
  duplicateAsked_.clear();
  const int index = c.Combo1.listIndex();
  const int count = WholeCount(state_.objectCount);
  if (c.Combo1.headIndex() >= 0) {
    return RefuseEdit(QStringLiteral("Usuń: %1 liczy program sam, nie można go usunąć").arg(c.Combo1.text()));
  }
  if (index < 0 || index >= count) return RefuseEdit(QStringLiteral("Usuń: najpierw wybierz obiekt z listy"));
  // Objects after it move down by one; the empty name after the last object
  // becomes the name of the entry it leaves free.
  for (int t = kTexts * index; t <= kTexts * (count - 1); ++t) state_.catalogue[t] = state_.catalogue[t + kTexts];
  c.Combo1.RemoveItem(index);
  ShiftBasesAfterDelete(index);
  state_.objectCount = state_.objectCount - sky::Tagged::Int16(1);
  SaveAfterEdit();
}

void Controller::EnterObject() {
  duplicateAsked_.clear();
  if (const int head = controls_.Combo1.headIndex(); head >= 0) {
    EnterSolarBody(sky::kSolarSystemBodies[head]);
  } else if (!LoadSelectedObject()) {
    return RefuseEdit(QStringLiteral("Wprowadź do sterowania: najpierw wybierz obiekt z listy"));
  }
  controls_.Text21.SetVisible(false);
  status_.Clear(Cause::CatalogueEdit);
  status_.Publish();
}

// A base names object base / 7 when it is a multiple of 7 inside the
// catalogue, unless it still holds its start value, the first entry.
std::array<Controller::ObjectBase, 2> Controller::ObjectBases() {
  return {{{&state_.selectedBase, state_.selectedBaseSet}, {&state_.lastGoodBase, state_.lastGoodBaseSet}}};
}

std::optional<int> Controller::NamedObject(const ObjectBase& b) const {
  if (!b.set && *b.base == 0) return std::nullopt;
  if (*b.base < 0 || *b.base % kTexts != 0) return std::nullopt;
  const int e = *b.base / kTexts;
  if (e >= WholeCount(state_.objectCount)) return std::nullopt;
  return e;
}

void Controller::ShiftBasesAfterInsert(int object) {
  fallbackBelowHorizon_.reset();  // its base may name another object now
  for (const ObjectBase& b : ObjectBases()) {
    const std::optional<int> e = NamedObject(b);
    if (e && *e >= object) *b.base = static_cast<int16_t>(*b.base + kTexts);
  }
}

void Controller::ShiftBasesAfterDelete(int object) {
  fallbackBelowHorizon_.reset();  // its base may name another object now
  for (const ObjectBase& b : ObjectBases()) {
    const std::optional<int> e = NamedObject(b);
    if (!e) continue;
    if (*e == object) {
      *b.base = kNoObjectBase;
    } else if (*e > object) {
      *b.base = static_cast<int16_t>(*b.base - kTexts);
    }
  }
}

}  // namespace app
