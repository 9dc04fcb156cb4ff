// Independent tasks run side by side in child processes.  The engine holds
// its result in process-wide state, so builds cannot share one process;
// forked children each run one task with the parent's loaded engine and
// data, and hand back a text.
#pragma once

#include <functional>
#include <string>

namespace lumora::cli {

// What a task hands back, or why it gave nothing.
struct TaskResult {
    bool ok = false;
    std::string text;  // the task's text; or the reason it failed (a signal, a lost pipe)
};

// Runs task 0 .. count - 1, at most `jobs` at a time (1: one after another
// in this process, no child).  `finished` is called in this process, in the
// order the tasks end; a task whose child died or gave nothing back is not
// ok, and its text says why.  Each task's text depends only on its number,
// so the results are those of a serial run whatever `jobs` is.  SIGINT,
// SIGTERM or SIGHUP to this process ends and reaps the children before the
// process dies of it, and a child dies with its parent.
void runTasks(int count, int jobs, const std::function<std::string(int)>& task,
              const std::function<void(int, const TaskResult&)>& finished);

// The processors this process may run on.
int usableProcessors();

}  // namespace lumora::cli
