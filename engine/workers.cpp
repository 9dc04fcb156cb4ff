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
constexpr auto kSpinTime = std::chrono::microseconds(200);

inline void cpu_pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Spins until `ready` holds or kSpinTime has passed; whether it holds.
template <typename Condition>
bool spin_until(Condition ready) {
    const auto deadline = std::chrono::steady_clock::now() + kSpinTime;
    do {
        for (int i = 0; i < 64; ++i) {
            if (ready()) return true;
            cpu_pause();
        }
        // On a machine with more runnable threads than processors, a thread
        // of this job may be waiting for this very processor.
        std::this_thread::yield();
    } while (std::chrono::steady_clock::now() < deadline);
    return ready();
}

}  // namespace

int available_threads() {
#if defined(__linux__)
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
#endif
    const unsigned processors = std::thread::hardware_concurrency();
    return processors > 0 ? static_cast<int>(processors) : 1;
}

int thread_cap(const char* text) {
    if (text == nullptr) return 0;
    const char* end = text + std::strlen(text);
    int value = 0;
    const auto [rest, error] = std::from_chars(text, end, value);
    // A number too large for an int caps nothing either.
    if (error != std::errc() || rest != end || value < 1) return 0;
    return value;
}

int construction_threads() {
    const int available = available_threads();
    const int cap = thread_cap(std::getenv("LUMORA_THREADS"));
    return cap > 0 ? std::min(cap, available) : available;
}

// One helper, on a cache line of its own: the caller posts its jobs to it
// alone, so a job for few threads wakes no other helper.
struct alignas(64) WorkerPool::Helper {
    std::thread thread;
    std::atomic<uint64_t> jobs{0};  // number of the last job posted to this helper
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable wake;
    bool sleeping = false;  // under mutex
};

WorkerPool::WorkerPool(int total) {
    for (int i = 1; i < total; ++i) {
        try {
            auto helper = std::make_unique<Helper>();
            Helper& self = *helper;
            self.thread = std::thread([this, &self, i] { loop(self, i); });
            helpers_.push_back(std::move(helper));
        } catch (const std::system_error&) {
            break;  // work with the threads we have
        }
    }
}

WorkerPool::~WorkerPool() {
    for (const auto& h : helpers_) {
        {
            std::lock_guard lock(h->mutex);
            h->stop.store(true);
        }
        h->wake.notify_one();
    }
    for (const auto& h : helpers_) h->thread.join();
}

// Joins the job numbered `job` if it is still open.
bool WorkerPool::join(uint32_t job) {
    uint64_t state = job_.load(std::memory_order_acquire);
    while ((state >> 32) == job && (state & kOpen) != 0) {
        if (job_.compare_exchange_weak(state, state + 1, std::memory_order_acq_rel, std::memory_order_acquire))
            return true;
    }
    return false;
}

void WorkerPool::finish_one() {
    const uint64_t left = job_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    // The last helper of a closed job tells the caller.
    if ((left & (kOpen - 1)) == 0 && (left & kOpen) == 0) {
        std::lock_guard lock(mutex_);
        done_.notify_one();
    }
}

void WorkerPool::keep_first_error() {
    std::lock_guard lock(mutex_);
    if (!error_) error_ = std::current_exception();
}

void WorkerPool::loop(Helper& self, int index) {
    uint64_t seen = 0;
    for (;;) {
        auto has_work = [&] { return self.jobs.load(std::memory_order_acquire) != seen || self.stop.load(); };
        if (!spin_until(has_work)) {
            std::unique_lock lock(self.mutex);
            self.sleeping = true;
            self.wake.wait(lock, has_work);
            self.sleeping = false;
        }
        if (self.stop.load()) return;
        seen = self.jobs.load(std::memory_order_acquire);
        if (!join(static_cast<uint32_t>(seen))) continue;  // over before this helper came
        try {
            (*task_)(index);
        } catch (...) {
            keep_first_error();
        }
        finish_one();
    }
}

void WorkerPool::run(int threads, const std::function<void(int)>& task) {
    threads = std::clamp(threads, 1, total());
    if (threads == 1) {
        task(0);
        return;
    }
    task_ = &task;
    error_ = nullptr;
    const uint32_t job = ++last_job_;
    job_.store(uint64_t{job} << 32 | kOpen, std::memory_order_release);
    for (int i = 0; i < threads - 1; ++i) {
        Helper& h = *helpers_[static_cast<std::size_t>(i)];
        bool asleep = false;
        {
            std::lock_guard lock(h.mutex);
            h.jobs.store(job, std::memory_order_release);
            asleep = h.sleeping;
        }
        if (asleep) h.wake.notify_one();
    }
    try {
        task(0);
    } catch (...) {
        keep_first_error();
    }
    // No helper joins from now on; those that did are finishing their part:
    // wait for them as they wait for work, spinning first.
    job_.fetch_and(~kOpen, std::memory_order_acq_rel);
    auto all_done = [&] { return (job_.load(std::memory_order_acquire) & (kOpen - 1)) == 0; };
    if (!spin_until(all_done)) {
        std::unique_lock lock(mutex_);
        done_.wait(lock, all_done);
    }
    std::exception_ptr error;
    {
        std::lock_guard lock(mutex_);
        error = error_;
        task_ = nullptr;
    }
    if (error) std::rethrow_exception(error);
}

void share_out(WorkerPool* pool, int threads, int count, const std::function<void(int)>& task) {
    if (pool == nullptr || threads <= 1) {
        for (int i = 0; i < count; ++i) task(i);
        return;
    }
    std::atomic<int> next{0};
    pool->run(threads, [&](int) {
        for (int i = next.fetch_add(1); i < count; i = next.fetch_add(1)) {
            try {
                task(i);
            } catch (...) {
                next.store(count);  // no point starting the rest
                throw;
            }
        }
    });
}

Ranges ranges_for(int threads, int64_t total) {
    const int64_t count = threads > 1 ? std::min<int64_t>(total, 64 * static_cast<int64_t>(threads)) : 1;
    return {total, static_cast<int>(std::max<int64_t>(count, 1))};
}

}  // namespace lumora::engine
