// One flat JSON object, written field by field.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lumora::cli {

class JsonObject {
public:
    JsonObject& add(std::string_view key, std::string_view text);
    JsonObject& add(std::string_view key, const char* text) { return add(key, std::string_view(text)); }
    JsonObject& add(std::string_view key, int value);
    // The shortest text that reads back as the same float; null when not finite.
    JsonObject& add(std::string_view key, float value);
    // A number with `decimals` digits after the point.
    JsonObject& addFixed(std::string_view key, double value, int decimals);

    // "{...}" followed by a line feed.
    std::string text() const { return body_ + "}\n"; }

private:
    void addKey(std::string_view key);

    std::string body_ = "{";
};

// `text` as a JSON string literal, quotes included.
std::string jsonString(std::string_view text);

}  // namespace lumora::cli
