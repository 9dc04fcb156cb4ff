#include "large_pages.h"

#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace lumora::engine {

namespace {

// The large page of x86-64 and of most 64-bit ARM systems; where the system
// has another size, the hint is only less effective.
inline constexpr std::size_t kPaginaGrande = std::size_t{2} << 20;
inline constexpr std::size_t kLinea = 64;

}  // namespace

void* reservar_paginas_grandes(std::size_t bytes) {
    const std::size_t alineacion = bytes >= kPaginaGrande ? kPaginaGrande : kLinea;
    if (bytes > std::numeric_limits<std::size_t>::max() - alineacion) throw std::bad_alloc();
    const std::size_t redondeado = (bytes + alineacion - 1) / alineacion * alineacion;
    void* memoria = std::aligned_alloc(alineacion, redondeado == 0 ? alineacion : redondeado);
    if (memoria == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only a hint: without large pages the memory is the same, only slower to walk.
    if (alineacion == kPaginaGrande) madvise(memoria, redondeado, MADV_HUGEPAGE);
#endif
    return memoria;
}

void liberar_paginas_grandes(void* memoria) noexcept { std::free(memoria); }

}  // namespace lumora::engine
