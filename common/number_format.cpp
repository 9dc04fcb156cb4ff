/*
 * Builds a sample number from a format's two symbols, picks the symbols out of such a text again,
 * and words the messages for a format that is refused. Classification works on whole UTF-8
 * characters and keeps what it found even on refusal, because decimalSymbolOf and both conflict
 * messages take those detected symbols. The functions share no changing state and read no locale,
 * so each result depends on the arguments alone.
 */
#include "common/number_format.h"

#include <algorithm>
#include <vector>

namespace lumora {
namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr char kQuote = '"';

// Length in bytes of the UTF-8 sequence that starts with `lead`; a stray
// continuation or invalid byte counts as one character of its own.
std::size_t sequenceLength(unsigned char lead) {
    // The ranges leave out bytes that cannot start a valid sequence: 0xC0 and 0xC1 fall through to
    // 1, as do 0xF5 and above. The bytes that follow the lead are not examined.
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2) return 2;
    return 1;
}

std::vector<std::string_view> splitCodePoints(std::string_view text) {
    std::vector<std::string_view> characters;
    std::size_t at = 0;
    while (at < text.size()) {
        // The minimum keeps a sequence cut off at the end of the text within bounds: a lone 0xE2
        // as last byte asks for 3 bytes and gets 1. Every length is at least 1, so the loop always
        // advances.
        const std::size_t length = std::min(sequenceLength(static_cast<unsigned char>(text[at])), text.size() - at);
        characters.push_back(text.substr(at, length));
        at += length;
    }
    return characters;
}

std::string quoted(std::string_view text) {
    std::string result(1, kQuote);
    result += text;
    result += kQuote;
    return result;
}

// A separator that shows as empty space: the generator names these "None/Space".
bool isBlankSymbol(std::string_view symbol) {
    return symbol.empty() || symbol == " " || symbol == "\u00A0" || symbol == "\u2007" || symbol == "\u2009" ||
           symbol == "\u202F";
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += kLineEnd;
    }
    return text;
}

const std::string kControlPanelLine =
    "In    Control Panel | Regional and Language Options | Regional Options | Customize... |      ";

// The decimal symbol is quoted here, but `grouping` must arrive ready to show, since the
// generator's message may pass the unquoted words None/Space in its place.
std::string selectionLine(std::string_view prefix, std::string_view decimal, std::string_view grouping,
                          std::string_view between) {
    std::string line(prefix);
    line += "Decimal symbol  =  " + quoted(decimal) + std::string(between) + "Digit grouping symbol  =  ";
    line += grouping;
    return line;
}

}  // namespace

std::string probeText(std::string_view decimalPoint, std::string_view groupSeparator) {
    std::string text = "1";
    text += groupSeparator;
    text += "000";
    text += decimalPoint;
    text += "1";
    return text;
}

NumberFormatProbeResult classifyProbeText(std::string_view text) {
    NumberFormatProbeResult result;
    const auto characters = splitCodePoints(text);
    // "1,000.1" has 7 characters: index 5 gives "." and index 1 gives ",", which is accepted.
    // Ungrouped, "1000.1" gives "." and "0", which is refused with both symbols kept. A text of
    // fewer than two characters leaves both empty and is refused as well.
    if (characters.size() >= 2) {
        result.detected.decimal = std::string(characters[characters.size() - 2]);
        result.detected.grouping = std::string(characters[1]);
    }
    const auto& [decimal, grouping] = result.detected;
    if (decimal == "." && grouping == ",") {
        result.accepted = true;
        result.decimalSymbol = DecimalSymbol::Point;
        result.groupingSymbol = GroupingSymbol::Comma;
    } else if (decimal == "," && grouping == ".") {
        result.accepted = true;
        result.decimalSymbol = DecimalSymbol::Comma;
        result.groupingSymbol = GroupingSymbol::Point;
    }
    return result;
}

// Needs no accepted result: the "." and "0" found in an ungrouped "1000.1" still give Point.
std::optional<DecimalSymbol> decimalSymbolOf(const DetectedSymbols& detected) {
    if (detected.decimal == ".") return DecimalSymbol::Point;
    if (detected.decimal == ",") return DecimalSymbol::Comma;
    return std::nullopt;
}

std::string mainConflictMessage(const DetectedSymbols& detected) {
    const std::string between = "     AND     ";
    return joinLines({
        "Number format conflict. LUMORA VEXIL WILL NOW CLOSE.",
        "",
        "TO SOLVE CONFLICT:",
        "",
        kControlPanelLine,
        "make one of the following number format selections",
        "",
        selectionLine("Selection 1:   ", ".", quoted(","), between),
        "",
        selectionLine("Selection 2:   ", ",", quoted("."), between),
        "",
        "Lumora Vexil works only under above number formats.",
        "",
        "Also, changing number format while Lumora Vexil is running will have unpredictable consequences.",
        "",
        "Presently your conflicting number format seems to be",
        "",
        selectionLine(std::string(22, ' '), detected.decimal, quoted(detected.grouping), between),
    });
}

std::string generatorConflictMessage(const DetectedSymbols& detected) {
    // A blank between quotes could not be told from another kind of blank or from nothing, so
    // these share one name; other symbols are shown quoted.
    const std::string grouping = isBlankSymbol(detected.grouping) ? "None/Space" : quoted(detected.grouping);
    return joinLines({
        "NUMBER FORMAT CONFLICT.",
        "vpoforge.exe will now close.",
        "",
        "TO SOLVE CONFLICT:",
        kControlPanelLine,
        "make ONE of the following number format selections",
        "",
        selectionLine("Selection 1:   ", ".", quoted(","), "     AND     "),
        selectionLine("Selection 2:   ", ",", quoted("."), "     AND     "),
        "",
        "Due to file parsing, vpoforge.exe and Lumora Vexil work only under above number formats.",
        "Use always same number format to execute Lumora Vexil.",
        "",
        "Presently your conflicting number format seems to be the following:",
        selectionLine(std::string(20, ' '), detected.decimal, grouping, "   AND   "),
    });
}

}  // namespace lumora
