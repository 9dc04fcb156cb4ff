/*
 * Both functions look for the last dot of a name, but only the kind lookup trims spaces first.
 */
#include "weights/network_file_name.h"

#include "common/trim_text.h"

namespace lumora {
NetworkFileKindResult NetworkFileKind(std::string_view name) {
    const std::string_view trimmed = trimSpaces(name);
    const auto dot = trimmed.rfind('.');
    // Without a dot the whole name is compared, and neither extension can match it.
    const std::string_view extension = dot == std::string_view::npos ? trimmed : trimmed.substr(dot);
    if (extension == ".sgm") return {".sgm", "SNN"};
    if (extension == ".hvs") return {".hvs", "PNN"};
    return {};
}

std::string StripExtension(std::string_view name) {
    const auto dot = name.rfind('.');
    const auto separator = name.find_last_of("/\\");
    // "a.b/net" stays whole, its last dot being in the folder; "net.v2.hvs" becomes "net.v2".
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
        return std::string(name);
    return std::string(name.substr(0, dot));
}

}  // namespace lumora
