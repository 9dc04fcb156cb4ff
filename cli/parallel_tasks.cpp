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
#include <sys/prctl.h>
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

// The signals that end a run from outside.  While children build, the
// parent holds them blocked except inside its wait, so that it ends and
// reaps the children before it dies of the signal itself.
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t endingSignal = 0;

void noteEndingSignal(int signal) { endingSignal = signal; }

class EndingSignals {
public:
    EndingSignals() {
        endingSignal = 0;
        sigemptyset(&ending_);
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i) {
            ::sigaction(kEndingSignals[i], nullptr, &oldActions_[i]);
            // A signal the caller ignores (nohup) stays ignored.
            if (oldActions_[i].sa_handler != SIG_IGN) sigaddset(&ending_, kEndingSignals[i]);
        }
        ::pthread_sigmask(SIG_BLOCK, nullptr, &oldMask_);
        install();
    }
    ~EndingSignals() { restore(); }
    EndingSignals(const EndingSignals&) = delete;
    EndingSignals& operator=(const EndingSignals&) = delete;

    // The mask to wait under: the caller's, so that an ending signal wakes the wait.
    const sigset_t* waitMask() const { return &oldMask_; }

    // Noted, not acted on, outside the wait.
    void install() const {
        struct sigaction action {};
        action.sa_handler = noteEndingSignal;
        sigemptyset(&action.sa_mask);
        for (const int s : kEndingSignals)
            if (sigismember(&ending_, s)) ::sigaction(s, &action, nullptr);
        ::pthread_sigmask(SIG_BLOCK, &ending_, nullptr);
    }

    // As the caller had them: in a child, around a task run here, and
    // before the parent dies.
    void restore() const {
        for (std::size_t i = 0; i < std::size(kEndingSignals); ++i)
            if (sigismember(&ending_, kEndingSignals[i])) ::sigaction(kEndingSignals[i], &oldActions_[i], nullptr);
        ::pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
    }

private:
    sigset_t ending_{};
    sigset_t oldMask_{};
    struct sigaction oldActions_[std::size(kEndingSignals)] {};
};

// In the child: run the task and leave without running the parent's exit
// handlers or flushing its stdio buffers.  A child whose parent died (even
// of SIGKILL, which no handler sees) is ended with it.
[[noreturn]] void runChild(int fd, int number, const std::function<std::string(int)>& task, pid_t parent,
                           const EndingSignals& signals) {
    signals.restore();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(6);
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

// Ends every child, waits for each, and dies of `signal` as the parent
// would have without its handler.
[[noreturn]] void endRun(std::map<int, Child>& running, const EndingSignals& signals, int signal) {
    for (const auto& [number, child] : running) ::kill(child.pid, SIGKILL);
    for (auto& [number, child] : running) {
        ::close(child.fd);
        while (::waitpid(child.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    std::fflush(nullptr);
    signals.restore();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    ::_exit(128 + signal);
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
    if (jobs <= 1) {
        for (int k = 0; k < count; ++k) finished(k, {true, task(k)});
        return;
    }
    const EndingSignals signals;
    const pid_t parent = ::getpid();
    std::map<int, Child> running;  // by task number
    int next = 0;
    while (next < count || !running.empty()) {
        if (endingSignal != 0) endRun(running, signals, endingSignal);
        while (next < count && static_cast<int>(running.size()) < jobs) {
            int fds[2];
            if (::pipe(fds) != 0) break;
            std::fflush(nullptr);  // nothing buffered is written twice
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::close(fds[0]);
                runChild(fds[1], next, task, parent, signals);
            }
            ::close(fds[1]);
            if (pid < 0) {
                ::close(fds[0]);
                break;
            }
            running[next++] = Child{pid, fds[0], {}};
        }
        if (running.empty()) {
            // No child could be started: run the next task here, where the
            // ending signals end it.
            signals.restore();
            finished(next, {true, task(next)});
            signals.install();
            ++next;
            continue;
        }
        std::vector<pollfd> polled;
        std::vector<int> numbers;
        for (const auto& [number, child] : running) {
            polled.push_back({child.fd, POLLIN, 0});
            numbers.push_back(number);
        }
        // The wait ends at once for an ending signal; the timeout is for one
        // that another thread of this process took.
        const timespec aWhile{0, 250'000'000};
        if (::ppoll(polled.data(), polled.size(), &aWhile, signals.waitMask()) <= 0) continue;  // EINTR, timeout
        for (std::size_t i = 0; i < polled.size(); ++i) {
            if (polled[i].revents == 0) continue;
            Child& child = running[numbers[i]];
            char buffer[4096];
            const ssize_t n = ::read(child.fd, buffer, sizeof buffer);
            if (n > 0) {
                child.text.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            const TaskResult result = collect(child);
            running.erase(numbers[i]);
            finished(numbers[i], result);
        }
    }
}

}  // namespace lumora::cli
