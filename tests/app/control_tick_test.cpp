// The control tick on the simulated port: holding, tracking and refusing,
// the fallback to the last good object, and bad input that moves nothing.

#include "drive_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

bool ModelOnTarget(const DriveFixture& f) {
  const auto& m = f.s.model;
  const auto& p = f.s.sky;
  return m.modelAltitude == p.targetAltitude && m.modelAzimuth == p.targetAzimuth &&
         m.modelDeclination == p.declination && m.modelHourAngle == p.hourAngle.value();
}

const char* const kVega[6] = {"18", "37", "41", "38", "48", "24"};
const char* const kDeneb[6] = {"20", "42", "15", "45", "22", "19"};

TEST(ControlTick, HoldingSyncsTheModelHidesTheNoticeAndSendsNothing) {
  DriveFixture f;
  for (int dec : {40, -80}) {  // above and below the horizon alike
    f.SetObject(5, 35, 17, dec, 0, 0);
    f.c.Text21.SetVisible(true);
    const int64_t writes = f.sim->WriteCount();
    f.controller.ControlTick();
    EXPECT_EQ(f.s.port.driveDisabled, 1);
    EXPECT_FALSE(f.c.Text21.visible());
    EXPECT_TRUE(ModelOnTarget(f));
    EXPECT_EQ(f.sim->WriteCount(), writes);
  }
}

TEST(ControlTick, TrackingSlewsToANewObjectAndRemembersItsEntry) {
  DriveFixture f;
  f.SetVega();
  f.controller.ControlTick();  // holding: the mount stands on Vega
  f.s.selectedBase = 14;
  f.Drive(true);
  f.SetObject(20, 42, 15, 45, 22, 19);  // Deneb: a slew
  f.controller.ControlTick();
  EXPECT_GT(std::stoi(f.c.AZ1.text().toStdString()), 5);
  EXPECT_FALSE(f.c.Text21.visible());
  EXPECT_EQ(f.s.lastGoodBase, 14);
  const auto [decAlt, raAz] = f.OffsetSteps();
  EXPECT_GE(decAlt, 0.0);
  EXPECT_LT(decAlt, 1.0);
  EXPECT_GE(raAz, 0.0);
  EXPECT_LT(raAz, 1.0);
  // Decoded from the bytes alone, the mount went as far as the model says.
  EXPECT_GT(std::abs(f.sim->StepsDecAlt()), 1000);
  EXPECT_EQ(f.sim->StepsDecAlt(), -static_cast<int64_t>(f.s.steps.doneDecAlt.value()));
  EXPECT_EQ(f.sim->StepsRaAz(), -static_cast<int64_t>(f.s.steps.doneRaAz.value()));
}

TEST(ControlTick, SwitchingTheDriveOnEmitsOnlyTheSkysMotion) {
  DriveFixture f;
  f.SetVega();
  for (int i = 0; i < 3; ++i) f.controller.ControlTick();
  f.clock.Advance(1);
  f.Drive(true);
  f.controller.ControlTick();
  // One second of sky is at most 15″; a step is 2.8125″.
  EXPECT_LE(std::abs(f.sim->StepsRaAz()), 6);
  EXPECT_LE(std::abs(f.sim->StepsDecAlt()), 6);
  EXPECT_GT(std::abs(f.sim->StepsRaAz()) + std::abs(f.sim->StepsDecAlt()), 0);
}

TEST(ControlTick, EachTickFollowsTheSwitchItReadsAtItsStart) {
  DriveFixture f;
  f.SetVega();
  const bool inputs[] = {false, true, false, true, true, false};
  for (bool on : inputs) {
    f.Drive(on);
    f.controller.ControlTick();
    EXPECT_EQ(f.s.port.driveDisabled, on ? 0 : 1);
    f.clock.Advance(30);
  }
}

TEST(ControlTick, AltitudeZeroIsTrackedAndJustBelowIsRefused) {
  // On the meridian at 52°14′ N: declination −37°46′ is the horizon.
  DriveFixture f;
  f.Drive(true);
  f.SetObjectOnMeridian(-37, -45, -59);  // one arc-second up
  f.controller.ControlTick();
  EXPECT_EQ(f.c.AZ1.text(), "0");
  EXPECT_FALSE(f.c.Text21.visible());

  f.SetObjectOnMeridian(-37, -46, -1);  // one arc-second down
  const int64_t writes = f.sim->WriteCount();
  f.controller.ControlTick();
  EXPECT_EQ(f.c.AZ1.text(), "-1");
  EXPECT_TRUE(f.c.Text21.visible());
  EXPECT_EQ(f.sim->WriteCount(), writes);
}

TEST(ControlTick, RefusingFallsBackToTheObjectLastTrackedAboveTheHorizon) {
  DriveFixture f;
  f.AddCatalogueObject("DENEB", kDeneb);
  f.AddCatalogueObject("VEGA", kVega);
  f.s.lastGoodBase = 7;  // Vega was tracked last
  f.Drive(true);
  f.SetObject(5, 35, 17, -80, 0, 0);  // never rises here
  const int64_t writes = f.sim->WriteCount();
  f.controller.ControlTick();
  EXPECT_TRUE(f.c.Text21.visible());
  EXPECT_EQ(f.c.Combo1.listIndex(), 1);
  EXPECT_EQ(f.s.selectedBase, 7);
  const app::TextBox* boxes[] = {&f.c.RA1, &f.c.RA2, &f.c.RA3, &f.c.De1, &f.c.De2, &f.c.De3};
  for (int j = 0; j < 6; ++j) EXPECT_EQ(boxes[j]->text(), kVega[j]);
  EXPECT_EQ(f.c.VScroll10.value(), 38);
  EXPECT_EQ(f.sim->WriteCount(), writes);
  EXPECT_TRUE(ModelOnTarget(f));

  // The notice stays while the fallback is tracked; holding hides it.
  f.controller.ControlTick();
  EXPECT_EQ(f.s.lastGoodBase, 7);
  EXPECT_TRUE(f.c.Text21.visible());
  f.Drive(false);
  f.controller.ControlTick();
  EXPECT_FALSE(f.c.Text21.visible());
}

TEST(ControlTick, FirstRefusalAfterStartUpSelectsTheFirstEntry) {
  DriveFixture f;
  f.AddCatalogueObject("DENEB", kDeneb);
  f.AddCatalogueObject("VEGA", kVega);
  f.Drive(true);
  f.SetObject(5, 35, 17, -80, 0, 0);
  f.controller.ControlTick();
  EXPECT_EQ(f.c.Combo1.listIndex(), 0);
  EXPECT_EQ(f.c.RA1.text(), "20");
}

TEST(ControlTick, RefusingWithoutAFallbackLeavesTheBoxesAndSyncsToThem) {
  DriveFixture f;
  f.AddCatalogueObject("VEGA", kVega);
  f.s.lastGoodBase = 21;  // an entry deleted since it was tracked
  f.Drive(true);
  f.SetObject(5, 35, 17, -80, 0, 0);
  const int64_t writes = f.sim->WriteCount();
  f.controller.ControlTick();
  EXPECT_TRUE(f.c.Text21.visible());
  EXPECT_EQ(f.c.Combo1.listIndex(), -1);
  EXPECT_EQ(f.c.De1.text(), "-80");
  EXPECT_TRUE(ModelOnTarget(f));
  EXPECT_EQ(f.sim->WriteCount(), writes);
}

TEST(ControlTick, UnreadableInputNeitherTracksNorSyncs) {
  DriveFixture f;
  f.SetVega();
  f.controller.ControlTick();
  f.Drive(true);
  f.c.De1.TypeText("3x");
  f.clock.Advance(600);  // the sky moves on; nothing may follow it
  const auto model = f.s.model;
  const QString altitude = f.c.AZ1.text();
  const int64_t writes = f.sim->WriteCount();
  for (bool on : {true, false}) {
    f.Drive(on);
    f.controller.ControlTick();
    EXPECT_EQ(f.sim->WriteCount(), writes);
    EXPECT_EQ(f.s.model.modelAltitude, model.modelAltitude);
    EXPECT_EQ(f.s.model.modelHourAngle, model.modelHourAngle);
    EXPECT_EQ(f.c.AZ1.text(), altitude);
    EXPECT_TRUE(f.c.De1.marked());
    EXPECT_TRUE(f.message.contains("De1")) << f.message.toStdString();
  }
  // Good input again: the drive catches up with ten minutes of sky at once.
  f.Drive(true);
  f.c.De1.TypeText("38");
  f.controller.ControlTick();
  EXPECT_FALSE(f.c.De1.marked());
  EXPECT_GT(f.sim->WriteCount(), writes + 100);
}

TEST(ControlTick, NudgesRideOnTheNextPassAndTheModelFollowsThem) {
  DriveFixture f;
  f.SetVega();
  f.controller.ControlTick();
  for (auto* button : {&f.c.Command4, &f.c.Command4, &f.c.Command4, &f.c.Command5}) button->Click();
  f.c.Command7.Click();
  EXPECT_EQ(f.s.steps.nudgeDecAlt, 2);
  EXPECT_EQ(f.s.steps.nudgeRaAz.value(), -1);
  f.Drive(true);
  f.controller.ControlTick();  // same second: the sky has not moved
  EXPECT_EQ(f.s.steps.doneDecAlt.value(), 2);
  EXPECT_EQ(f.s.steps.doneRaAz.value(), -1);
  EXPECT_EQ(f.sim->StepsDecAlt(), -2);
  EXPECT_EQ(f.sim->StepsRaAz(), 1);
  EXPECT_EQ(f.s.steps.nudgeDecAlt, 0);
  // The next pass drives the nudge back, to within the step the model
  // always keeps in hand.
  f.controller.ControlTick();
  EXPECT_LE(std::abs(f.sim->StepsDecAlt()), 1);
  EXPECT_LE(std::abs(f.sim->StepsRaAz()), 1);
  const auto [decAlt, raAz] = f.OffsetSteps();
  EXPECT_GE(decAlt, 0.0);
  EXPECT_LT(decAlt, 1.0);
  EXPECT_GE(raAz, 0.0);
  EXPECT_LT(raAz, 1.0);
}

TEST(ControlTick, ANudgeCountAtItsLimitStaysThere) {
  DriveFixture f;
  f.s.steps.nudgeDecAlt = 32767;
  f.c.Command4.Click();
  EXPECT_EQ(f.s.steps.nudgeDecAlt, 32767);
  f.s.steps.nudgeDecAlt = -32768;
  f.c.Command5.Click();
  EXPECT_EQ(f.s.steps.nudgeDecAlt, -32768);
}

TEST(ControlTick, TheSwitchStopsALongPassAndTheModelAgreesWithTheMount) {
  DriveFixture f;
  f.SetVega();
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
  const int64_t before = f.sim->StepsDecAlt();
  // 1001 pulses to go on the altitude axis (-1000.5 steps); off after 400.
  f.s.model.modelAltitude = sky::Tagged::Float64(f.s.sky.targetAltitude.value() - 1000.5 * f.radDecAlt());
  const double start = f.s.model.modelAltitude.value();
  int64_t writes = 0;
  f.sim->SetChangeListener([&] {
    if (++writes == 800) f.Drive(false);
  });
  f.controller.ControlTick();
  EXPECT_EQ(f.s.steps.doneDecAlt.value(), -400);
  EXPECT_EQ(f.sim->StepsDecAlt() - before, 400);
  EXPECT_NEAR((f.s.model.modelAltitude.value() - start) / f.radDecAlt(), 400.0, 1e-6);
  EXPECT_EQ(writes, 800);               // the Ra/Az pulses never went out
  // Nothing left to go once the mount is taken to stand on the object (the
  // countdown stood at 602 when the switch went off).
  EXPECT_EQ(f.c.Text10.text(), "0");
  EXPECT_TRUE(f.message.contains("Napęd wyłączony")) << f.message.toStdString();
}

TEST(ControlTick, ProgressBarsAndCountBoxesAfterAPass) {
  DriveFixture f;
  f.SetVega();
  f.controller.ControlTick();
  f.Drive(true);
  f.s.model.modelAltitude = sky::Tagged::Float64(f.s.sky.targetAltitude.value() + 25.5 * f.radDecAlt());
  f.controller.ControlTick();
  EXPECT_EQ(f.c.Text10.text(), "1");
  EXPECT_FLOAT_EQ(f.c.Shape12.exactWidth(), f.c.Shape15.exactWidth() * (1.0f - 10.0f / 225.0f));
  EXPECT_EQ(f.c.Shape15.width(), 1815);
}

}  // namespace

namespace {

TEST(ControlTick, AHalfTypedBoxHoldsTheMountUntilItIsFinished) {
  DriveFixture f;
  f.SetVega();
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
  // Retyping 38 as the keyboard delivers it: "3" first.
  f.c.De1.TypeText("3");
  f.c.De1.BeginEditing();
  const int64_t writes = f.sim->WriteCount();
  for (int i = 0; i < 3; ++i) f.controller.ControlTick();
  EXPECT_EQ(f.sim->WriteCount(), writes);
  EXPECT_TRUE(f.message.contains("De1")) << f.message.toStdString();
  f.c.De1.TypeText("38");
  f.c.De1.FinishEditing();
  f.controller.ControlTick();
  EXPECT_FALSE(f.message.contains("De1")) << f.message.toStdString();
  // Back on Vega: the mount never went to 3°.
  EXPECT_LT(std::abs(f.sim->StepsDecAlt()), 10);
  const auto [decAlt, raAz] = f.OffsetSteps();
  EXPECT_LT(std::abs(decAlt), 1.0);
  EXPECT_LT(std::abs(raAz), 1.0);
}

}  // namespace

namespace {

// With the drive off, a half-typed box is no more a target than with it on:
// the model is not taken to stand there, and switching the drive on before
// the box is finished still slews nowhere.
TEST(ControlTick, AHalfTypedBoxIsNotSyncedWhileTheDriveIsOff) {
  DriveFixture f;
  f.SetObject(20, 42, 15, 45, 22, 19);  // Deneb
  f.controller.ControlTick();
  const double deneb = f.s.model.modelDeclination.value();
  // The operator aims at Vega by hand and types its declination: "3" first.
  f.c.De1.TypeText("3");
  f.c.De1.BeginEditing();
  for (int i = 0; i < 3; ++i) f.controller.ControlTick();
  EXPECT_EQ(f.s.model.modelDeclination.value(), deneb) << "synced to a declination of 3°";
  // The drive goes on before Enter: the mount waits.
  f.Drive(true);
  const int64_t writes = f.sim->WriteCount();
  f.controller.ControlTick();
  EXPECT_EQ(f.sim->WriteCount(), writes);
  f.c.De1.TypeText("38");
  f.c.De1.FinishEditing();
  // The finished box is where the operator aimed, as if the drive had still
  // been off: no slew, only the sky's motion from then on.
  f.controller.ControlTick();
  f.clock.Advance(1);
  f.controller.ControlTick();
  EXPECT_LE(std::abs(f.sim->StepsDecAlt()), 6);
  EXPECT_LE(std::abs(f.sim->StepsRaAz()), 6);
  const auto [decAlt, raAz] = f.OffsetSteps();
  EXPECT_LT(std::abs(decAlt), 1.0);
  EXPECT_LT(std::abs(raAz), 1.0);
}

// The map, a planetarium client and the catalogue write the boxes whole: an
// edit of a box they write is over, and the mount does not wait for it.
struct WriterCase {
  const char* name;
  app::TextBox& (*box)(DriveFixture&);
  void (*write)(DriveFixture&);
};

const WriterCase kWriters[] = {
    {"Map", [](DriveFixture& f) -> app::TextBox& { return f.c.L1; },
     [](DriveFixture& f) {
       f.controller.OpenMap();
       f.c.Picture1.MouseDown(1, 0, 3940, 2250);
     }},
    {"Client", [](DriveFixture& f) -> app::TextBox& { return f.c.RA1; },
     [](DriveFixture& f) {
       // Vega to the second and arc-second.
       f.controller.ApplyRemoteRequest(remote::GoToRequest{{(18 * 60 + 37) * 60 + 41, (38 * 60 + 48) * 60 + 24}});
     }},
    {"Catalogue", [](DriveFixture& f) -> app::TextBox& { return f.c.De1; },
     [](DriveFixture& f) {
       f.AddCatalogueObject("VEGA", kVega);
       f.c.Combo1.SetListIndex(0);
       f.c.Command3.Click();
     }},
};

class BoxWriter : public testing::TestWithParam<WriterCase> {};

TEST_P(BoxWriter, EndsTheEditOfTheBoxesItWrites) {
  const WriterCase& w = GetParam();
  DriveFixture f;
  f.SetVega();
  f.controller.ControlTick();
  f.Drive(true);
  f.controller.ControlTick();
  app::TextBox& box = w.box(f);
  box.TypeText("1");
  box.BeginEditing();
  f.controller.ControlTick();
  ASSERT_TRUE(f.message.contains(QString::fromStdString(box.name()))) << f.message.toStdString();
  w.write(f);
  EXPECT_FALSE(box.editing());
  f.clock.Advance(60);  // a minute of sky to follow
  const int64_t writes = f.sim->WriteCount();
  f.controller.ControlTick();
  EXPECT_FALSE(f.message.contains(QString::fromStdString(box.name()))) << f.message.toStdString();
  EXPECT_GT(f.sim->WriteCount(), writes) << "the mount still waits for " << box.name();
}

INSTANTIATE_TEST_SUITE_P(ControlTick, BoxWriter, testing::ValuesIn(kWriters),
                         [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The entry a refusal falls back to may be below the horizon itself (the
// object tracked last has set, or the first entry of the list never rises
// here). It is loaded once; after that the refusal leaves the list and the
// boxes to the operator, who can then choose another entry.
struct BelowFallbackCase {
  const char* name;
  void (*setUp)(DriveFixture&);  // drive on, ending with one refusing tick
};

const char* const kNeverRises[6] = {"12", "0", "0", "-80", "0", "0"};

const BelowFallbackCase kBelowFallbacks[] = {
    {"FirstEntryNeverRises",
     [](DriveFixture& f) {
       f.AddCatalogueObject("APOLUDNIE", kNeverRises);  // the first entry: the fallback before any tracking
       f.AddCatalogueObject("DENEB", kDeneb);
       f.Drive(true);
       f.SetObject(5, 35, 17, -80, 0, 0);
       f.controller.ControlTick();
     }},
    {"TrackedObjectHasSet",
     [](DriveFixture& f) {
       // On the celestial equator, a minute before it sets in the west.
       f.controller.Recalculate();
       const int lst = f.c.Text1.text().toInt() * 3600 + f.c.Text2.text().toInt() * 60 + f.c.Text3.text().toInt();
       const int ra = (lst - 5 * 3600 - 59 * 60 + 86400) % 86400;
       const QByteArray h = QByteArray::number(ra / 3600), m = QByteArray::number(ra / 60 % 60),
                        s = QByteArray::number(ra % 60);
       const char* const setting[6] = {h.constData(), m.constData(), s.constData(), "0", "0", "0"};
       f.AddCatalogueObject("DENEB", kDeneb);
       f.AddCatalogueObject("ZACHOD", setting);
       f.c.Combo1.SetListIndex(1);
       f.c.Command3.Click();
       f.controller.ControlTick();  // holding: aligned by hand
       f.Drive(true);
       f.controller.ControlTick();
       ASSERT_GE(std::stoi(f.c.AZ1.text().toStdString()), 0);
       ASSERT_EQ(f.s.lastGoodBase, 7);
       f.clock.Advance(600);
       f.controller.ControlTick();
     }},
};

class BelowFallback : public testing::TestWithParam<BelowFallbackCase> {};

TEST_P(BelowFallback, IsLoadedOnceAndTheOperatorMayChooseAnother) {
  DriveFixture f;
  GetParam().setUp(f);
  ASSERT_TRUE(f.c.Text21.visible());
  const int fallback = f.c.Combo1.listIndex();
  ASSERT_GE(fallback, 0);
  const QString ra = f.c.RA1.text();
  EXPECT_EQ(ra, f.s.catalogue[7 * fallback + 1]);
  // The operator picks the other entry; the refusals leave it chosen.
  const int other = 1 - fallback;
  f.c.Combo1.SetListIndex(other);
  const int64_t writes = f.sim->WriteCount();
  for (int i = 0; i < 5; ++i) {
    f.clock.Advance(1);
    f.controller.ControlTick();
    EXPECT_TRUE(f.c.Text21.visible());
    EXPECT_EQ(f.c.Combo1.listIndex(), other) << "tick " << i;
    EXPECT_EQ(f.c.RA1.text(), ra);
    EXPECT_TRUE(ModelOnTarget(f));
  }
  EXPECT_EQ(f.sim->WriteCount(), writes);
  // Entered into control, it is slewed to.
  f.c.Command3.Click();
  f.controller.ControlTick();
  EXPECT_FALSE(f.c.Text21.visible());
  EXPECT_EQ(f.c.RA1.text(), f.s.catalogue[7 * other + 1]);
  EXPECT_GT(f.sim->WriteCount(), writes + 100);
}

INSTANTIATE_TEST_SUITE_P(ControlTick, BelowFallback, testing::ValuesIn(kBelowFallbacks),
                         [](const testing::TestParamInfo<BelowFallbackCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
