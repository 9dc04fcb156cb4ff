// Independent tasks side by side on threads of this process: the core's
// builds hold no process-wide state, so cv's folds share one process and
// nothing is forked.
#pragma once

#include <functional>
#include <string>

namespace lumora::cli {

// Runs task 0 .. count - 1, at most `jobs` at a time (1: one after another
// on this thread).  `finished` is called on this thread, in the order the
// tasks end.  Each task's text depends only on its number, so the results
// are those of a serial run whatever `jobs` is.  A task that throws hands
// back its reason as a failure.
struct ThreadTaskResult {
    bool ok = false;
    std::string text;  // the task's text, or why it failed
};
void runTasksOnThreads(int count, int jobs, const std::function<std::string(int)>& task,
                       const std::function<void(int, const ThreadTaskResult&)>& finished);

// The processors this process may run on.
int usableProcessors();

}  // namespace lumora::cli
