// How much memory this process can still get, as the system reports it.
#pragma once

#include <cstdint>
#include <optional>

namespace lumora {

// The memory available to this process in bytes: the system's available
// memory, lowered to the address-space limit when one is set.  Empty when
// the system does not say.
std::optional<std::uint64_t> availableMemoryBytes();

}  // namespace lumora
