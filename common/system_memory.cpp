/*
 * Asks the operating system how much memory can still be had: one call on Windows, elsewhere
 * /proc/meminfo combined with the process's address-space limit.
 */
#include "common/system_memory.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/resource.h>
#endif

namespace lumora {

namespace {

#if !defined(_WIN32)
// MemAvailable of /proc/meminfo, in bytes.
std::optional<std::uint64_t> memAvailable() {
    std::ifstream meminfo("/proc/meminfo");
    std::string line;
    while (std::getline(meminfo, line)) {
        if (line.rfind("MemAvailable:", 0) != 0) continue;
        // 13 is the length of "MemAvailable:"; the extraction skips the blanks before the number.
        std::istringstream fields(line.substr(13));
        std::uint64_t kilobytes = 0;
        if (fields >> kilobytes) return kilobytes * 1024;
    }
    return std::nullopt;
}
#endif

}  // namespace

std::optional<std::uint64_t> availableMemoryBytes() {
#if defined(_WIN32)
    MEMORYSTATUSEX status{};
    // The call fails unless the structure's size is set first.
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) == 0) return std::nullopt;
    return static_cast<std::uint64_t>(status.ullAvailPhys);
#else
    std::optional<std::uint64_t> available = memAvailable();
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const auto cap = static_cast<std::uint64_t>(limit.rlim_cur);
        // 8 GiB available under a 2 GiB limit gives 2 GiB; without a system figure the limit
        // stands alone.
        available = available ? std::min(*available, cap) : cap;
    }
    return available;
#endif
}

}  // namespace lumora
