// "Delta" as the operator sets it: typed into its box as the place boxes
// are, and, with the drive on, a change of more than half its value at once
// asked about first; without the word the value in force stays.

#include "app/window/main_window.h"
#include "drive_fixture.h"

#include <QDir>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

namespace {

// The drive switch as the tick reads it.
void Switch(DriveFixture& f, bool on) {
  f.Drive(on);
  f.controller.ControlTick();
}

void Type(DriveFixture& f, const char* text) {
  f.c.Text19.TypeText(QString::fromUtf8(text));
  f.c.Text19.BeginEditing();
  f.c.Text19.PressEnter();
  f.c.Text19.FinishEditing();
}

struct TypedCase {
  const char* name;
  const char* typed;
  int value;          // "Delta" afterwards
  const char* shown;  // the box afterwards
  const char* says;   // in the status message; empty: nothing
};

void PrintTo(const TypedCase& c, std::ostream* os) { *os << c.name; }

class TypedDelta : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedDelta, AWholeNumberInRangeIsTakenAnythingElseIsMarkedAndNamed) {
  const TypedCase& c = GetParam();
  DriveFixture f;
  Switch(f, false);
  f.c.VScroll18.SetValue(1200);
  Type(f, c.typed);
  EXPECT_EQ(f.s.steps.stepDelay, c.value);
  EXPECT_EQ(f.c.VScroll18.value(), c.value);
  EXPECT_EQ(f.c.Text19.text().toStdString(), c.shown);
  const bool bad = c.says[0] != '\0';
  EXPECT_EQ(f.c.Text19.marked(), bad);
  if (bad) {
    EXPECT_TRUE(f.message.contains(QString::fromUtf8(c.says))) << f.message.toStdString();
    // The bar moved by hand makes the box good again.
    f.c.VScroll18.ArrowDown();
    EXPECT_FALSE(f.c.Text19.marked());
    EXPECT_FALSE(f.message.contains(QStringLiteral("„Delta”"))) << f.message.toStdString();
  } else {
    EXPECT_FALSE(f.message.contains(QStringLiteral("„Delta”"))) << f.message.toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(
    StepDelay, TypedDelta,
    testing::Values(TypedCase{"Whole", "250", 250, "250", ""}, TypedCase{"LeadingZeros", "0250", 250, "250", ""},
                    TypedCase{"Blanks", " 4000 ", 4000, "4000", ""}, TypedCase{"Lowest", "1", 1, "1", ""},
                    TypedCase{"Highest", "5000", 5000, "5000", ""}, TypedCase{"TheSameValue", "1200", 1200, "1200", ""},
                    TypedCase{"Zero", "0", 1200, "0", "„Delta”: 0 poza zakresem, dozwolone 1..5000; obowiązuje 1200"},
                    TypedCase{"AboveTheTop", "5001", 1200, "5001", "„Delta”: 5001 poza zakresem, dozwolone 1..5000"},
                    TypedCase{"Negative", "-5", 1200, "-5", "„Delta”: -5 poza zakresem"},
                    TypedCase{"Huge", "99999999999", 1200, "99999999999", "poza zakresem"},
                    TypedCase{"Fraction", "12.5", 1200, "12.5", "„Delta”: „12.5” nie jest liczbą całkowitą"},
                    TypedCase{"Letters", "abc", 1200, "abc",
                              "„Delta”: „abc” nie jest liczbą całkowitą, dozwolone 1..5000"},
                    TypedCase{"Empty", "", 1200, "", "„Delta”: „” nie jest liczbą całkowitą"}),
    [](const testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

enum class By { Typed, Bar, ArrowUp, TroughBelow };

struct ChangeCase {
  const char* name;
  int from;
  By by;
  int to;  // typed, or the bar's value (arrows and trough: what they reach)
  bool asks;
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.name; }

class DeltaWithTheDriveOn : public testing::TestWithParam<ChangeCase> {};

void Change(DriveFixture& f, const ChangeCase& c) {
  switch (c.by) {
    case By::Typed:
      Type(f, std::to_string(c.to).c_str());
      break;
    case By::Bar:
      f.c.VScroll18.OperatorSetValue(c.to);
      break;
    case By::ArrowUp:
      f.c.VScroll18.ArrowUp();
      break;
    case By::TroughBelow:
      f.c.VScroll18.TroughBelow();
      break;
  }
}

TEST_P(DeltaWithTheDriveOn, MoreThanHalfTheValueAtOnceWaitsForTheWord) {
  const ChangeCase& c = GetParam();
  DriveFixture f;
  f.c.VScroll18.SetValue(c.from);
  f.SetVega();
  f.controller.ControlTick();
  Switch(f, true);
  std::optional<std::pair<int, int>> asked;
  f.controller.stepDelayInput().SetQuestionHook([&](int from, int to) { asked = {from, to}; });
  const int64_t writes = f.sim->WriteCount();

  Change(f, c);
  if (!c.asks) {
    EXPECT_FALSE(asked.has_value());
    EXPECT_EQ(f.s.steps.stepDelay, c.to);
    EXPECT_EQ(f.c.Text19.text(), QString::number(c.to));
    return;
  }
  ASSERT_TRUE(asked.has_value());
  EXPECT_EQ(*asked, std::make_pair(c.from, c.to));
  // Until the word the value in force stays, and nothing moves.
  EXPECT_EQ(f.s.steps.stepDelay, c.from);
  EXPECT_EQ(f.c.VScroll18.value(), c.from);
  for (int k = 0; k < 3; ++k) f.controller.ControlTick();
  EXPECT_EQ(f.sim->WriteCount(), writes);
  EXPECT_EQ(f.s.steps.stepDelay, c.from);
  // A second change meanwhile waits too: one question at a time.
  f.c.VScroll18.OperatorSetValue(c.from == 2500 ? 5000 : 2500);
  EXPECT_EQ(f.s.steps.stepDelay, c.from);

  // No: the old value stays, in the bar and in the box.
  f.controller.stepDelayInput().Answer(false);
  EXPECT_EQ(f.s.steps.stepDelay, c.from);
  EXPECT_EQ(f.c.VScroll18.value(), c.from);
  EXPECT_EQ(f.c.Text19.text(), QString::number(c.from));
  EXPECT_FALSE(f.controller.stepDelayInput().asked().has_value());
  EXPECT_EQ(f.sim->WriteCount(), writes);

  // Asked again and confirmed: the change is made.
  asked.reset();
  Change(f, c);
  ASSERT_TRUE(asked.has_value());
  f.controller.stepDelayInput().Answer(true);
  EXPECT_EQ(f.s.steps.stepDelay, c.to);
  EXPECT_EQ(f.c.VScroll18.value(), c.to);
  EXPECT_EQ(f.c.Text19.text(), QString::number(c.to));
}

INSTANTIATE_TEST_SUITE_P(StepDelay, DeltaWithTheDriveOn,
                         testing::Values(ChangeCase{"EndKeyToTheBottom", 5000, By::Bar, 1, true},
                                         ChangeCase{"TroughStep", 5000, By::TroughBelow, 4995, false},
                                         ChangeCase{"TypedHalfUp", 100, By::Typed, 150, false},
                                         ChangeCase{"TypedMoreThanHalfUp", 100, By::Typed, 151, true},
                                         ChangeCase{"TypedHalfDown", 100, By::Typed, 50, false},
                                         ChangeCase{"TypedMoreThanHalfDown", 100, By::Typed, 49, true},
                                         ChangeCase{"HomeKeyToTheTop", 10, By::Bar, 5000, true},
                                         ChangeCase{"ArrowFromTheFastest", 1, By::ArrowUp, 2, true},
                                         ChangeCase{"TroughNearTheBottom", 8, By::TroughBelow, 3, true}),
                         [](const testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

TEST(StepDelay, WithTheDriveOffEveryChangeIsMadeAtOnce) {
  DriveFixture f;
  Switch(f, false);
  f.c.VScroll18.SetValue(5000);
  bool asked = false;
  f.controller.stepDelayInput().SetQuestionHook([&](int, int) { asked = true; });
  f.c.VScroll18.OperatorSetValue(1);
  EXPECT_EQ(f.s.steps.stepDelay, 1);
  Type(f, "4000");
  EXPECT_EQ(f.s.steps.stepDelay, 4000);
  EXPECT_FALSE(asked);
}

// The window as the operator uses it: the End key on the bar and typing in
// the box ask in a Polish question; "Anuluj" keeps the value, "Zmień" makes
// the change.
TEST(StepDelay, TheWindowAsksInPolishAndCancelKeepsTheValue) {
  DriveFixture f;
  f.c.VScroll18.SetValue(5000);
  f.SetVega();
  f.controller.ControlTick();
  Switch(f, true);
  app::MainWindow window(f.controller);
  window.show();
  f.c.Timer1.SetTimerEnabled(false);
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  auto* bar = qobject_cast<QScrollBar*>(window.widgetFor(QStringLiteral("VScroll18")));
  auto* box = qobject_cast<QLineEdit*>(window.widgetFor(QStringLiteral("Text19")));
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->isReadOnly());
  EXPECT_EQ(box->focusPolicy(), Qt::StrongFocus);

  auto answer = [&](const QString& button) {
    QMessageBox* question = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          question = window.findChild<QMessageBox*>(QStringLiteral("stepDelayQuestion"));
          return question != nullptr && question->isVisible();
        },
        5000));
    if (question == nullptr) return QString();
    const QString text = question->text() + QLatin1Char(' ') + question->informativeText();
    // With ORBITRAK_GRAB_DIR set, the question as the operator sees it.
    if (const QByteArray folder = qgetenv("ORBITRAK_GRAB_DIR"); !folder.isEmpty()) {
      question->grab().save(QDir(QString::fromLocal8Bit(folder)).filePath(QStringLiteral("delta-question.png")));
    }
    for (QAbstractButton* b : question->buttons()) {
      if (b->text() == button) b->click();
    }
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return window.findChild<QMessageBox*>(QStringLiteral("stepDelayQuestion")) == nullptr; }, 5000));
    return text;
  };

  bar->setFocus();
  QTest::keyClick(bar, Qt::Key_End);
  const QString asked = answer(QStringLiteral("Anuluj"));
  EXPECT_TRUE(asked.startsWith(QStringLiteral("Zmienić „Delta” z 5000 na 1?"))) << asked.toStdString();
  EXPECT_TRUE(asked.contains(QStringLiteral("5000 razy szybciej"))) << asked.toStdString();
  EXPECT_EQ(f.s.steps.stepDelay, 5000);
  EXPECT_EQ(bar->value(), 5000);
  EXPECT_EQ(box->text(), "5000");

  QTest::keyClick(bar, Qt::Key_End);
  answer(QStringLiteral("Zmień"));
  EXPECT_EQ(f.s.steps.stepDelay, 1);
  EXPECT_EQ(bar->value(), 1);
  EXPECT_EQ(box->text(), "1");

  // Typed, as into a place box: the question again, here confirmed.
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, "40");
  EXPECT_EQ(f.s.steps.stepDelay, 1);  // nothing until the edit is finished
  QTest::keyClick(box, Qt::Key_Return);
  answer(QStringLiteral("Zmień"));
  EXPECT_EQ(f.s.steps.stepDelay, 40);
  EXPECT_EQ(bar->value(), 40);
  // Slower by a fraction: told in the user's numbers.
  QTest::keyClick(bar, Qt::Key_Up);  // 41: no question
  EXPECT_EQ(f.s.steps.stepDelay, 41);
  box->setFocus();
  box->selectAll();
  QTest::keyClicks(box, "66");
  QTest::keyClick(box, Qt::Key_Return);
  const QString slower = answer(QStringLiteral("Anuluj"));
  EXPECT_TRUE(slower.contains(QStringLiteral("1.6 razy wolniej"))) << slower.toStdString();
  EXPECT_EQ(f.s.steps.stepDelay, 41);
  EXPECT_EQ(box->text(), "41");
}

}  // namespace
