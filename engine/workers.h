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
int available_threads();

// The cap that the text of LUMORA_THREADS sets: a whole number from 1 on, or
// 0 (no cap) for anything else, a missing text included.
int thread_cap(const char* text);

// The threads a construction started now may use: its CPU affinity, capped
// by LUMORA_THREADS as the environment holds it at this moment.
int construction_threads();

class WorkerPool {
public:
    // `total` threads in all, the caller's included: starts total - 1 helpers
    // (fewer if the system refuses to start more).
    explicit WorkerPool(int total);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Threads taking part, the caller's included.
    int total() const { return static_cast<int>(helpers_.size()) + 1; }

    // Runs task(0) on the calling thread and task(1) .. task(threads - 1) on
    // as many helpers, at once, for tasks that share out their work among
    // themselves: a helper that comes to the job only after task(0) has
    // returned skips it, so that a helper the system has put aside does not
    // hold up the job; every task that started has returned when run does.
    // The other helpers are not woken.  Rethrows the first exception thrown.
    void run(int threads, const std::function<void(int)>& task);

private:
    struct Helper;
    void loop(Helper& self, int index);
    bool join(uint32_t job);
    void finish_one();
    void keep_first_error();

    std::vector<std::unique_ptr<Helper>> helpers_;
    const std::function<void(int)>* task_ = nullptr;
    // The current job: its number (high 32 bits), whether helpers may still
    // join it (kOpen) and how many helpers are working on it (low bits).
    static constexpr uint64_t kOpen = uint64_t{1} << 31;
    std::atomic<uint64_t> job_{0};
    uint32_t last_job_ = 0;
    std::mutex mutex_;
    std::condition_variable done_;
    std::exception_ptr error_;  // under mutex_
};

// Runs task(0 .. count - 1), each once, shared out over `threads` threads of
// the pool (taken one index at a time), or in order on this thread when there
// is no pool.
void share_out(WorkerPool* pool, int threads, int count, const std::function<void(int)>& task);

// Splits [0, total) into `count` consecutive ranges; range i is [begin(i), begin(i + 1)).
struct Ranges {
    int64_t total;
    int count;
    int64_t begin(int i) const { return total * i / count; }
};

// Many more ranges than threads, so that ranges of uneven cost even out; one
// range for one thread.
Ranges ranges_for(int threads, int64_t total);

}  // namespace lumora::engine
