/*
 * Turns the four gear ratios into motor steps per axis turn and the size of one step, then formats
 * the results for display. ComputeDriveGeometry takes each axis's angles from its total, so the
 * totals come first; ShowDriveGeometry only formats a finished result.
 */
#include "drive/geometry.h"

#include "sky/conversions.h"

namespace drive {

DriveGeometry ComputeDriveGeometry(const GearRatios& ratios) {
  DriveGeometry g;
  g.mechRatioRaAz = sky::Tagged::Int16(ratios.mechRatioRaAz);
  g.elecRatioRaAz = sky::Tagged::Int16(ratios.elecRatioRaAz);
  g.mechRatioDecAlt = sky::Tagged::Int16(ratios.mechRatioDecAlt);
  g.elecRatioDecAlt = ratios.elecRatioDecAlt;

  g.totalRatioRaAz = g.mechRatioRaAz * g.elecRatioRaAz;
  // The product of two 16-bit values is exact in a double; one rounding.
  g.totalRatioDecAlt = sky::StoreFloat32(g.mechRatioDecAlt.value() * g.elecRatioDecAlt);

  // Divides in double and rounds once, before pi enters; rounding elsewhere would change the last
  // digits of the Dec/Alt angle.
  const double factorDecAlt = sky::StoreFloat32(360 / static_cast<double>(g.totalRatioDecAlt) / 360 * 2);
  g.radPerStepDecAlt = factorDecAlt * sky::kPi;
  const double totalRaAz = g.totalRatioRaAz.value();
  g.radPerStepRaAz = ((360 / totalRaAz) / 360) * 2 * sky::kPi;

  // With ratios 180 and 200 the total is 36000 steps, so one step is 0.01 degree, or 36
  // arc-seconds.
  g.stepArcsecRaAz = 360 / totalRaAz * 60 * 60;
  g.stepArcsecDecAlt = sky::StoreFloat32(360 / static_cast<double>(g.totalRatioDecAlt) * 60 * 60);
  return g;
}

DriveGeometryTexts ShowDriveGeometry(const DriveGeometry& g, char decimalSeparator) {
  DriveGeometryTexts t;
  t.mechRatioRaAz = g.mechRatioRaAz.Show(decimalSeparator);
  t.elecRatioRaAz = g.elecRatioRaAz.Show(decimalSeparator);
  t.mechRatioDecAlt = g.mechRatioDecAlt.Show(decimalSeparator);
  t.elecRatioDecAlt = sky::ShowInteger(g.elecRatioDecAlt);
  t.totalRatioRaAz = g.totalRatioRaAz.Show(decimalSeparator);
  t.totalRatioDecAlt = sky::ShowFloat(g.totalRatioDecAlt, decimalSeparator);
  t.stepArcsecRaAz = sky::ShowDouble(g.stepArcsecRaAz, decimalSeparator);
  t.stepArcsecDecAlt = sky::ShowFloat(g.stepArcsecDecAlt, decimalSeparator);
  return t;
}

}  // namespace drive
