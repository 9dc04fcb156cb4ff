// Helper threads for the inner loops of one construction.  They are started
// by a construction that is large enough to need them and joined before
// CalcularRed returns; the caller's thread always takes part in the work.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace lumora::engine {

// Processors this process may run on (its CPU affinity), at least 1.
int hilos_disponibles();

class Trabajadores {
public:
    // `total` threads in all, the caller's included: starts total - 1 helpers
    // (fewer if the system refuses to start more).
    explicit Trabajadores(int total);
    ~Trabajadores();
    Trabajadores(const Trabajadores&) = delete;
    Trabajadores& operator=(const Trabajadores&) = delete;

    // Threads taking part, the caller's included.
    int total() const { return static_cast<int>(helpers_.size()) + 1; }

    // Runs tarea(0) .. tarea(count - 1), each once, on all threads; returns
    // when every one has finished.  Rethrows the first exception thrown.
    void ejecutar(int count, const std::function<void(int)>& tarea);

private:
    void bucle();
    void trabajar();
    bool esperar_trabajo(uint64_t visto);

    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    const std::function<void(int)>* tarea_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_{0};
    std::atomic<int> busy_{0};        // helpers still working on the current job
    std::atomic<uint64_t> job_{0};    // increases with every job
    std::atomic<bool> stopping_{false};
    int sleeping_ = 0;                // helpers blocked on wake_, under mutex_
    std::exception_ptr error_;
};

// Runs tarea(0 .. count - 1) on the pool, or in order on this thread.
void repartir(Trabajadores* pool, int count, const std::function<void(int)>& tarea);

// Splits [0, total) into `cuantos` consecutive ranges; range i is [inicio(i), inicio(i + 1)).
struct Tramos {
    int64_t total;
    int cuantos;
    int64_t inicio(int i) const { return total * i / cuantos; }
};

// Many more runs than threads, so that runs of uneven cost even out; one run
// without a pool.
Tramos tramos(Trabajadores* pool, int64_t total);

}  // namespace lumora::engine
