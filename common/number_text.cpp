#include "common/number_text.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace lumora {
namespace {

// Room for the digits of the largest double in fixed notation.
constexpr std::size_t kFixedBufferSize = 400;

// True when `value` lies exactly halfway between two neighbours of
// `decimals` digits.  Such a value is j / 2^(decimals + 1) for an odd j, so
// scaling by that power of two (exact for a double) must give an odd whole
// number.
bool isExactHalf(double value, int decimals) {
    if (!std::isfinite(value)) return false;
    const double scaled = std::ldexp(value, decimals + 1);
    return std::isfinite(scaled) && scaled == std::trunc(scaled) && std::fmod(scaled, 2.0) != 0.0;
}

void appendFixed(std::string& out, double value, int decimals, DecimalSymbol decimal) {
    // to_chars rounds the exact binary value correctly but breaks ties to
    // even; the desktop's formatting, which the files follow, rounds them
    // away from zero.  The next double outward rounds the same way as that
    // tie does, and no other text lies between them.
    const double rounded = isExactHalf(value, decimals)
                               ? std::nextafter(value, std::copysign(std::numeric_limits<double>::infinity(), value))
                               : value;
    std::array<char, kFixedBufferSize> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded, std::chars_format::fixed, decimals);
    if (error != std::errc{}) return;
    std::string_view text(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
    // The sign follows the value, not its rounded text: -0.00003 is
    // "-0.0000", and a negative zero is no negative value.
    if (text.starts_with('-') && !(value < 0)) text.remove_prefix(1);
    const std::size_t start = out.size();
    out += text;
    if (decimal != DecimalSymbol::Point) {
        const auto point = out.find('.', start);
        if (point != std::string::npos) out[point] = symbolChar(decimal);
    }
}

bool onlyZeroDigits(std::string_view digits) { return digits.find_first_not_of("0.") == std::string_view::npos; }

}  // namespace

std::string formatFixed(double value, int decimals, DecimalSymbol decimal) {
    std::string text;
    appendFixed(text, value, decimals, decimal);
    return text;
}

void appendFixed4(std::string& out, double value, DecimalSymbol decimal) { appendFixed(out, value, 4, decimal); }

std::string formatFixed4(double value, DecimalSymbol decimal) { return formatFixed(value, 4, decimal); }

std::string formatGrouped4(double value, DecimalSymbol decimal, GroupingSymbol grouping) {
    const std::string plain = formatFixed4(value, decimal);
    const std::size_t signLength = plain.starts_with('-') ? 1 : 0;
    const std::size_t integerEnd = plain.find(symbolChar(decimal));
    if (integerEnd == std::string::npos) return plain;  // inf or nan
    const std::size_t integerDigits = integerEnd - signLength;
    std::string grouped = plain.substr(0, signLength);
    for (std::size_t i = 0; i < integerDigits; ++i) {
        if (i > 0 && (integerDigits - i) % 3 == 0) grouped += symbolChar(grouping);
        grouped += plain[signLength + i];
    }
    grouped += plain.substr(integerEnd);
    return grouped;
}

std::string formatPercentage(double value, DecimalSymbol decimal) { return formatFixed(value, 2, decimal); }

std::string formatStripWidth(double value, DecimalSymbol decimal) { return formatFixed(value, 3, decimal); }

std::optional<float> parseComponent(std::string_view field, DecimalSymbol decimal) {
    if (field.starts_with('+')) field.remove_prefix(1);
    const bool negative = field.starts_with('-');
    const char symbol = symbolChar(decimal);
    const std::string_view magnitudeText = field.substr(negative ? 1 : 0);
    if (magnitudeText.find_first_not_of(symbol == '.' ? "0123456789." : "0123456789,") != std::string_view::npos)
        return std::nullopt;
    std::string text(field);
    const auto at = text.find(symbol);
    if (at != std::string::npos) {
        if (text.find(symbol, at + 1) != std::string::npos) return std::nullopt;
        text[at] = '.';
    }

    float value = 0;
    const char* const first = text.data();
    const char* const last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (end != last) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Underflow reads as zero; overflow is no number of this system.
        const std::string_view magnitude = std::string_view(text).substr(negative ? 1 : 0);
        const auto point = magnitude.find('.');
        if (!onlyZeroDigits(magnitude.substr(0, point))) return std::nullopt;
        return negative ? -0.0f : 0.0f;
    }
    if (error != std::errc{}) return std::nullopt;
    return value;
}

}  // namespace lumora
