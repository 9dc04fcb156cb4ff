// A path as the UTF-8 text that messages and reports show.
#pragma once

#include <filesystem>
#include <string>

namespace lumora {

inline std::string pathText(const std::filesystem::path& path) {
    const auto utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}

}  // namespace lumora
