// The alignment dialog as the operator meets it: where it opens on a small
// screen, what its terms mean, and its counts and numbers in Polish.

#include "drive_fixture.h"

#include "align/mount_terms.h"
#include "app/window/alignment_dialog.h"
#include "app/window/dialog_place.h"
#include "app/window/main_window.h"
#include "drive/step_generator.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <set>

namespace {

// Runs the alignment dialog on the simulated drive and checks where it opens beside or over the
// main window, the Polish explanations of the model's terms, and its counts and numbers in Polish
// form. Placement is tried on real windows and then, through a table of rectangles, on the placing
// function alone. Two later tests add stars through the controller and read the dialog's tables
// and labels afterwards, so they depend on the dialog following the controller's points. Those
// tests need the drive on, and a pauser that returns at once keeps its pauses from taking real
// time.
struct NoPause final : drive::Pauser {
  void Pause(int64_t) override {}
};

// In global coordinates, since a child's own geometry is relative to its parent while
// frameGeometry() of a top-level window is global.
QRect OnScreen(const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); }

// Positions are read at the call, so the same list stays good after the window moves, provided the
// events of the move have been handled. Rectangles that only touch do not intersect.
void ExpectCoversNone(const QRect& frame, const QVector<QWidget*>& keep, const std::string& where) {
  for (const QWidget* w : keep) {
    EXPECT_FALSE(frame.intersects(OnScreen(w))) << where << ": covers " << w->objectName().toStdString();
  }
}

// --- Where it opens ---------------------------------------------------------

TEST(AlignmentDialogPlace, OnA1024By768ScreenItCoversNoneOfTheNightsControls) {
  DriveFixture f;
  app::MainWindow window(f.controller);
  window.show();
  app::AlignmentDialog* dialog = window.openAlignmentDialog();
  const QVector<QWidget*> keep = window.nightWorkControls();
  // Six object boxes, their six bars, four nudge buttons and the drive switch.
  ASSERT_EQ(keep.size(), 17);
  ASSERT_NE(window.findChild<QCheckBox*>(QStringLiteral("simulatedDriveSwitch")), nullptr);
  const QRect screen(0, 0, 1024, 768);
  // The window where the operator may have left it: at the top left, in the
  // middle, against the right side, lower down.
  const QPoint places[] = {{0, 0}, {218, 100}, {436, 0}, {436, 200}, {100, 40}, {0, 200}};
  for (const QPoint& at : places) {
    window.move(at);
    QApplication::processEvents();
    // Events are handled before this, so the placing sees the window where it was just moved, and
    // after it, so the dialog's frame is read in its final place.
    window.placeAlignmentDialog(screen);
    QApplication::processEvents();
    const QRect frame = dialog->frameGeometry();
    const std::string where = std::to_string(at.x()) + "," + std::to_string(at.y());
    EXPECT_TRUE(screen.contains(frame)) << where;
    ExpectCoversNone(frame, keep, where);
    // Never smaller than its contents need.
    EXPECT_GE(dialog->width(), dialog->minimumSizeHint().width()) << where;
    EXPECT_GE(dialog->height(), dialog->minimumSizeHint().height()) << where;
  }
  // With room beside the window it stands there at its own size, covering
  // nothing of the window.
  window.move(0, 0);
  QApplication::processEvents();
  window.placeAlignmentDialog(screen);
  QApplication::processEvents();
  EXPECT_FALSE(dialog->frameGeometry().intersects(window.frameGeometry()));
  // QRect::right() is the last column inside, left + width - 1: a window 588 wide at x 0 gives
  // 587, so a dialog standing flush begins at 588.
  EXPECT_EQ(dialog->frameGeometry().left(), window.frameGeometry().right() + 1);
  EXPECT_EQ(dialog->size(), dialog->sizeHint());
  EXPECT_LE(dialog->frameGeometry().width(), 1024 - window.frameGeometry().width());
}

TEST(AlignmentDialogPlace, OpensWhereItCoversNoneOfTheNightsControls) {
  DriveFixture f;
  app::MainWindow window(f.controller);
  window.move(0, 0);
  window.show();
  QApplication::processEvents();
  app::AlignmentDialog* dialog = window.openAlignmentDialog();
  QApplication::processEvents();
  ASSERT_TRUE(dialog->isVisible());
  ExpectCoversNone(dialog->frameGeometry(), window.nightWorkControls(), "first opening");
  // Closed, the window moved under where it stood, and opened again: it
  // moves off the controls.
  dialog->close();
  const QRect left = dialog->frameGeometry();
  // Puts the window's left edge 200 pixels left of the dialog's last place, so that the dialog
  // would stand over the window if it came back unmoved.
  window.move(left.left() - 200, 0);
  QApplication::processEvents();
  window.openAlignmentDialog();
  QApplication::processEvents();
  ExpectCoversNone(dialog->frameGeometry(), window.nightWorkControls(), "second opening");
}

struct PlaceCase {
  const char* name;
  QRect main;
  QVector<QRect> keep;
  QRect expected;
};

// A 1024 x 768 screen, a 588 x 568 window, a dialog of 432 x 724 that can
// shrink to 320 x 440.
const PlaceCase kPlaces[] = {
    {"RoomOnTheRight", {0, 0, 588, 568}, {}, {588, 0, 432, 724}},
    {"RoomOnTheLeft", {436, 30, 588, 568}, {}, {4, 30, 432, 724}},
    {"LevelWithTheWindowWhereTheScreenAllows", {0, 100, 588, 568}, {}, {588, 44, 432, 724}},
    // No room beside: against a side of the screen, as tall as clears the
    // rects, the right side first where both clear as tall a frame.
    {"OverTheWindowAtFullHeight", {218, 100, 588, 568}, {{732, 566, 58, 25}}, {0, 0, 432, 724}},
    {"OverTheWindowAboveTheNudgeButtons",
     {218, 100, 588, 568},
     {{428, 566, 60, 25}, {732, 566, 58, 25}},
     {592, 0, 432, 566}},
    {"OverTheWindowBelowTheObjectBoxes",
     {218, 100, 588, 568},
     {{600, 0, 300, 120}, {0, 0, 300, 120}},
     {592, 120, 432, 648}},
    {"NarrowerWhereItsOwnWidthCannotClear",
     {218, 100, 588, 568},
     {{600, 0, 10, 768}, {300, 0, 10, 768}},
     {704, 0, 320, 724}},
    // Nowhere clear: at its smallest in the top right corner.
    {"NowhereClear", {218, 100, 588, 568}, {{0, 0, 1024, 768}}, {704, 0, 320, 440}},
};

class DialogPlaceTest : public ::testing::TestWithParam<PlaceCase> {};

// Numbers behind the table: on the right 588 + 432 = 1020 fits in 1024, on the left 436 - 432 = 4
// is left over. A window at y 100 gets the dialog at 768 - 724 = 44, the lowest top that keeps its
// full height on the screen. Over the window, rects starting at y 566 on both sides cut the height
// to 566, and rects ending at 120 leave 768 - 120 = 648.
TEST_P(DialogPlaceTest, GoesBesideOrWhereItCoversNothing) {
  const PlaceCase& p = GetParam();
  const QRect screen(0, 0, 1024, 768);
  // 432 x 724 is the preferred size, 320 x 440 the smallest. In the narrow case the strips at x
  // 300 and 600 cross a 432 wide frame on either side; at 320 wide the right one begins at 1024 -
  // 320 = 704 and clears both.
  const QRect place = app::DialogPlaceBeside(p.main, QSize(432, 724), QSize(320, 440), screen, p.keep);
  EXPECT_EQ(place, p.expected) << place.x() << "," << place.y() << " " << place.width() << "x" << place.height();
  EXPECT_TRUE(screen.contains(place));
}

INSTANTIATE_TEST_SUITE_P(AlignmentDialogPlace, DialogPlaceTest, ::testing::ValuesIn(kPlaces),
                         [](const auto& info) { return std::string(info.param.name); });

// --- What the terms mean ----------------------------------------------------

bool HasPolishLetters(const QString& text) {
  return std::any_of(text.begin(), text.end(),
                     [](QChar ch) { return QStringLiteral("ąćęłńóśźż").contains(ch.toLower()); });
}

TEST(AlignmentDialogTerms, EveryTermIsExplainedInPolish) {
  std::set<QString> meanings;
  // Counts on the terms being numbered from 0 without gaps, so a term added within that range is
  // checked without a change here.
  for (int i = 0; i < align::kTermCount; ++i) {
    const auto term = static_cast<align::Term>(i);
    const QString meaning = app::TermMeaning(term);
    const QString name = QString::fromLatin1(align::TermName(term));
    EXPECT_TRUE(meaning.startsWith(name + QStringLiteral(" – "))) << meaning.toStdString();
    // For a two-letter name the text must be longer than 42 characters; with "IH – " taking 5, at
    // least 38 are left for the explanation.
    EXPECT_GT(meaning.size(), name.size() + 40) << meaning.toStdString();
    EXPECT_TRUE(HasPolishLetters(meaning)) << meaning.toStdString();
    for (const char* english : {"error", "axis", "the ", "tube", "index"}) {
      EXPECT_FALSE(meaning.contains(QString::fromLatin1(english), Qt::CaseInsensitive)) << meaning.toStdString();
    }
    meanings.insert(meaning);
  }
  EXPECT_EQ(meanings.size(), static_cast<std::size_t>(align::kTermCount));
  // The words an observer looks for.
  EXPECT_TRUE(app::TermMeaning(align::Term::IH).contains(QStringLiteral("indeksu")));
  EXPECT_TRUE(app::TermMeaning(align::Term::CH).contains(QStringLiteral("kolimacja")));
  EXPECT_TRUE(app::TermMeaning(align::Term::NP).contains(QStringLiteral("nieprostopadłość")));
  EXPECT_TRUE(app::TermMeaning(align::Term::MA).contains(QStringLiteral("oś biegunowa")));
  EXPECT_TRUE(app::TermMeaning(align::Term::ME).contains(QStringLiteral("oś biegunowa")));
  EXPECT_TRUE(app::TermMeaning(align::Term::AN).contains(QStringLiteral("pochylenie")));
}

// Six stars of a December evening, centred and added.
struct Star {
  const char* name;
  int h, m, s, d, dm, ds;
};
const Star kStars[] = {{"CAPELLA", 5, 18, 25, 46, 1, 26},    {"DUBHE", 11, 5, 11, 61, 37, 6},
                       {"ALDEBARAN", 4, 37, 18, 16, 33, 41}, {"DENEB", 20, 42, 13, 45, 21, 40},
                       {"BETELGEUSE", 5, 56, 25, 7, 24, 30}, {"POLLUX", 7, 46, 40, 27, 58, 0}};

// Adds the star, the mount a little off it, as a real mount would be.
void AddStar(DriveFixture& f, const Star& star, int k) {
  f.SetObject(star.h, star.m, star.s, star.d, star.dm, star.ds);
  f.c.Combo1.SetText(QString::fromLatin1(star.name));
  // The ticks drive the model onto the new object first; with the drive on, an offset put in
  // before them would be driven out again.
  f.controller.ControlTick();
  f.controller.ControlTick();
  // 206265 arc-seconds make a radian. The sign alternates and the size grows: +20″, -27″, +34″,
  // -41″, +48″, -55″ for k from 0 to 5, so no constant shift in hour angle meets all the stars.
  f.s.model.modelHourAngle += (k % 2 == 0 ? 1 : -1) * (20.0 + 7 * k) / 206265.0;
  // Adding is refused while the drive is off, so callers switch it on first. A failed ASSERT
  // leaves only this function, not the calling test.
  ASSERT_TRUE(f.controller.AddAlignmentPoint(f.c.Combo1.text())) << f.message.toStdString();
}

TEST(AlignmentDialogTerms, EachRowOfTheModelCarriesItsTermsMeaning) {
  // Declared before the fixture, whose drive is given its address, and so destroyed after it.
  NoPause pause;
  DriveFixture f;
  f.controller.drive().SetPauser(&pause);
  f.c.Option2.Click();
  f.Drive(true);
  f.controller.ControlTick();
  app::AlignmentDialog dialog(f.controller);
  for (int k = 0; k < 6; ++k) AddStar(f, kStars[k], k);
  auto* terms = dialog.findChild<QTableWidget*>(QStringLiteral("alignmentTerms"));
  ASSERT_NE(terms, nullptr);
  ASSERT_GE(terms->rowCount(), 4);
  for (int row = 0; row < terms->rowCount(); ++row) {
    const QString name = terms->item(row, 0)->text();
    const std::optional<align::Term> term = align::TermNamed(name.toStdString());
    ASSERT_TRUE(term.has_value()) << name.toStdString();
    for (int column = 0; column < terms->columnCount(); ++column) {
      EXPECT_EQ(terms->item(row, column)->toolTip(), app::TermMeaning(*term)) << name.toStdString();
    }
  }
  for (int column = 0; column < terms->columnCount(); ++column) {
    EXPECT_TRUE(HasPolishLetters(terms->horizontalHeaderItem(column)->toolTip()) ||
                terms->horizontalHeaderItem(column)->toolTip().contains(QStringLiteral("Człon")))
        << column;
  }
  auto* points = dialog.findChild<QTableWidget*>(QStringLiteral("alignmentPoints"));
  ASSERT_NE(points, nullptr);
  // The residual column shows this dash while a residual is unknown, as after a single point, so
  // its heading has to explain it.
  EXPECT_TRUE(points->horizontalHeaderItem(3)->toolTip().contains(QStringLiteral("„–”")));
}

// --- Counts and numbers -----------------------------------------------------

TEST(AlignmentDialogNumbers, CountsInPolishAndNumbersInTheUsersFormat) {
  NoPause pause;
  DriveFixture f(WithConfig{{}, QLocale(QLocale::Polish, QLocale::Poland)}, {2026, 12, 22, 22, 0, 0});
  ASSERT_EQ(f.controller.decimalSeparator(), ',');
  f.controller.drive().SetPauser(&pause);
  f.c.Option2.Click();
  f.Drive(true);
  f.controller.ControlTick();
  app::AlignmentDialog dialog(f.controller);
  dialog.show();
  auto* points = dialog.findChild<QTableWidget*>(QStringLiteral("alignmentPoints"));
  auto* terms = dialog.findChild<QTableWidget*>(QStringLiteral("alignmentTerms"));
  auto* rms = dialog.findChild<QLabel*>(QStringLiteral("alignmentRms"));
  ASSERT_TRUE(points && terms && rms);

  // One point is met exactly: its residual is not known yet.
  AddStar(f, kStars[0], 0);
  EXPECT_EQ(points->item(0, 3)->text(), QStringLiteral("–"));
  EXPECT_EQ(terms->item(0, 2)->text(), QStringLiteral("–"));
  EXPECT_TRUE(rms->text().startsWith(QStringLiteral("RMS modelu: –"))) << rms->text().toStdString();
  // Its term values are numbers with the comma.
  EXPECT_TRUE(terms->item(0, 1)->text().contains(QLatin1Char(','))) << terms->item(0, 1)->text().toStdString();
  EXPECT_FALSE(terms->item(0, 1)->text().contains(QLatin1Char('.')));

  const struct {
    int points;
    const char* count;
  } counts[] = {{3, "(3 punkty)"}, {4, "(4 punkty)"}, {5, "(5 punktów)"}, {6, "(6 punktów)"}};
  // CAPELLA is in already. The loop adds stars 1 and 2 for the first row, then one star for each
  // later row, ending with all six.
  int added = 1;
  for (const auto& expected : counts) {
    while (added < expected.points) {
      AddStar(f, kStars[added], added);
      ++added;
    }
    ASSERT_TRUE(f.controller.alignment().fit().rmsArcsec.has_value()) << expected.points;
    const QString text = rms->text();
    EXPECT_TRUE(text.endsWith(QString::fromUtf8(expected.count))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1Char(','))) << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1Char('.'))) << text.toStdString();
    for (int row = 0; row < points->rowCount(); ++row) {
      const QString residual = points->item(row, 3)->text();
      EXPECT_TRUE(residual.contains(QLatin1Char(',')) && !residual.contains(QLatin1Char('.')))
          << residual.toStdString();
    }
    for (int row = 0; row < terms->rowCount(); ++row) {
      for (int column = 1; column < 3; ++column) {
        const QString value = terms->item(row, column)->text();
        // Only the point is ruled out here: a cell may hold a dash, as column 2 did after one
        // star, so a comma cannot be demanded.
        EXPECT_FALSE(value.contains(QLatin1Char('.'))) << value.toStdString();
      }
    }
  }
  // The question before clearing counts them too.
  dialog.findChild<QPushButton*>(QStringLiteral("alignmentClear"))->click();
  auto* question = dialog.findChild<QMessageBox*>(QStringLiteral("alignmentConfirm"));
  ASSERT_NE(question, nullptr);
  EXPECT_TRUE(question->text().contains(QStringLiteral("(6 punktów)"))) << question->text().toStdString();
  question->reject();
}

}  // namespace
