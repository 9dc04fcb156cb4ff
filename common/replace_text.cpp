#include "common/replace_text.h"

namespace lumora {

void ReplaceText(std::string& text, std::string_view search, std::string_view replacement) {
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

}  // namespace lumora
