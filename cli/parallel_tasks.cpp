/*
 * Runs numbered tasks in forked children and gathers each one's text through a pipe of its own.
 * runTasks keeps the running children by task number, polls their read ends and appends what
 * arrives; at end of file it hands the child to collect, whose reading of the exit status decides
 * whether the text counts. Changes a task makes in a child stay in that child, so the text is its
 * way back, while the finished callback runs in the parent and may change the parent's state.
 */
#include "cli/parallel_tasks.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <new>
#include <thread>
#include <vector>

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace lumora::cli {
namespace {

struct Child {
    pid_t pid = -1;
    int fd = -1;
    std::string text;
};

bool writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        // One write may take fewer bytes than asked, so the loop goes on from done until the whole
        // text is out.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// In the child: run the task and leave without running the parent's exit
// handlers or flushing its stdio buffers.
[[noreturn]] void runChild(int fd, int number, const std::function<std::string(int)>& task) {
    // The exit status is the child's only word on failure: 0 for a full text, 3 for a text not
    // written, 4 for lack of memory and 5 for another exception. endText gives 4 a message of its
    // own.
    int status = 0;
    try {
        status = writeAll(fd, task(number)) ? 0 : 3;
    } catch (const std::bad_alloc&) {
        status = 4;
    } catch (...) {
        status = 5;
    }
    ::close(fd);
    ::_exit(status);
}

std::string endText(int status) {
    if (WIFSIGNALED(status)) return std::string("a build process was ended by signal ") + ::strsignal(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 4) return "a build process ran out of memory";
    return "a build process failed";
}

TaskResult collect(Child& child) {
    ::close(child.fd);
    int status = 0;
    // An interrupted wait must be repeated: status still holds 0 then, which would read as a clean
    // exit.
    while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return {true, std::move(child.text)};
    return {false, endText(status)};
}

}  // namespace

int usableProcessors() {
    cpu_set_t set;
    // The affinity mask counts the processors granted to this process, which may be fewer than the
    // machine has; the fallback may report 0, hence the floor of 1.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

void runTasks(int count, int jobs, const std::function<std::string(int)>& task,
              const std::function<void(int, const TaskResult&)>& finished) {
    // Without a child, an exception thrown by the task goes straight to the caller instead of
    // becoming a failed result.
    if (jobs <= 1) {
        for (int k = 0; k < count; ++k) finished(k, {true, task(k)});
        return;
    }
    std::map<int, Child> running;  // by task number
    int next = 0;
    while (next < count || !running.empty()) {
        // Tops the set up to the limit: with 5 tasks and 2 jobs, tasks 0 and 1 start, and task 2
        // starts once either has ended.
        while (next < count && static_cast<int>(running.size()) < jobs) {
            int fds[2];
            if (::pipe(fds) != 0) break;
            std::fflush(nullptr);  // nothing buffered is written twice
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                runChild(fds[1], next, task);
            }
            ::close(fds[1]);
            if (pid < 0) {
                ::close(fds[0]);
                break;
            }
            // The parent has closed its write end by now, so later children do not inherit it, and
            // end of file on this pipe means that this child is done writing.
            running[next++] = Child{pid, fds[0], {}};
        }
        if (running.empty()) {
            // No child could be started: run the next task here.
            finished(next, {true, task(next)});
            ++next;
            continue;
        }
        std::vector<pollfd> polled;
        std::vector<int> numbers;
        for (const auto& [number, child] : running) {
            polled.push_back({child.fd, POLLIN, 0});
            numbers.push_back(number);
        }
        if (::poll(polled.data(), polled.size(), -1) < 0) continue;  // EINTR
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (polled[i].revents == 0) continue;
            Child& child = running[numbers[i]];
            char buffer[4096];
            // One read per round is enough, since poll reports the pipe again while data remains;
            // 0 bytes means end of file.
            const ssize_t n = ::read(child.fd, buffer, sizeof buffer);
            if (n > 0) {
                child.text.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            // The result must be taken before the erase, because child refers to the map's entry.
            const TaskResult result = collect(child);
            running.erase(numbers[i]);
            finished(numbers[i], result);
        }
    }
}

}  // namespace lumora::cli
