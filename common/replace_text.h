// Plain text replacement, as used for default file names.
#pragma once

#include <string>
#include <string_view>

namespace lumora {

// Replaces every occurrence of `search` in `text`, left to right and without
// overlap, by `replacement`; exact, case-sensitive comparison.  An empty
// search text changes nothing.
void ReplaceText(std::string& text, std::string_view search, std::string_view replacement);

}  // namespace lumora
