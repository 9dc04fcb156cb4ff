// The number-format probe where the programs are built without Qt: the C
// library's numeric locale, from LC_ALL, LC_NUMERIC and LANG as Qt reads them.
#include "common/number_format_probe.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

#include <string>

namespace lumora {

NumberFormatProbeResult NumberFormatProbe() {
    // A locale that is not installed leaves the C library at "C", as it
    // leaves every other program.
    locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (numeric == static_cast<locale_t>(0)) numeric = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
    std::string decimal = ".";
    std::string grouping;
    if (numeric != static_cast<locale_t>(0)) {
        decimal = nl_langinfo_l(RADIXCHAR, numeric);
        grouping = nl_langinfo_l(THOUSEP, numeric);
        freelocale(numeric);
    }
    // "C" and many others do not group at all; that is no conflict, so the
    // grouping symbol is the one the decimal symbol goes with.
    // (One character built in place: assigning a literal here trips GCC 12's
    // -Wrestrict false positive on std::string.)
    if (grouping.empty() && (decimal == "." || decimal == ",")) grouping = std::string(1, decimal == "." ? ',' : '.');
    return classifyProbeText(probeText(decimal, grouping));
}

}  // namespace lumora
