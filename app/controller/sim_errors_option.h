#pragma once
// The simulated mount's mechanical errors on the command line:
// --sim-errors NAME=ARCSEC,... (mount_terms.h gives the names and ZERO1,
// ZERO2 in steps).

#include "align/mount_terms.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace app {

struct SimErrorsOption {
  bool given = false;
  align::MountErrors errors;
};

// Takes "--sim-errors TEXT" and "--sim-errors=TEXT" out of `arguments` (the
// last one given counts), leaving the rest for the other options. nullopt,
// with the reason in Polish, for a missing or bad value.
std::optional<SimErrorsOption> TakeSimErrorsOption(QStringList& arguments, QString* error);

// The terms given that a mount of `kind` does not have (alt-azimuth terms on
// an equatorial mount, equatorial ones on an alt-azimuth mount): the
// simulated mount leaves them out, and this says so in Polish, naming them
// and the mount type chosen. Empty when every term given is the kind's own.
QString ForeignTermsText(align::MountKind kind, const align::MountErrors& errors);

// The option's lines for the program's help.
QString SimErrorsHelp();

}  // namespace app
