#include "app/controller/controller.h"

#include "drive/parallel_port.h"
#include "drive/port_library.h"
#include "drive/geometry.h"
#include "drive/status_port.h"
#include "sky/clock.h"
#include "sky/conversions.h"
#include "sky/horizontal.h"
#include "sky/numeric.h"
#include "sky/sidereal.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace app {

namespace {

// The user's decimal separator as one character; a separator outside ASCII
// falls back to the point, which is what the boxes then accept.
char SeparatorOf(const QLocale& locale) {
  const QString point = locale.decimalPoint();
  if (point.size() == 1 && point[0].unicode() < 128) return static_cast<char>(point[0].unicode());
  return '.';
}

QString Digits(int value) { return QString::number(value); }

}  // namespace

Controller::Controller(drive::PortLibrary& port, sky::Clock& clock, QLocale locale)
    : port_(port), clock_(clock), decimalSeparator_(SeparatorOf(locale)) {
  WireHandlers();
  mount_.AddPathLimit([this](const drive::SkyPoint& point) { return sun_.NearTheSunOnThePath(point); });
  // A German mount's counterweight, by the Ra axis's reading.
  mount_.AddPathLimit([this](const drive::SkyPoint& point) {
    return GermanNow() ? german_.CounterweightBreach(point.axes.raAzRad) : std::nullopt;
  });
}

void Controller::WireHandlers() {
  Controls& c = controls_;
  Mirror(c.VScroll1, c.L1);
  Mirror(c.VScroll2, c.L2);
  Mirror(c.VScroll3, c.L3);
  Mirror(c.VScroll4, c.W1);
  Mirror(c.VScroll5, c.W2);
  Mirror(c.VScroll6, c.W3);
  Mirror(c.VScroll7, c.RA1);
  Mirror(c.VScroll8, c.RA2);
  Mirror(c.VScroll9, c.RA3);
  Mirror(c.VScroll10, c.De1);
  Mirror(c.VScroll11, c.De2);
  Mirror(c.VScroll12, c.De3);
  // The Ra/Az ratios show at once; the Dec/Alt ones only at the next
  // recomputation, which rewrites all four boxes anyway.
  Mirror(c.VScroll13, c.Text4);
  Mirror(c.VScroll14, c.Text5);
  c.VScroll18.SetChangeHandler([this] { DeltaChanged(); });
  c.VScroll19.SetChangeHandler([this] { TrimChanged(); });
  c.VScroll15.SetChangeHandler([this] { PortChanged(); });
  c.Option1.SetClickHandler([this] { state_.mountType = 0; });
  c.Option2.SetClickHandler([this] { state_.mountType = 1; });
  WireNudges();
  c.Command1.SetClickHandler([this] { AddObject(); });
  c.Command2.SetClickHandler([this] { DeleteObject(); });
  c.Command3.SetClickHandler([this] { EnterObject(); });
  c.Picture2.SetClickHandler([this] { OpenMap(); });
  c.Picture1.SetClickHandler([this] { EnlargeMap(); });
  c.Picture1.SetMouseDownHandler(
      [this](int16_t button, int16_t shift, float x, float y) { PickPlace(button, shift, x, y); });
  c.Command8.SetClickHandler([this] { CloseMap(); });
  inputs_.WireEditing();
  stepDelay_.Wire();
  inputs_.SetObjectEditedHook([this](bool byEnter) { ObjectBoxEdited(byEnter); });
}

void Controller::Mirror(ScrollBar& bar, TextBox& box) {
  bar.SetChangeHandler([&bar, &box] { box.SetText(Digits(bar.value())); });
}

void Controller::DeltaChanged() {
  const ScrollBar& bar = controls_.VScroll18;
  controls_.Text19.SetText(Digits(bar.value()));
  state_.steps.stepDelay = static_cast<int16_t>(bar.value());  // the bar holds 1..5000
  stepDelay_.Shown();
}

void Controller::TrimChanged() {
  const double gain = sky::SiderealGainForTrim(controls_.VScroll19.value());  // the bar holds 0..10000
  state_.constants.siderealGain = sky::Tagged::Float64(gain);
  controls_.Text18.SetText(ShowDouble(gain));
}

void Controller::PortChanged() {
  // The port is never switched under a running pass: the pass stops first.
  StopPassAndWait(drive::StopCause::PortChange);
  const drive::PortTableRow& row = drive::PortRow(static_cast<int16_t>(controls_.VScroll15.value()));
  state_.port.statusPort = sky::Tagged::Int16(static_cast<int16_t>(row.statusPort));
  state_.port.dataPort = sky::Tagged::Int16(static_cast<int16_t>(row.dataPort));
  state_.port.portSelect = row.portSelect;
  controls_.Text13.SetText(QString::fromLatin1(row.portName));
  port_.SelectPort(row.portSelect);
}

QString Controller::ShowDouble(double value) const {
  return QString::fromStdString(sky::ShowDouble(value, decimalSeparator_));
}

void Controller::SetMessageTimeSource(std::function<std::chrono::steady_clock::time_point()> source) {
  sun_.SetTimeSource(source);
  status_.SetTimeSource(std::move(source));
}

void Controller::ReportPortError(const QString& error) {
  status_.Set(Cause::PortError, error);
  status_.Publish();
}

void Controller::StartUp() {
  Controls& c = controls_;
  portSetup_.Configure(store_.ConfigPath(), port_, status_);
  port_.Open();
  c.Timer1.SetTimerEnabled(false);
  c.Timer1.SetIntervalMs(50);
  c.Text21.SetVisible(false);
  c.Command8.SetVisible(false);
  state_.constants.pi = sky::Tagged::Float64(sky::kPi);
  state_.constants.epochDate = sky::Tagged::Date(static_cast<double>(sky::kEpochDateSerial));
  state_.constants.secondsPerDay = sky::Tagged::Float64(sky::kSecondsPerDay);
  state_.constants.siderealGain = sky::Tagged::Float64(sky::kNominalSiderealGain);
  ListSolarBodies();
  LoadSettings();
  mount_.LoadSettings();
  LoadAlignment();
  LoadCatalogue(state_.objectCount);
  Recalculate();
  UpdateHorizontal();
  SyncModelToTarget();
  mount_.RestoreParkState(store_.dataFolder());  // a parked mount stands at its saved axes
  c.Timer1.SetTimerEnabled(true);
  StartSettingsWatch();
}

void Controller::ShutDown() {
  if (shutDownDone_) return;
  shutDownDone_ = true;
  controls_.Timer1.SetTimerEnabled(false);
  store_.StopWatch();
  // A slew stops between two pulses; the model advances by what went out.
  StopPassAndWait(drive::StopCause::ShutDown);
  mount_.SaveParkState();
  // Nobody may see the status bar any more: a failure also goes to stderr.
  if (store_.loaded() && !SaveSettings())
    std::fprintf(stderr, "orbitrak: %s\n", qPrintable(status_.Text(Cause::SettingsSave)));
  port_.Close();
}

}  // namespace app
