// Memory for the construction's largest arrays (the tables and each pair's
// carried state), in the system's large pages where it offers them.  A step
// reads these arrays all over: with small pages, at a few thousand vectors,
// nearly every pair visited misses the processor's address cache.
#pragma once

#include <cstddef>
#include <limits>
#include <new>
#include <utility>

namespace lumora::engine {

// At least `bytes` bytes, aligned for any type; throws std::bad_alloc.
void* reservar_paginas_grandes(std::size_t bytes);
void liberar_paginas_grandes(void* memoria) noexcept;

struct LiberarPaginasGrandes {
    void operator()(void* memoria) const noexcept { liberar_paginas_grandes(memoria); }
};

// For arrays of plain records (every bit pattern a valid value).
template <typename T>
struct AsignadorDePaginasGrandes {
    using value_type = T;

    AsignadorDePaginasGrandes() = default;
    template <typename U>
    AsignadorDePaginasGrandes(const AsignadorDePaginasGrandes<U>&) noexcept {}

    T* allocate(std::size_t cuenta) {
        if (cuenta > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(reservar_paginas_grandes(cuenta * sizeof(T)));
    }
    void deallocate(T* memoria, std::size_t) noexcept { liberar_paginas_grandes(memoria); }

    // New entries are left as the memory is: their owner fills them, on
    // every thread at once, rather than have one thread write and fault in
    // every page first.
    template <typename U>
    void construct(U*) noexcept {}
    template <typename U, typename... Argumentos>
    void construct(U* donde, Argumentos&&... argumentos) {
        ::new (static_cast<void*>(donde)) U(std::forward<Argumentos>(argumentos)...);
    }

    template <typename U>
    friend bool operator==(const AsignadorDePaginasGrandes&, const AsignadorDePaginasGrandes<U>&) noexcept {
        return true;
    }
};

}  // namespace lumora::engine
