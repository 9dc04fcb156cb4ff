/*
 * Edits strings in place: one function swaps all occurrences of a text, the other a name's ending.
 */
#include "common/replace_text.h"

namespace lumora {

void ReplaceText(std::string& text, std::string_view search, std::string_view replacement) {
    // An empty search would match at the same place for ever, since `from` would not advance.
    if (search.empty()) return;
    std::string result;
    std::size_t from = 0;
    for (auto at = text.find(search); at != std::string::npos; at = text.find(search, from)) {
        result.append(text, from, at - from);
        result += replacement;
        from = at + search.size();
    }
    result.append(text, from);
    text = std::move(result);
}

void ReplaceExtension(std::string& name, std::string_view extension, std::string_view replacement) {
    if (extension.empty()) return;
    const auto lastKept = name.find_last_not_of(' ');
    if (lastKept == std::string::npos) return;
    const std::size_t end = lastKept + 1;
    // For "set.vpo " end is 7, so positions 3 to 6 are replaced; the length test keeps the
    // subtraction from wrapping.
    if (end < extension.size() || std::string_view(name).substr(end - extension.size(), extension.size()) != extension)
        return;
    name.replace(end - extension.size(), extension.size(), replacement);
}

}  // namespace lumora
