// Helper threads for the inner loops of one construction.  They are started
// by a construction that is large enough to need them and joined before
// CalcularRed returns; the caller's thread always takes part in the work.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora::engine {

// Processors this process may run on (its CPU affinity), at least 1.
int hilos_disponibles();

// The cap that the text of LUMORA_THREADS sets: a whole number from 1 on, or
// 0 (no cap) for anything else, a missing text included.
int tope_de_hilos(const char* texto);

// The threads a construction started now may use: its CPU affinity, capped
// by LUMORA_THREADS as the environment holds it at this moment.
int hilos_de_la_construccion();

class Trabajadores {
public:
    // `total` threads in all, the caller's included: starts total - 1 helpers
    // (fewer if the system refuses to start more).
    explicit Trabajadores(int total);
    ~Trabajadores();
    Trabajadores(const Trabajadores&) = delete;
    Trabajadores& operator=(const Trabajadores&) = delete;

    // Threads taking part, the caller's included.
    int total() const { return static_cast<int>(ayudantes_.size()) + 1; }

    // Runs tarea(0) on the calling thread and tarea(1) .. tarea(hilos - 1) on
    // as many helpers, at once; returns when every one has returned.  The
    // other helpers are not woken.  Rethrows the first exception thrown.
    void en_hilos(int hilos, const std::function<void(int)>& tarea);

private:
    struct Ayudante;
    void bucle(Ayudante& yo, int indice);
    void terminar_uno();

    std::vector<std::unique_ptr<Ayudante>> ayudantes_;
    const std::function<void(int)>* tarea_ = nullptr;
    std::atomic<int> pendientes_{0};  // helpers still working on the current job
    std::mutex mutex_;
    std::condition_variable hecho_;
    bool caller_esperando_ = false;   // under mutex_
    std::exception_ptr error_;        // under mutex_
};

// Runs tarea(0 .. cuenta - 1), each once, shared out over `hilos` threads of
// the pool (taken one index at a time), or in order on this thread when there
// is no pool.
void repartir(Trabajadores* pool, int hilos, int cuenta, const std::function<void(int)>& tarea);

// Splits [0, total) into `cuantos` consecutive ranges; range i is [inicio(i), inicio(i + 1)).
struct Tramos {
    int64_t total;
    int cuantos;
    int64_t inicio(int i) const { return total * i / cuantos; }
};

// Many more ranges than threads, so that ranges of uneven cost even out; one
// range for one thread.
Tramos tramos(int hilos, int64_t total);

}  // namespace lumora::engine
