/*
 * Rounds numbers by writing them as decimal text and reading that back as a double. The result is
 * a number, not text, so trailing zeros are lost: 0.5 with 4 decimals is printed as 0.5.
 */
#include "cli/json_output.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace lumora::cli {

Json floatJson(float value) {
    if (!std::isfinite(value)) return nullptr;
    char text[32];
    // One byte is held back for the terminator strtod needs.
    const auto [end, error] = std::to_chars(text, text + sizeof text - 1, value);
    *end = '\0';
    return std::strtod(text, nullptr);
}

Json fixedJson(double value, int decimals) {
    if (!std::isfinite(value)) return nullptr;
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, decimals);
    *end = '\0';
    return std::strtod(text, nullptr);
}

std::string jsonLine(const Json& json) {
    // Invalid UTF-8 in a file name is replaced rather than thrown over.
    return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace lumora::cli
