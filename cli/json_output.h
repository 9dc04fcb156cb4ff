// JSON output of the commands, through nlohmann-json with keys in the order
// they are added.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace lumora::cli {

using Json = nlohmann::ordered_json;

// A 32-bit value as the double whose shortest text is the float's own
// shortest text (57.2307, not 57.23070144653320); null when not finite.
Json floatJson(float value);

// `value` rounded to `decimals` digits after the point.
Json fixedJson(double value, int decimals);

// One line: the object's text and a line feed.
std::string jsonLine(const Json& json);

}  // namespace lumora::cli
