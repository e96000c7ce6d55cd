// The settings file tel.dat and the data folder that holds it and dane.dat.

#include "app/controller/controller.h"

#include "drive/parallel_port.h"
#include "drive/port_library.h"
#include "sky/numeric.h"
#include "storage/config_file.h"
#include "storage/data_files.h"
#include "storage/line_items.h"
#include "storage/settings_file.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace app {

void Controller::ApplyConfig(const storage::ConfigFile& config) {
  controls_.reverseDecAlt().SetValue(config.Value(storage::kReverseDecAlt));
  alignment_.SetAir(config.Value(storage::kRefraction) != 0, config.Value(storage::kPressureHpa),
                    config.Value(storage::kTemperatureC));
  portSetup_.SetStepping(config.Value(storage::kAxesTogether) != 0, config.Value(storage::kRampSteps));
  german_.Configure({config.Value(storage::kGermanMount) != 0, config.Value(storage::kFlipMinutes),
                     config.Value(storage::kNoFlip) != 0, config.Value(storage::kCounterweightLimitDeg)});
}

// Start-up: the settings into the window and ControllerState, ending with
// Recalculate, UpdateHorizontal and SyncModelToTarget. A missing, short or
// unreadable file, or a value outside its control's range, leaves that
// item at its default and the message says which line.
void Controller::LoadSettings() {
  Controls& c = controls_;
  const storage::SettingsRead read = store_.ReadSettings();
  const storage::SettingsValues& v = read.values;

  // Lines 1 to 12: each box gets its number's text, then its bar the number;
  // a bar that moves writes the same text again.
  const std::array<SkyInputs::Box, 12> boxes = inputs_.Boxes();
  for (std::size_t i = 0; i < 12; ++i) inputs_.Enter(*boxes[i].box, *boxes[i].bar, QString::number(v.coordinates[i]));
  // A number outside its box's range, as it was typed and saved, comes back
  // as text: marked by the next recomputation, with its bar at the nearer end.
  for (const auto& [line, text] : read.outOfRangeTexts) {
    const SkyInputs::Box& b = boxes[static_cast<std::size_t>(line - 1)];
    inputs_.Enter(*b.box, *b.bar, storage::DecodeText(text));
  }

  state_.sky.summerTime = sky::Tagged::Int16(v.summerTime);
  state_.geometry.mechRatioRaAz = sky::Tagged::Int16(v.ratios[0]);
  state_.geometry.elecRatioRaAz = sky::Tagged::Int16(v.ratios[1]);
  state_.geometry.mechRatioDecAlt = sky::Tagged::Int16(v.ratios[2]);
  state_.geometry.elecRatioDecAlt = v.ratios[3];
  state_.port.portSelect = v.portSelect;
  state_.objectCount = sky::Tagged::Int16(v.objectCount);
  state_.steps.stepDelay = v.stepDelay;
  state_.mountType = v.mountType;

  c.siderealTrimBar().SetValue(v.trim);
  if (state_.mountType != 0) {
    c.equatorialMount().Select();
  } else {
    c.altAzMount().Select();
  }
  c.objectList().SetText(storage::DecodeText(v.objectText));
  c.stepDelayBar().SetValue(state_.steps.stepDelay);
  c.stepDelay().SetText(QString::number(state_.steps.stepDelay));
  // The gain from the trim, by the same rule as the trim bar's own handler.
  TrimChanged();

  // The port: both addresses, its name, and its backend made live at once, so
  // the drive-enable input is read from the stored port. VScroll15 stays.
  const drive::PortTableRow& row = drive::PortRow(state_.port.portSelect);
  state_.port.statusPort = sky::Tagged::Int16(static_cast<int16_t>(row.statusPort));
  state_.port.dataPort = sky::Tagged::Int16(static_cast<int16_t>(row.dataPort));
  c.portName().SetText(QString::fromLatin1(row.portName));
  port_.SelectPort(row.portSelect);

  c.summerTime().SetValue(v.summerTime);

  c.mechRatioRaAz().SetText(QString::number(v.ratios[0]));
  c.mechRatioRaAzBar().SetValue(v.ratios[0]);
  c.elecRatioRaAz().SetText(QString::number(v.ratios[1]));
  c.elecRatioRaAzBar().SetValue(v.ratios[1]);
  c.mechRatioDecAlt().SetText(QString::number(v.ratios[2]));
  c.mechRatioDecAltBar().SetValue(v.ratios[2]);
  c.elecRatioDecAlt().SetText(QString::number(v.ratios[3]));
  c.elecRatioDecAltBar().SetValue(v.ratios[3]);

  ApplyConfig(store_.ReadConfig());
  store_.CheckFilesCanBeReplaced();

  store_.MarkLoaded();
  Recalculate();
  UpdateHorizontal();
  SyncModelToTarget();
}

storage::SettingsRecord Controller::SettingsRecordNow() const {
  const Controls& c = controls_;
  storage::SettingsRecord r;
  const TextBox* const boxes[12] = {&c.longitudeDegrees(), &c.longitudeMinutes(), &c.longitudeSeconds(),
                                    &c.latitudeDegrees(),  &c.latitudeMinutes(),  &c.latitudeSeconds(),
                                    &c.raHours(),          &c.raMinutes(),        &c.raSeconds(),
                                    &c.decDegrees(),       &c.decMinutes(),       &c.decSeconds()};
  for (std::size_t i = 0; i < 12; ++i) r.coordinates[i] = storage::EncodeTextReplacing(boxes[i]->text());
  r.summerTime = sky::StoreInt16Clamped(state_.sky.summerTime.value());
  const TextBox* const ratios[4] = {&c.mechRatioRaAz(), &c.elecRatioRaAz(), &c.mechRatioDecAlt(), &c.elecRatioDecAlt()};
  for (std::size_t i = 0; i < 4; ++i) r.ratios[i] = storage::EncodeTextReplacing(ratios[i]->text());
  r.portSelect = state_.port.portSelect;
  // The count of the objects dane.dat really holds: after a catalogue save
  // that failed, the one the file still has.
  r.objectCount = store_.catalogueFileObjects() >= 0 ? store_.catalogueFileObjects()
                                                     : static_cast<int32_t>(state_.objectCount.value());
  r.objectText = storage::EncodeTextReplacing(c.objectList().text());
  r.stepDelay = state_.steps.stepDelay;
  r.mountType = state_.mountType;
  r.trim = static_cast<int16_t>(c.siderealTrimBar().value());  // the bar holds 0..10000
  return r;
}

std::string Controller::SettingsSnapshot() const {
  return storage::FormatSettings(SettingsRecordNow()) + "\n" + std::to_string(controls_.reverseDecAlt().value()) + " " +
         std::to_string(alignment_.refractionOn()) + " " + std::to_string(alignment_.pressureHpa()) + " " +
         std::to_string(alignment_.temperatureC());
}

// Writes tel.dat and orbitrak.conf from the window; false, with a
// message, when either cannot be written. Runs at shut-down, after every
// catalogue change and a moment after the settings change; writes nothing
// before LoadSettings has run.
bool Controller::SaveSettings() {
  if (!store_.loaded()) return false;
  store_.Saved(SettingsSnapshot());  // a failed save is tried again at the next change, not at once
  const bool settings =
      store_.SaveSettingsFile(SettingsRecordNow(), storage::EncodeText(controls_.objectList().text()).has_value());
  const bool config = store_.SaveConfig({.reverseDecAlt = controls_.reverseDecAlt().value(),
                                         .refraction = alignment_.refractionOn(),
                                         .pressureHpa = alignment_.pressureHpa(),
                                         .temperatureC = alignment_.temperatureC()});
  status_.Publish();
  return settings && config;
}

void Controller::StartSettingsWatch() {
  store_.StartWatch([this] { return SettingsSnapshot(); }, [this] { SaveSettings(); }, [this] { RetryRefusedSaves(); });
}

void Controller::RetryRefusedSaves() {
  RefusedSaves& refused = store_.refusedSaves();
  if (!(refused.Any() || alignment_.saveRefused()) || !refused.Due()) return;
  // The catalogue first: tel.dat's count goes with it.
  if (refused.catalogue && SaveCatalogue(state_.objectCount)) {
    SaveSettings();
  } else if (refused.settings || refused.config) {
    SaveSettings();
  }
  if (alignment_.saveRefused()) alignment_.SaveAgain();
  status_.Publish();
}

// Before StartUp: no lock on the data folder could be made (a full disk, a
// folder without the right to write), so another copy may be using it
// unseen; nothing is written there, and the status bar says why.
void Controller::RunWithoutSaving(const QString& why) {
  store_.RunWithoutSaving(why);
  alignment_.BlockWrites();
  mount_.BlockParkWrites();
}

}  // namespace app
