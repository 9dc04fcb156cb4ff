/*
 * Builds the text of a JSON object by appending to one string. Each add writes the key through
 * addKey, then its value, and returns the object so that calls can be chained. The closing brace
 * is added only by text(), so the object can still grow afterwards.
 */
#include "cli/json_object.h"

#include <array>
#include <charconv>
#include <cmath>

namespace lumora::cli {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    constexpr std::string_view kHex = "0123456789abcdef";
                    out += "\\u00";
                    out += kHex[static_cast<unsigned char>(c) >> 4];
                    out += kHex[static_cast<unsigned char>(c) & 0xF];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

void JsonObject::addKey(std::string_view key) {
    // The body starts as a lone brace, so a longer one already has a field and needs a comma.
    if (body_.size() > 1) body_ += ',';
    body_ += jsonString(key);
    body_ += ':';
}

JsonObject& JsonObject::add(std::string_view key, std::string_view text) {
    addKey(key);
    body_ += jsonString(text);
    return *this;
}

JsonObject& JsonObject::add(std::string_view key, int value) {
    addKey(key);
    body_ += std::to_string(value);
    return *this;
}

JsonObject& JsonObject::add(std::string_view key, float value) {
    addKey(key);
    if (!std::isfinite(value)) {
        body_ += "null";
        return *this;
    }
    std::array<char, 64> buffer{};
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    body_.append(buffer.data(), error == std::errc{} ? end : buffer.data());
    return *this;
}

JsonObject& JsonObject::addFixed(std::string_view key, double value, int decimals) {
    addKey(key);
    // JSON has no infinity or NaN.
    if (!std::isfinite(value)) {
        body_ += "null";
        return *this;
    }
    // The largest double has 309 digits before the point.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, decimals);
    body_.append(buffer.data(), error == std::errc{} ? end : buffer.data());
    return *this;
}

}  // namespace lumora::cli
