#include "common/number_format_probe.h"

#include <QLocale>

namespace lumora {

NumberFormatProbeResult NumberFormatProbe() { return probeLocale(QLocale::system()); }

NumberFormatProbeResult probeLocale(const QLocale& locale) {
    // The text is built from the locale's symbols rather than formatted by
    // Qt, which leaves four-digit numbers ungrouped in some locales (es_ES
    // gives 1000,1) although they group with ".".
    const std::string text =
        probeText(locale.decimalPoint().toStdString(), locale.groupSeparator().toStdString());
    return classifyProbeText(text);
}

}  // namespace lumora
