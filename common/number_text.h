// Every number text the system writes or reads, in one place.  The symbols
// come in as values, so nothing here depends on the process or C-library
// locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/number_format.h"

namespace lumora {

// `decimals` digits after the decimal symbol, at least one digit before it,
// a leading "-" for every negative value (also one that rounds to zero:
// -0.00003 is "-0.0000"; a negative zero has none), no grouping.  Rounded to
// nearest on the exact value of the double, an exact half away from zero:
// 0.03125 is "0.0313", 12.125 with two decimals "12.13".
std::string formatFixed(double value, int decimals, DecimalSymbol decimal);

// Appends formatFixed(value, 4, decimal) to `out` (the writers' hot path).
void appendFixed4(std::string& out, double value, DecimalSymbol decimal);

// The "0.0000" form of components, weights and outputs in files and grids.
std::string formatFixed4(double value, DecimalSymbol decimal);

// The layer grids' form: four decimals with digit grouping, as 1,234.5678
// or 1.234,5678.
std::string formatGrouped4(double value, DecimalSymbol decimal, GroupingSymbol grouping);

// Percentages of the evaluation counters: two decimals, without the "%".
std::string formatPercentage(double value, DecimalSymbol decimal);

// The strip-width labels: three decimals, as 0.311.
std::string formatStripWidth(double value, DecimalSymbol decimal);

// A component field converted to a 32-bit float: an optional leading sign,
// digits and at most one `decimal`.  Empty when the text is no such number
// or its magnitude lies beyond the float range; a magnitude too small for a
// float reads as zero.
std::optional<float> parseComponent(std::string_view field, DecimalSymbol decimal);

}  // namespace lumora
