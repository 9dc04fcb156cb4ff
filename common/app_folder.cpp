/*
 * Asks the system for the running program's own path and strips the file name, with the current
 * folder as fallback.
 */
#include "common/app_folder.h"

#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace lumora {

std::filesystem::path applicationFolder() {
    std::error_code ec;
#if defined(_WIN32)
    wchar_t buffer[32768];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, static_cast<DWORD>(std::size(buffer)));
    // A length equal to the buffer size means a truncated path, so it is not used.
    if (length > 0 && length < std::size(buffer)) return std::filesystem::path(buffer).parent_path();
#else
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return exe.parent_path();
#endif
    return std::filesystem::current_path(ec);
}

}  // namespace lumora
