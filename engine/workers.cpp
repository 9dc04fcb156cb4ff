#include "workers.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#if defined(__linux__)
#include <sched.h>
#endif

namespace lumora::engine {

namespace {

// A construction hands out a job every few milliseconds; waking a sleeping
// thread costs far more than that on some machines (virtual ones above all),
// so a helper keeps looking for the next job this long before it sleeps.
constexpr auto kSpin = std::chrono::microseconds(200);

inline void pausa() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

}  // namespace

int hilos_disponibles() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
#endif
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware > 0 ? static_cast<int>(hardware) : 1;
}

Trabajadores::Trabajadores(int total) {
    for (int i = 1; i < total; ++i) {
        try {
            helpers_.emplace_back([this] { bucle(); });
        } catch (const std::system_error&) {
            break;  // work with the threads we have
        }
    }
}

Trabajadores::~Trabajadores() {
    {
        std::lock_guard lock(mutex_);
        stopping_.store(true);
    }
    wake_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

void Trabajadores::trabajar() {
    for (int i = next_.fetch_add(1); i < count_; i = next_.fetch_add(1)) {
        try {
            (*tarea_)(i);
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!error_) error_ = std::current_exception();
            next_.store(count_);  // no point starting the rest
        }
    }
}

// Waits until a job newer than `visto` is posted; false when stopping.
bool Trabajadores::esperar_trabajo(uint64_t visto) {
    const auto until = std::chrono::steady_clock::now() + kSpin;
    do {
        for (int i = 0; i < 64; ++i) {
            if (job_.load(std::memory_order_acquire) != visto || stopping_.load()) return !stopping_.load();
            pausa();
        }
    } while (std::chrono::steady_clock::now() < until);
    std::unique_lock lock(mutex_);
    ++sleeping_;
    wake_.wait(lock, [&] { return stopping_.load() || job_.load() != visto; });
    --sleeping_;
    return !stopping_.load();
}

void Trabajadores::bucle() {
    uint64_t visto = 0;
    for (;;) {
        if (!esperar_trabajo(visto)) return;
        visto = job_.load(std::memory_order_acquire);
        trabajar();
        if (busy_.fetch_sub(1, std::memory_order_acq_rel) == 1) {
            std::lock_guard lock(mutex_);
            done_.notify_one();
        }
    }
}

void Trabajadores::ejecutar(int count, const std::function<void(int)>& tarea) {
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        tarea_ = &tarea;
        count_ = count;
        next_.store(0);
        error_ = nullptr;
        busy_.store(static_cast<int>(helpers_.size()));
        job_.fetch_add(1, std::memory_order_release);
        wake = sleeping_ > 0;
    }
    if (wake) wake_.notify_all();
    trabajar();
    // The helpers are finishing their last tasks: wait for them as they wait
    // for work, spinning first.
    const auto until = std::chrono::steady_clock::now() + kSpin;
    while (busy_.load(std::memory_order_acquire) != 0 && std::chrono::steady_clock::now() < until)
        for (int i = 0; i < 64; ++i) pausa();
    std::exception_ptr error;
    {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return busy_.load() == 0; });
        error = error_;
        tarea_ = nullptr;
    }
    if (error) std::rethrow_exception(error);
}

void repartir(Trabajadores* pool, int count, const std::function<void(int)>& tarea) {
    if (pool != nullptr) {
        pool->ejecutar(count, tarea);
    } else {
        for (int i = 0; i < count; ++i) tarea(i);
    }
}

Tramos tramos(Trabajadores* pool, int64_t total) {
    const int64_t cuantos = pool != nullptr ? std::min<int64_t>(total, 64 * pool->total()) : 1;
    return {total, static_cast<int>(std::max<int64_t>(cuantos, 1))};
}

}  // namespace lumora::engine
