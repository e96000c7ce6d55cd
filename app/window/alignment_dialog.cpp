/*
 * Shows the mount's alignment points, the fitted model and the refraction settings, and passes the
 * operator's changes on to the controller. The dialog keeps no copy of this data: the buttons and
 * boxes call the controller, and refresh() rewrites the widgets from what the controller holds.
 * The constructor registers refresh() as the alignment's hook and the destructor removes it.
 * Deletions go through confirm(), which runs the action only after the answer.
 */
#include "app/window/alignment_dialog.h"

#include "app/controller/controller.h"
#include "app/controls/window_design.h"
#include "app/program/polish_plural.h"
#include "app/window/design_widgets.h"
#include "storage/config_file.h"
#include "sky/sexagesimal.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

namespace app {

namespace {

// The dialog's own size: beside a 588-pixel window on a 1024-pixel screen,
// with room for its frame; over the window it is made lower.
constexpr int kWidthPx = 428;
constexpr int kHeightPx = 720;

// About 206265 arcseconds in a radian, so 0.001 rad is shown as 206.3.
constexpr double kArcsecPerRad = 180.0 * 3600.0 / 3.14159265358979323846;

// Tenths, with the user's decimal separator, as the main window shows numbers.
QString Tenths(double value, char decimalSeparator) {
  // QString::number writes a dot whatever the locale is, so there is one known character to
  // replace: 12.34 with a comma as separator becomes "12,3".
  QString text = QString::number(value, 'f', 1);
  text.replace(QLatin1Char('.'), QLatin1Char(decimalSeparator));
  return text;
}

QString Arcsec(double rad, char decimalSeparator) { return Tenths(rad * kArcsecPerRad, decimalSeparator); }

// hh:mm:ss of seconds of time, rounded with the carry.
QString HoursText(double seconds) { return QString::fromStdString(sky::TimeOfDayText(seconds, 0)); }

QString DegreesText(double rad) { return QString::fromStdString(sky::SignedDegreesText(rad, 0, "°", "′", "″")); }

// Makes an empty, read-only table. The accessible name is picked by the object name, and any name
// but "alignmentPoints" gets the one for the model's terms, so a third table would need its own
// case here.
QTableWidget* Table(const QStringList& headers, const QString& name, QWidget* parent) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->setObjectName(name);
  table->setAccessibleName(name == QLatin1String("alignmentPoints") ? QStringLiteral("Punkty wyrównania")
                                                                    : QStringLiteral("Człony modelu"));
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Whole rows and one at a time: deleteSelected relies on this when it takes the row of the first
  // selected cell as the row to delete.
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  table->setSelectionMode(QAbstractItemView::SingleSelection);
  table->verticalHeader()->setVisible(false);
  table->horizontalHeader()->setStretchLastSection(true);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return table;
}

// Fills one row, which must already exist, so callers set the row count first. The table owns the
// new items and deletes those they replace, so the same row can be filled again on each refresh.
// The first column holds a name and stays left-aligned; the others are aligned right.
void SetRow(QTableWidget* table, int row, const QStringList& cells, const QString& toolTip = QString()) {
  for (int column = 0; column < cells.size(); ++column) {
    auto* item = new QTableWidgetItem(cells[column]);
    if (column > 0) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    item->setToolTip(toolTip);
    table->setItem(row, column, item);
  }
}

void SetHeaderToolTips(QTableWidget* table, const QStringList& toolTips) {
  for (int column = 0; column < toolTips.size(); ++column) {
    // The header item is null for a column that has none, so surplus tooltips are passed over.
    if (QTableWidgetItem* header = table->horizontalHeaderItem(column)) header->setToolTip(toolTips[column]);
  }
}

}  // namespace

// Serves both the rows of the fitted terms and the tooltip of the terms left out. The texts state
// which way a positive value points, for example MA > 0 to the east, so they have to follow the
// sign convention of the model.
QString TermMeaning(align::Term term) {
  using align::Term;
  // There is no default case, which lets a compiler warn when a new term has no text. A value
  // outside the list falls through to the empty string below, and the row then has no tooltip.
  switch (term) {
    case Term::IH:
      return QStringLiteral(
          "IH – błąd indeksu kąta godzinnego: zero osi rektascensji jest przesunięte, więc cała oś "
          "wskazuje o stały kąt obok.");
    case Term::ID:
      return QStringLiteral(
          "ID – błąd indeksu deklinacji: zero osi deklinacji jest przesunięte o stały kąt. Na "
          "montażu niemieckim zmienia znak ze stroną słupa.");
    // With sec δ the error doubles at a declination of 60°: a CH of 10″ moves the hour angle by
    // 20″ there.
    case Term::CH:
      return QStringLiteral(
          "CH – kolimacja: oś optyczna tubusu nie jest prostopadła do osi deklinacji; błąd kąta "
          "godzinnego rośnie ku biegunowi (sec δ). Na montażu niemieckim zmienia znak ze stroną "
          "słupa.");
    // With tg δ there is no error at the celestial equator, and at 60° a term of 10″ gives about
    // 17″. This is what tells NP from CH, whose effect at the equator is not zero.
    case Term::NP:
      return QStringLiteral(
          "NP – nieprostopadłość osi: oś deklinacji nie jest prostopadła do osi biegunowej; błąd "
          "kąta godzinnego rośnie ku biegunowi (tg δ). Na montażu niemieckim zmienia znak ze stroną "
          "słupa.");
    case Term::MA:
      return QStringLiteral(
          "MA – ustawienie osi biegunowej w azymucie: oś biegunowa odchylona na wschód (MA > 0) "
          "lub na zachód od bieguna niebieskiego.");
    case Term::ME:
      return QStringLiteral(
          "ME – ustawienie osi biegunowej w wysokości: oś biegunowa poniżej (ME > 0) lub powyżej "
          "bieguna niebieskiego.");
    // TF of 60″ gives 30″ at a zenith distance of 30° and nothing at the zenith.
    case Term::TF:
      return QStringLiteral(
          "TF – ugięcie tubusu: tubus ugina się pod własnym ciężarem ku horyzontowi, tym bardziej, "
          "im dalej od zenitu (TF · sin z).");
    // With cos h the effect is largest on the meridian and zero six hours away from it.
    case Term::FO:
      return QStringLiteral(
          "FO – ugięcie widłowe: ramiona widłowego montażu uginają się, błąd deklinacji zmienia się "
          "z kątem godzinnym (FO · cos h).");
    case Term::IA:
      return QStringLiteral(
          "IA – błąd indeksu azymutu: zero osi azymutu jest przesunięte o stały kąt (montaż "
          "obrócony względem północy).");
    case Term::IE:
      return QStringLiteral("IE – błąd indeksu wysokości: zero osi wysokości jest przesunięte o stały kąt.");
    case Term::CA:
      return QStringLiteral(
          "CA – kolimacja: oś optyczna tubusu nie jest prostopadła do osi wysokości; błąd azymutu "
          "rośnie ku zenitowi (sec E).");
    case Term::NPAE:
      return QStringLiteral(
          "NPAE – nieprostopadłość osi: oś wysokości nie jest prostopadła do osi azymutu; błąd "
          "azymutu rośnie ku zenitowi (tg E).");
    case Term::AN:
      return QStringLiteral(
          "AN – pochylenie osi azymutu ku północy (AN > 0) lub ku południu: montaż nie stoi "
          "poziomo w kierunku północ–południe.");
    case Term::AW:
      return QStringLiteral(
          "AW – pochylenie osi azymutu ku zachodowi (AW > 0) lub ku wschodowi: montaż nie stoi "
          "poziomo w kierunku wschód–zachód.");
  }
  return QString();
}

// Builds the widgets first, then connects them, then sets the hook and fills everything once.
// refresh() writes to nearly all of the widgets, so it must not run before they exist. The
// controller is kept by reference and is used again in the destructor, so it has to outlive the
// dialog.
AlignmentDialog::AlignmentDialog(Controller& controller, QWidget* parent) : QDialog(parent), controller_(controller) {
  setObjectName(QStringLiteral("alignmentDialog"));
  setWindowTitle(QStringLiteral("Wyrównanie"));
  auto* layout = new QVBoxLayout(this);

  auto* help =
      new QLabel(QStringLiteral("Wyśrodkuj gwiazdę przy włączonym napędzie i dodaj ją. Jedna gwiazda: synchronizacja; "
                                "trzy: biegun i kolimacja; sześć i więcej: pełny model."),
                 this);
  help->setWordWrap(true);
  layout->addWidget(help);

  auto* buttons = new QHBoxLayout;
  add_ = new QPushButton(QStringLiteral("Dodaj gwiazdę"), this);
  add_->setObjectName(QStringLiteral("alignmentAdd"));
  add_->setToolTip(QStringLiteral("Gwiazda z pola obiektu, z osiami tam, gdzie montaż stoi teraz"));
  delete_ = new QPushButton(QStringLiteral("Usuń punkt"), this);
  delete_->setObjectName(QStringLiteral("alignmentDelete"));
  clear_ = new QPushButton(QStringLiteral("Usuń wszystkie"), this);
  clear_->setObjectName(QStringLiteral("alignmentClear"));
  buttons->addWidget(add_);
  buttons->addWidget(delete_);
  buttons->addWidget(clear_);
  buttons->addStretch();
  layout->addLayout(buttons);

  // The order of these headers is the order of the cells that refresh() passes to SetRow; the
  // tooltips below follow it too.
  points_ = Table({QStringLiteral("Gwiazda"), QStringLiteral("RA"), QStringLiteral("Dec"), QStringLiteral("Reszta [″]"),
                   QStringLiteral("Strona")},
                  QStringLiteral("alignmentPoints"), this);
  SetHeaderToolTips(points_,
                    {QStringLiteral("Nazwa gwiazdy z pola obiektu"), QStringLiteral("Rektascensja gwiazdy"),
                     QStringLiteral("Deklinacja gwiazdy"),
                     QStringLiteral("Kąt między gwiazdą a miejscem, które daje jej model, w sekundach łuku; „–”, "
                                    "dopóki punktów jest za mało, by go ocenić"),
                     QStringLiteral("Strona słupa, po której stał tubus")});
  // The star's name takes the width the other columns leave, so the side
  // stays in view in a narrow dialog.
  points_->horizontalHeader()->setStretchLastSection(false);
  // Has to come after Table(), which sets one resize mode for all columns and would undo this.
  points_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  layout->addWidget(points_, 1);

  auto* model = new QGroupBox(QStringLiteral("Model"), this);
  auto* modelLayout = new QVBoxLayout(model);
  // Three columns, matched by the three cells per term in refresh().
  terms_ = Table({QStringLiteral("Człon"), QStringLiteral("Wartość [″]"), QStringLiteral("± [″]")},
                 QStringLiteral("alignmentTerms"), model);
  SetHeaderToolTips(terms_, {QStringLiteral("Człon modelu montażu; jego znaczenie w podpowiedzi wiersza"),
                             QStringLiteral("Wartość członu w sekundach łuku"),
                             QStringLiteral("Niepewność wartości (odchylenie standardowe) w sekundach łuku")});
  modelLayout->addWidget(terms_);
  rms_ = new QLabel(model);
  rms_->setObjectName(QStringLiteral("alignmentRms"));
  dropped_ = new QLabel(model);
  dropped_->setObjectName(QStringLiteral("alignmentDropped"));
  dropped_->setWordWrap(true);
  refused_ = new QLabel(model);
  refused_->setObjectName(QStringLiteral("alignmentRefused"));
  refused_->setWordWrap(true);
  refused_->setAccessibleName(QStringLiteral("Model odrzucony"));
  modelLayout->addWidget(rms_);
  modelLayout->addWidget(refused_);
  modelLayout->addWidget(dropped_);
  layout->addWidget(model, 1);

  auto* air = new QGroupBox(QStringLiteral("Atmosfera"), this);
  auto* airLayout = new QFormLayout(air);
  refraction_ = new QCheckBox(QStringLiteral("Refrakcja"), air);
  refraction_->setObjectName(QStringLiteral("alignmentRefraction"));
  refraction_->setToolTip(QStringLiteral("Cel podniesiony o refrakcję atmosferyczną (ERFA)"));
  pressure_ = new QSpinBox(air);
  pressure_->setObjectName(QStringLiteral("alignmentPressure"));
  pressure_->setAccessibleName(QStringLiteral("Ciśnienie"));
  // The range must be set before refresh() sets a value. A spin box starts with 0 to 99 and clamps
  // to it, so a pressure of 1013 would turn into 99.
  pressure_->setRange(storage::kPressureHpa.minimum, storage::kPressureHpa.maximum);
  pressure_->setSuffix(QStringLiteral(" hPa"));
  temperature_ = new QSpinBox(air);
  temperature_->setObjectName(QStringLiteral("alignmentTemperature"));
  temperature_->setAccessibleName(QStringLiteral("Temperatura"));
  // Needed for frost as well: with the default range a negative temperature would be shown as 0.
  temperature_->setRange(storage::kTemperatureC.minimum, storage::kTemperatureC.maximum);
  temperature_->setSuffix(QStringLiteral(" °C"));
  airLayout->addRow(refraction_);
  airLayout->addRow(QStringLiteral("Ciśnienie"), pressure_);
  airLayout->addRow(QStringLiteral("Temperatura"), temperature_);
  layout->addWidget(air);

  message_ = new QLabel(this);
  message_->setObjectName(QStringLiteral("alignmentMessage"));
  message_->setWordWrap(true);
  // Works on a copy of the label's palette, so only the text colour changes and the rest stays as
  // inherited.
  QPalette palette = message_->palette();
  palette.setColor(QPalette::WindowText, ToQColor(kDarkRed));
  message_->setPalette(palette);
  layout->addWidget(message_);

  auto* close = new QDialogButtonBox(this);
  // The reject role makes a click emit rejected(), which is connected to reject() below, so the
  // button closes the dialog as Escape does.
  QPushButton* closeButton = close->addButton(QStringLiteral("Zamknij"), QDialogButtonBox::RejectRole);
  closeButton->setObjectName(QStringLiteral("alignmentClose"));
  layout->addWidget(close);

  connect(add_, &QPushButton::clicked, this, [this] { addStar(); });
  connect(delete_, &QPushButton::clicked, this, [this] { deleteSelected(); });
  connect(clear_, &QPushButton::clicked, this, [this] { clearAll(); });
  // Follows the operator's selection between refreshes; refresh() sets the same state again after
  // it has changed the rows.
  connect(points_, &QTableWidget::itemSelectionChanged, this,
          [this] { delete_->setEnabled(!points_->selectedItems().isEmpty()); });
  connect(refraction_, &QCheckBox::toggled, this, [this](bool on) { controller_.alignment().SetRefraction(on); });
  // Fires for each valid value while the operator types or holds an arrow, not just for the last
  // one.
  connect(pressure_, &QSpinBox::valueChanged, this, [this](int v) { controller_.alignment().SetPressureHpa(v); });
  connect(temperature_, &QSpinBox::valueChanged, this, [this](int v) { controller_.alignment().SetTemperatureC(v); });
  connect(close, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The lambda holds a bare pointer to this dialog, which is why the destructor has to take the
  // hook away. The direct call after it shows the present state without waiting for the hook.
  controller_.alignment().SetHook([this] { refresh(); });
  refresh();
  // Comes after the first refresh(), since the minimum size depends on the texts and on which
  // labels are visible.
  resize(sizeHint());
}

// Takes the larger value in each direction: if the contents need at least 450 by 600, the result
// is 450 by 720.
QSize AlignmentDialog::sizeHint() const { return QSize(kWidthPx, kHeightPx).expandedTo(minimumSizeHint()); }

// An empty function replaces the lambda, so a later call from the controller cannot reach a
// destroyed dialog.
AlignmentDialog::~AlignmentDialog() { controller_.alignment().SetHook({}); }

// The star's name is read from the controller's control at the moment of the click, as the dialog
// has no field for it.
void AlignmentDialog::addStar() { controller_.AddAlignmentPoint(controller_.controls().Combo1.text()); }

// Returns before the question is answered. The action runs later from the finished signal, so it
// must own what it uses: callers capture values such as the row, not references to locals.
void AlignmentDialog::confirm(const QString& question, std::function<void()> action) {
  auto* box = new QMessageBox(QMessageBox::Question, QStringLiteral("Wyrównanie"), question,
                              QMessageBox::Yes | QMessageBox::No, this);
  box->setObjectName(QStringLiteral("alignmentConfirm"));
  box->button(QMessageBox::Yes)->setText(QStringLiteral("Usuń"));
  box->button(QMessageBox::No)->setText(QStringLiteral("Anuluj"));
  // Enter on a freshly opened question cancels, so a deletion takes a deliberate choice.
  box->setDefaultButton(QMessageBox::No);
  // A new box is made for each question; without this they would pile up as children until the
  // dialog itself is destroyed.
  box->setAttribute(Qt::WA_DeleteOnClose);
  connect(box, &QMessageBox::finished, this, [action = std::move(action)](int result) {
    // Any other result, including a box that is simply closed, leaves the points as they are.
    if (result == QMessageBox::Yes) action();
  });
  box->open();
}

// The table is not sorted and refresh() fills it in the order of Points(), so the row number
// serves as the point's index in the controller. Sorting the table would break this. With nothing
// selected the call does nothing.
void AlignmentDialog::deleteSelected() {
  const QList<QTableWidgetItem*> selected = points_->selectedItems();
  if (selected.isEmpty()) return;
  const int row = selected.first()->row();
  // A cell may have no item; the question then shows an empty name.
  const QString name = points_->item(row, 0) != nullptr ? points_->item(row, 0)->text() : QString();
  confirm(QStringLiteral("Usunąć punkt wyrównania „%1”?").arg(name),
          [this, row] { controller_.DeleteAlignmentPoint(row); });
}

void AlignmentDialog::clearAll() {
  confirm(QStringLiteral("Usunąć wszystkie punkty wyrównania (%1)?").arg(PointsText(points_->rowCount())),
          [this] { controller_.ClearAlignmentPoints(); });
}

// Rewrites the dialog from the controller and sends nothing back. It can be called at any time
// after construction, and repeated calls with the same data give the same picture.
void AlignmentDialog::refresh() {
  const std::vector<Alignment::PointView> points = controller_.alignment().Points();
  // Set before the rows are filled: it creates the missing rows and drops those past the end,
  // while the others are overwritten in place.
  points_->setRowCount(static_cast<int>(points.size()));
  const char separator = controller_.decimalSeparator();
  for (int row = 0; row < static_cast<int>(points.size()); ++row) {
    const Alignment::PointView& p = points[static_cast<std::size_t>(row)];
    // A residual that has no value yet is shown as a dash rather than as 0, which would read as a
    // perfect fit.
    SetRow(points_, row,
           {p.name, HoursText(p.rightAscensionSeconds), DegreesText(p.declinationRad),
            p.residualArcsec ? Tenths(*p.residualArcsec, separator) : QStringLiteral("–"),
            p.westOfPier ? QStringLiteral("zachód") : QStringLiteral("wschód")});
  }
  // A removed row can take the selection with it, so the button is set again here.
  delete_->setEnabled(!points_->selectedItems().isEmpty());
  clear_->setEnabled(!points.empty());

  const align::PointingFit& fit = controller_.alignment().fit();
  terms_->setRowCount(static_cast<int>(fit.fitted.size()));
  for (int row = 0; row < static_cast<int>(fit.fitted.size()); ++row) {
    const align::FittedTerm& t = fit.fitted[static_cast<std::size_t>(row)];
    // The uncertainty is optional like the residual, and a dash stands for one that is not known.
    // All cells of the row share the term's meaning as their tooltip.
    SetRow(terms_, row,
           {QString::fromLatin1(align::TermName(t.term)), Arcsec(t.valueRad, separator),
            t.sigmaRad ? Arcsec(*t.sigmaRad, separator) : QStringLiteral("–")},
           TermMeaning(t.term));
  }
  // Three cases, in this order: no points at all, a fit with an RMS, and points that are too few
  // to give one. Only the middle one may read the optional value.
  if (points.empty()) {
    rms_->setText(QStringLiteral("Brak punktów: montaż idealny, bez modelu"));
  } else if (fit.rmsArcsec) {
    rms_->setText(QStringLiteral("RMS modelu: %1″ (%2)")
                      .arg(Tenths(*fit.rmsArcsec, separator), PointsText(static_cast<long long>(points.size()))));
  } else {
    rms_->setText(QStringLiteral("RMS modelu: – (za mało punktów, by je ocenić)"));
  }
  // A refused fit: the model shown is the one kept, and why.
  refused_->setText(QString::fromStdString(fit.refusal));
  refused_->setVisible(!fit.refusal.empty());
  QStringList dropped;
  QStringList droppedMeanings;
  for (const align::DroppedTerm& d : fit.dropped) {
    dropped << QStringLiteral("%1: %2").arg(QString::fromLatin1(align::TermName(d.term)),
                                            QString::fromStdString(d.why));
    droppedMeanings << TermMeaning(d.term);
  }
  // Set before the note on convergence joins the list, because that note is not a term and has no
  // meaning to show. With one term left out and no convergence, the label has two entries and the
  // tooltip one line.
  dropped_->setToolTip(droppedMeanings.join(QLatin1Char('\n')));
  if (!fit.converged) dropped << QStringLiteral("dopasowanie nie zbiegło się");
  dropped_->setText(dropped.isEmpty() ? QString() : QStringLiteral("Pominięte: ") + dropped.join(QStringLiteral("; ")));
  dropped_->setVisible(!dropped.isEmpty());

  {
    // Without the blockers each set value would emit its signal, and the slots from the
    // constructor would send it back to the controller as if the operator had changed it. The
    // inner braces end the blocking as soon as the three values are set.
    const QSignalBlocker a(refraction_), b(pressure_), c(temperature_);
    refraction_->setChecked(controller_.alignment().refractionOn());
    pressure_->setValue(controller_.alignment().pressureHpa());
    temperature_->setValue(controller_.alignment().temperatureC());
  }
  // Pressure and temperature only serve the refraction, so they are locked while it is off but
  // still show their values.
  pressure_->setEnabled(controller_.alignment().refractionOn());
  temperature_->setEnabled(controller_.alignment().refractionOn());
  message_->setText(controller_.status().Text(app::Cause::Align));
  // An empty message is hidden, so it takes no space in the layout.
  message_->setVisible(!controller_.status().Text(app::Cause::Align).isEmpty());
}

}  // namespace app
