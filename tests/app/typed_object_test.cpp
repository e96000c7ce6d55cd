// An object typed into the boxes with the drive on: the mount keeps
// tracking the object in force until the operator confirms the typed one,
// and a typed object it cannot take stays in the boxes, marked.

#include "drive_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct NoPause final : drive::Pauser {
  void Pause(int64_t) override {}
};

// The fixture on an equatorial mount tracking Vega.
struct Tracking {
  Tracking() {
    f.controller.drive().SetPauser(&pause);
    f.c.Option2.Click();
    f.SetVega();
    f.controller.ControlTick();
    f.Drive(true);
    f.controller.ControlTick();
  }
  // The largest step count of one tick, on either axis.
  double Tick() {
    f.controller.ControlTick();
    return std::max(std::fabs(f.s.steps.doneRaAz.value()), std::fabs(f.s.steps.doneDecAlt.value()));
  }
  // Types the text into the box as the keyboard does; Enter or Tab ends it.
  void Type(app::TextBox& box, const QString& text, bool enter) {
    box.BeginEditing();
    box.TypeText(text);
    f.controller.ControlTick();
    if (enter) box.PressEnter();
    box.FinishEditing();
  }
  NoPause pause;
  DriveFixture f;
};

constexpr double kTrackingSteps = 5.0;  // the fixed clock: the sky stands still

struct Confirmation {
  const char* name;
  std::function<void(Tracking&)> confirm;
};

class TypedObjectConfirmed : public testing::TestWithParam<Confirmation> {};

// Deneb typed box by box with Tab: no mixture of Vega and Deneb is ever a
// target, and the status row says what waits; the confirmation slews.
TEST_P(TypedObjectConfirmed, ByEnterOrTheButtonAndNotBefore) {
  Tracking t;
  ASSERT_LE(t.Tick(), kTrackingSteps);
  app::Controls& c = t.f.c;
  const struct {
    app::TextBox* box;
    const char* text;
  } deneb[] = {{&c.RA1, "20"}, {&c.RA2, "41"}, {&c.RA3, "26"}, {&c.De1, "45"}, {&c.De2, "16"}, {&c.De3, "49"}};
  for (const auto& typed : deneb) {
    t.Type(*typed.box, typed.text, false);
    EXPECT_LE(t.Tick(), kTrackingSteps) << typed.box->name();
    EXPECT_TRUE(t.f.message.contains("Wpisany obiekt czeka")) << t.f.message.toStdString();
  }
  GetParam().confirm(t);
  EXPECT_GT(t.Tick(), 10000.0);
  EXPECT_FALSE(t.f.message.contains("Wpisany obiekt")) << t.f.message.toStdString();
  EXPECT_EQ(c.RA1.text(), "20");
  EXPECT_EQ(c.De1.text(), "45");
}

INSTANTIATE_TEST_SUITE_P(
    Confirmations, TypedObjectConfirmed,
    testing::Values(Confirmation{"EnterInABox", [](Tracking& t) { t.Type(t.f.c.De3, "49", true); }},
                    Confirmation{"EnterObjectButton", [](Tracking& t) { t.f.c.Command3.Click(); }}),
    [](const testing::TestParamInfo<Confirmation>& info) { return std::string(info.param.name); });

// A declination below the horizon, confirmed: refused by name, the typed
// values kept and marked, the mount still on Vega.
TEST(TypedObject, BelowTheHorizonIsRefusedAndTheTypedValuesStayMarked) {
  Tracking t;
  app::Controls& c = t.f.c;
  t.Type(c.De1, "-70", true);
  EXPECT_LE(t.Tick(), kTrackingSteps);
  EXPECT_LE(t.Tick(), kTrackingSteps);
  EXPECT_EQ(c.De1.text(), "-70");
  EXPECT_TRUE(c.De1.marked());
  EXPECT_TRUE(c.Text21.visible());  // the below-horizon notice
  EXPECT_TRUE(t.f.message.contains("pod horyzontem")) << t.f.message.toStdString();
  // Typed back to Vega, nothing waits and nothing is marked.
  t.Type(c.De1, "38", false);
  EXPECT_LE(t.Tick(), kTrackingSteps);
  EXPECT_FALSE(c.De1.marked());
  EXPECT_FALSE(t.f.message.contains("Wpisany obiekt")) << t.f.message.toStdString();
}

}  // namespace
