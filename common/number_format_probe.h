// The number-format probe: the only code that reads the platform's regional
// settings (Qt's system locale, which follows LC_ALL, LC_NUMERIC and LANG;
// the C library's numeric locale in a build without Qt).
#pragma once

#include "common/number_format.h"

class QLocale;

namespace lumora {

// Probes the user's regional number format once, at start.
NumberFormatProbeResult NumberFormatProbe();

// The probe applied to a given locale (the Qt build only).
NumberFormatProbeResult probeLocale(const QLocale& locale);

}  // namespace lumora
