#include "workers.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif

namespace lumora::engine {

namespace {

// A construction hands out a job every few milliseconds; waking a sleeping
// thread costs far more than that on some machines (virtual ones above all),
// so a thread keeps looking for the next job (or for the end of the current
// one) this long before it sleeps.
constexpr auto kEspera = std::chrono::microseconds(200);

inline void pausa() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins until `listo` holds or kEspera has passed; whether it holds.
template <typename Condicion>
bool girar_hasta(Condicion listo) {
    const auto limite = std::chrono::steady_clock::now() + kEspera;
    do {
        for (int i = 0; i < 64; ++i) {
            if (listo()) return true;
            pausa();
        }
        // On a machine with more runnable threads than processors, a thread
        // of this job may be waiting for this very processor.
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < limite);
    return listo();
}

}  // namespace

int hilos_disponibles() {
#if defined(__linux__)
    cpu_set_t conjunto;
    CPU_ZERO(&conjunto);
    if (sched_getaffinity(0, sizeof conjunto, &conjunto) == 0) {
        const int cuenta = CPU_COUNT(&conjunto);
        if (cuenta > 0) return cuenta;
    }
#endif
    const unsigned procesadores = std::thread::hardware_concurrency();
    return procesadores > 0 ? static_cast<int>(procesadores) : 1;
}

int tope_de_hilos(const char* texto) {
    if (texto == nullptr) return 0;
    const char* fin = texto + std::strlen(texto);
    int valor = 0;
    const auto [resto, error] = std::from_chars(texto, fin, valor);
    // A number too large for an int caps nothing either.
    if (error != std::errc() || resto != fin || valor < 1) return 0;
    return valor;
}

int hilos_de_la_construccion() {
    const int disponibles = hilos_disponibles();
    const int tope = tope_de_hilos(std::getenv("LUMORA_THREADS"));
    return tope > 0 ? std::min(tope, disponibles) : disponibles;
}

// One helper, on a cache line of its own: the caller posts its jobs to it
// alone, so a job for few threads wakes no other helper.
struct alignas(64) Trabajadores::Ayudante {
    std::thread hilo;
    std::atomic<uint64_t> trabajos{0};  // jobs posted to this helper
    std::atomic<bool> parar{false};
    std::mutex mutex;
    std::condition_variable despertar;
    bool durmiendo = false;  // under mutex
};

Trabajadores::Trabajadores(int total) {
    for (int i = 1; i < total; ++i) {
        try {
            auto ayudante = std::make_unique<Ayudante>();
            Ayudante& yo = *ayudante;
            yo.hilo = std::thread([this, &yo, i] { bucle(yo, i); });
            ayudantes_.push_back(std::move(ayudante));
        } catch (const std::system_error&) {
            break;  // work with the threads we have
        }
    }
}

Trabajadores::~Trabajadores() {
    for (const auto& a : ayudantes_) {
        {
            std::lock_guard cerrojo(a->mutex);
            a->parar.store(true);
        }
        a->despertar.notify_one();
    }
    for (const auto& a : ayudantes_) a->hilo.join();
}

void Trabajadores::terminar_uno() {
    if (pendientes_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        std::lock_guard cerrojo(mutex_);
        hecho_.notify_one();
    }
}

void Trabajadores::bucle(Ayudante& yo, int indice) {
    uint64_t visto = 0;
    for (;;) {
        auto hay_trabajo = [&] { return yo.trabajos.load(std::memory_order_acquire) != visto || yo.parar.load(); };
        if (!girar_hasta(hay_trabajo)) {
            std::unique_lock cerrojo(yo.mutex);
            yo.durmiendo = true;
            yo.despertar.wait(cerrojo, hay_trabajo);
            yo.durmiendo = false;
        }
        if (yo.parar.load()) return;
        visto = yo.trabajos.load(std::memory_order_acquire);
        try {
            (*tarea_)(indice);
        } catch (...) {
            std::lock_guard cerrojo(mutex_);
            if (!error_) error_ = std::current_exception();
        }
        terminar_uno();
    }
}

void Trabajadores::en_hilos(int hilos, const std::function<void(int)>& tarea) {
    hilos = std::clamp(hilos, 1, total());
    if (hilos == 1) {
        tarea(0);
        return;
    }
    tarea_ = &tarea;
    error_ = nullptr;
    pendientes_.store(hilos - 1, std::memory_order_relaxed);
    for (int i = 0; i < hilos - 1; ++i) {
        Ayudante& a = *ayudantes_[static_cast<std::size_t>(i)];
        bool dormido = false;
        {
            std::lock_guard cerrojo(a.mutex);
            a.trabajos.fetch_add(1, std::memory_order_release);
            dormido = a.durmiendo;
        }
        if (dormido) a.despertar.notify_one();
    }
    try {
        tarea(0);
    } catch (...) {
        std::lock_guard cerrojo(mutex_);
        if (!error_) error_ = std::current_exception();
    }
    // The helpers are finishing their part: wait for them as they wait for
    // work, spinning first.
    std::exception_ptr error;
    if (!girar_hasta([&] { return pendientes_.load(std::memory_order_acquire) == 0; })) {
        std::unique_lock cerrojo(mutex_);
        hecho_.wait(cerrojo, [&] { return pendientes_.load(std::memory_order_acquire) == 0; });
    }
    {
        std::lock_guard cerrojo(mutex_);
        error = error_;
        tarea_ = nullptr;
    }
    if (error) std::rethrow_exception(error);
}

void repartir(Trabajadores* pool, int hilos, int cuenta, const std::function<void(int)>& tarea) {
    if (pool == nullptr || hilos <= 1) {
        for (int i = 0; i < cuenta; ++i) tarea(i);
        return;
    }
    std::atomic<int> siguiente{0};
    pool->en_hilos(hilos, [&](int) {
        for (int i = siguiente.fetch_add(1); i < cuenta; i = siguiente.fetch_add(1)) {
            try {
                tarea(i);
            } catch (...) {
                siguiente.store(cuenta);  // no point starting the rest
                throw;
            }
        }
    });
}

Tramos tramos(int hilos, int64_t total) {
    const int64_t cuantos = hilos > 1 ? std::min<int64_t>(total, 64 * static_cast<int64_t>(hilos)) : 1;
    return {total, static_cast<int>(std::max<int64_t>(cuantos, 1))};
}

}  // namespace lumora::engine
