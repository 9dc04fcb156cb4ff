// The line grammar of vpo files, shared by the training, test and weight-file
// readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/number_format.h"

namespace lumora {

// Tabs become spaces, the line is trimmed of spaces, and a "//" comment is
// cut off together with the spaces before it.
void StripComment(std::string& line);

// Not empty and only ASCII digits.
bool IsDigitString(std::string_view field);

// The character test of a component field: an optional leading "+" or "-",
// digits, at most one decimal symbol; a lone symbol or sign fails, and so
// does the grouping symbol anywhere.  A field that passes can still be no
// number ("-." or a magnitude beyond the float range): parseComponent()
// tells that.
bool IsComponentToken(std::string_view field, DecimalSymbol decimal, GroupingSymbol grouping);

// Splits a stripped line at every single space.  Consecutive spaces leave
// empty fields, which keep their place in the numbering.
std::vector<std::string_view> splitFields(std::string_view line);

}  // namespace lumora
