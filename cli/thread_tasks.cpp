/*
 * Runs numbered tasks on worker threads and hands each outcome to the calling thread. Workers draw
 * the next index from a shared counter and queue their results; the caller takes these one by one
 * and reports them. One mutex guards both the counter and the queue.
 */
#include "cli/thread_tasks.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace lumora::cli {
namespace {

ThreadTaskResult runOne(const std::function<std::string(int)>& task, int index) {
    try {
        return {true, task(index)};
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base class, whose handler would give the library's
        // own wording.
        return {false, "not enough memory"};
    } catch (const std::exception& e) {
        return {false, e.what()};
    }
}

}  // namespace

int usableProcessors() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    // hardware_concurrency may return 0 when the count is unknown, so it is raised to 1.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void runTasksOnThreads(int count, int jobs, const std::function<std::string(int)>& task,
                       const std::function<void(int, const ThreadTaskResult&)>& finished) {
    if (jobs <= 1 || count <= 1) {
        for (int i = 0; i < count; ++i) finished(i, runOne(task, i));
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    std::deque<std::pair<int, ThreadTaskResult>> results;  // under mutex
    int next = 0;                                          // under mutex
    const auto work = [&] {
        for (;;) {
            int index = 0;
            {
                const std::lock_guard lock(mutex);
                if (next == count) return;
                index = next++;
            }
            ThreadTaskResult result = runOne(task, index);
            const std::lock_guard lock(mutex);
            results.emplace_back(index, std::move(result));
            done.notify_one();
        }
    };
    std::vector<std::thread> workers;
    for (int k = 0; k < std::min(jobs, count); ++k) workers.emplace_back(work);
    // Each index yields exactly one result, so counting to `count` ends the loop without a stop
    // signal. The lock is released before `finished` runs, so a slow callback does not hold up the
    // workers.
    for (int reported = 0; reported < count; ++reported) {
        std::unique_lock lock(mutex);
        done.wait(lock, [&] { return !results.empty(); });
        auto [index, result] = std::move(results.front());
        results.pop_front();
        lock.unlock();
        finished(index, result);
    }
    for (auto& worker : workers) worker.join();
}

}  // namespace lumora::cli
