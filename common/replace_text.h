// Plain text replacement, as used for default file names.
#pragma once

#include <string>
#include <string_view>

namespace lumora {

// Replaces every occurrence of `search` in `text`, left to right and without
// overlap, by `replacement`; exact, case-sensitive comparison.  An empty
// search text changes nothing.
void ReplaceText(std::string& text, std::string_view search, std::string_view replacement);

// Replaces the extension `extension` of the file name in `name` by
// `replacement`: only at the end of the name, before any trailing blanks
// (which stay), exact and case-sensitive.  A folder called "set.vpo" is not
// touched; a name with another extension is returned unchanged.
void ReplaceExtension(std::string& name, std::string_view extension, std::string_view replacement);

}  // namespace lumora
