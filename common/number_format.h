// The two number formats the system works with, and the rule that tells them
// apart from any other regional setting.  Only number_format_probe.cpp reads
// the platform; everything here works on given texts, so both formats can be
// exercised without touching the process locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lumora {

// Files and displays use one of exactly two pairs: "." with "," or "," with ".".
enum class DecimalSymbol : char { Point = '.', Comma = ',' };
enum class GroupingSymbol : char { Comma = ',', Point = '.' };

constexpr char symbolChar(DecimalSymbol symbol) { return static_cast<char>(symbol); }
constexpr char symbolChar(GroupingSymbol symbol) { return static_cast<char>(symbol); }

// The two characters the probe picked from its text, as UTF-8, exactly as
// found: a conflicting format may yield a blank, a no-break space, a digit
// or a non-Latin symbol.
struct DetectedSymbols {
    std::string decimal;
    std::string grouping;
};

struct NumberFormatProbeResult {
    bool accepted = false;
    // Meaningful only when accepted.
    DecimalSymbol decimalSymbol = DecimalSymbol::Point;
    GroupingSymbol groupingSymbol = GroupingSymbol::Comma;
    DetectedSymbols detected;
};

// 1000.1 written with the given symbols: "1" group "000" decimal "1".  An empty
// group separator (a format that does not group) gives "1000" decimal "1".
std::string probeText(std::string_view decimalPoint, std::string_view groupSeparator);

// The probe's rule on a formatted 1000.1: the decimal symbol is the
// second-to-last character, the grouping symbol the second; the format is
// accepted when the pair is ("." ",") or ("," ".").  Characters are counted
// as UTF-8 code points, not bytes.
NumberFormatProbeResult classifyProbeText(std::string_view text);

// The decimal symbol of a probed format when it is "." or ",", whatever its
// grouping symbol (a blank, a no-break space, none): the programs without a
// window read and write vpo numbers with it, and need no grouping.
std::optional<DecimalSymbol> decimalSymbolOf(const DetectedSymbols& detected);

// The message boxes shown on a conflict, each line ended by CR LF.
std::string mainConflictMessage(const DetectedSymbols& detected);
std::string generatorConflictMessage(const DetectedSymbols& detected);

}  // namespace lumora
