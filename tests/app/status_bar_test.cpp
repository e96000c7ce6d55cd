// The window's status bar as an observer reads it: entries that are never
// cut, what does not fit behind the extension button whole, the messages in
// order with the whole list in the tooltip, and the design's colours.

#include "app/servers/remote_servers.h"
#include "app/window/main_window.h"
#include "drive_fixture.h"

#include <QLabel>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Pulses on one axis of the simulated mount through the data register:
// the step line low, then high again, with the direction bit as asked.
void Steps(drive::PortLibrary& port, bool raAz, int64_t count) {
  const uint8_t step = raAz ? drive::kStepRaAzBit : drive::kStepDecAltBit;
  const uint8_t direction = count > 0 ? (raAz ? drive::kDirRaAzBit : drive::kDirDecAltBit) : 0;
  for (int64_t k = 0; k < std::llabs(count); ++k) {
    port.Write(888, static_cast<uint8_t>((drive::kIdleDataByte & ~step) | direction));
    port.Write(888, static_cast<uint8_t>(drive::kIdleDataByte | direction));
  }
}

// Every entry the row shows is whole: as wide as its text needs, and inside
// the row; an entry that is not shown is behind the extension button.
void ExpectEveryEntryWholeOrHidden(QToolBar* row, int* shown) {
  *shown = 0;
  const QRect inside = row->contentsRect();
  for (QAction* action : row->actions()) {
    QWidget* entry = row->widgetForAction(action);
    if (entry == nullptr || !action->isVisible() || !entry->isVisible()) continue;
    ++*shown;
    const QRect place(entry->mapTo(row, QPoint(0, 0)), entry->size());
    EXPECT_TRUE(inside.contains(place)) << entry->objectName().toStdString();
    if (auto* label = qobject_cast<QLabel*>(entry)) {
      const int needed = label->fontMetrics().horizontalAdvance(label->text());
      EXPECT_LE(needed, label->contentsRect().width())
          << entry->objectName().toStdString() << ": \"" << label->text().toStdString() << "\" is cut";
    } else {
      EXPECT_GE(entry->width(), entry->sizeHint().width()) << entry->objectName().toStdString();
    }
  }
}

class StatusCounts : public ::testing::TestWithParam<std::pair<int64_t, int64_t>> {};

TEST_P(StatusCounts, AreNeverCutAndWhatDoesNotFitGoesBehindTheExtensionButtonWhole) {
  const auto [raAz, decAlt] = GetParam();
  DriveFixture f;
  app::MainWindow window(f.controller);
  app::RemoteServers servers(f.controller, app::RemoteOptions{QHostAddress::LocalHost, 0, 0});
  servers.ShowIn([&window](QWidget* entry) { window.addStatusEntry(entry); });
  window.show();
  f.c.Timer1.SetTimerEnabled(false);
  QApplication::processEvents();
  const QSize size = window.size();
  auto* row = window.findChild<QToolBar*>(QStringLiteral("statusEntries"));
  auto* steps = window.findChild<QLabel*>(QStringLiteral("simulatedSteps"));
  ASSERT_NE(row, nullptr);
  ASSERT_NE(steps, nullptr);
  const int widthAtStart = steps->width();

  Steps(f.port, true, raAz);
  Steps(f.port, false, decAlt);
  // As a long pass leaves it, before the event loop has run again.
  EXPECT_LE(steps->fontMetrics().horizontalAdvance(steps->text()), steps->contentsRect().width())
      << "during a pass: \"" << steps->text().toStdString() << "\" is cut";
  // The counts are shown from the window's thread, at most every 30 ms.
  (void)QTest::qWaitFor([&] { return steps->text().contains(QString::number(decAlt)); }, 1000);
  QApplication::processEvents();
  EXPECT_EQ(window.size(), size) << "the row never widens the window";
  EXPECT_TRUE(steps->text().contains(QString::number(raAz))) << steps->text().toStdString();
  EXPECT_TRUE(steps->text().contains(QString::number(decAlt))) << steps->text().toStdString();
  int shown = 0;
  ExpectEveryEntryWholeOrHidden(row, &shown);
  EXPECT_GE(shown, 1);
  EXPECT_EQ(steps->width(), widthAtStart) << "the counts keep one width, so the row does not jump";
  if (!steps->isVisible()) {
    // Behind the extension button: shown whole when the operator opens it.
    auto* extension = row->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
    ASSERT_NE(extension, nullptr);
    EXPECT_TRUE(extension->isVisible());
  }
}

INSTANTIATE_TEST_SUITE_P(Million, StatusCounts,
                         ::testing::Values(std::pair<int64_t, int64_t>{1000000, -1000000},
                                           std::pair<int64_t, int64_t>{-1000000, 1000000},
                                           std::pair<int64_t, int64_t>{-1000000, -1000000},
                                           std::pair<int64_t, int64_t>{25087, -59000}));

TEST(StatusRow, AnEntryThatDoesNotFitGoesBehindTheExtensionButtonWhole) {
  DriveFixture f;
  app::MainWindow window(f.controller);
  app::RemoteServers servers(f.controller, app::RemoteOptions{QHostAddress::LocalHost, 0, 0});
  servers.ShowIn([&window](QWidget* entry) { window.addStatusEntry(entry); });
  auto* wide = new QLabel(QStringLiteral("Serwer zapasowy: 192.168.100.100 :65535 [8 klientów]"));
  wide->setObjectName(QStringLiteral("wide"));
  window.addStatusEntry(wide);
  window.show();
  f.c.Timer1.SetTimerEnabled(false);
  Steps(f.port, false, -1000000);
  QApplication::processEvents();
  QApplication::processEvents();
  auto* row = window.findChild<QToolBar*>(QStringLiteral("statusEntries"));
  ASSERT_NE(row, nullptr);
  int shown = 0;
  ExpectEveryEntryWholeOrHidden(row, &shown);
  EXPECT_GE(shown, 3);  // the port, the switch and the counts at least
  EXPECT_FALSE(wide->isVisible());
  auto* extension = row->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
  ASSERT_NE(extension, nullptr);
  EXPECT_TRUE(extension->isVisible());
  EXPECT_FALSE(extension->accessibleName().isEmpty());
  // Its chevrons are drawn light, to be seen on the dark red.
  const QImage shot = extension->grab().toImage();
  int light = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) light += QColor(shot.pixel(x, y)).lightness() > 200 ? 1 : 0;
  EXPECT_GE(light, 6);
}

// WCAG's relative luminance of an sRGB colour.
double Luminance(const QColor& c) {
  auto linear = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(StatusRow, IsPaintedInTheDesignsDarkRedWithLightTextThatReadsWell) {
  DriveFixture f;
  app::MainWindow window(f.controller);
  window.show();
  f.c.Timer1.SetTimerEnabled(false);
  f.c.De1.TypeText("x");
  f.controller.ControlTick();
  QApplication::processEvents();
  auto* row = window.findChild<QToolBar*>(QStringLiteral("statusEntries"));
  auto* message = window.findChild<QLabel*>(QStringLiteral("message"));
  ASSERT_NE(row, nullptr);
  ASSERT_NE(message, nullptr);
  const QColor darkRed(192, 0, 0);
  for (QWidget* part : {static_cast<QWidget*>(window.statusBar()), static_cast<QWidget*>(row)}) {
    const QImage shot = part->grab().toImage();
    // The colour most of the strip shows.
    std::map<QRgb, int> counts;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) ++counts[shot.pixel(x, y)];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(QColor(most->first), darkRed) << part->metaObject()->className();
  }
  for (QWidget* text : {static_cast<QWidget*>(message), row->widgetForAction(row->actions().first())}) {
    const QColor fore = text->palette().color(text->foregroundRole());
    const QColor back = text->palette().color(QPalette::Window);
    EXPECT_EQ(back, darkRed) << text->objectName().toStdString();
    EXPECT_GE(Contrast(fore, back), 4.5) << text->objectName().toStdString();
    EXPECT_GT(Luminance(fore), 0.8) << "light text";
  }
  // Still read by assistive tools: the message and each entry keep their names.
  EXPECT_FALSE(message->accessibleName().isEmpty());
}

// The simulated mount's entry: its tooltip in Polish as written, and a name
// that stays what the entry is, with or without the true sky beside the counts.
TEST(SimulatedMountEntry, TooltipReadsAsWrittenAndTheNameStays) {
  for (const bool withErrors : {false, true}) {
    DriveFixture f;
    if (withErrors) f.controller.SetSimulatedMountErrors(align::MountErrors{});
    app::MainWindow window(f.controller);
    auto* steps = window.findChild<QLabel*>(QStringLiteral("simulatedSteps"));
    ASSERT_NE(steps, nullptr);
    const QString tip = QString::fromUtf8("Kroki policzone przez symulowany montaż");
    EXPECT_TRUE(steps->toolTip().startsWith(tip)) << steps->toolTip().toStdString();
    EXPECT_EQ(steps->accessibleName(), QString::fromUtf8("Symulowany montaż")) << withErrors;
    EXPECT_EQ(steps->accessibleDescription().contains(QStringLiteral("niebo: RA")), withErrors)
        << steps->accessibleDescription().toStdString();
  }
}

}  // namespace
