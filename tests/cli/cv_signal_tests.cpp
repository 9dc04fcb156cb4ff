// cv with builds side by side, under signals from outside: an interrupted
// cv dies of the signal and leaves no build running.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "generator/vpo_forge.h"
#include "support/temp_folder.h"

namespace lumora {
namespace {

const std::filesystem::path kProgram = LUMORA_CLI_PATH;

// Builds of about a second each on one engine thread: long enough to be
// caught while they run.
class CvUnderSignals : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testing::TempFolder;
        UniformSource random(5);
        folder_->write("xor12.vpo", xorFileText(XorTable(12), 1, DecimalSymbol::Point, random));
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    // Starts `lumora-cli cv` on the data with `extra` options, its streams
    // in files.
    static pid_t startCv(const std::vector<std::string>& extra) {
        std::vector<std::string> args = {kProgram.string(), "cv", (folder_->path() / "xor12.vpo").string(),
                                         "--folds", "2", "--jobs", "2", "--strips", "0.311:0.301,0.2:0.2"};
        args.insert(args.end(), extra.begin(), extra.end());
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int out = ::open((folder_->path() / "out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int err = ::open((folder_->path() / "err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            ::dup2(out, 1);
            ::dup2(err, 2);
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::setenv("LANG", "C.UTF-8", 1);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }

    // The processes whose parent is `pid`.
    static std::vector<pid_t> childrenOf(pid_t pid) {
        std::vector<pid_t> children;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream stat(entry.path() / "stat");
            std::string line;
            std::getline(stat, line);
            // pid (name) state ppid ...: the name may hold blanks, the last ')' ends it.
            const auto close = line.rfind(')');
            if (close == std::string::npos) continue;
            std::istringstream rest(line.substr(close + 1));
            std::string state;
            pid_t parent = 0;
            rest >> state >> parent;
            if (parent == pid && state != "Z") children.push_back(std::stoi(name));
        }
        return children;
    }

    // At least `count` children of `pid`, waited for up to a few seconds.
    static std::vector<pid_t> waitForChildren(pid_t pid, std::size_t count,
                                              std::chrono::milliseconds wait = std::chrono::seconds(10)) {
        const auto limit = std::chrono::steady_clock::now() + wait;
        while (std::chrono::steady_clock::now() < limit) {
            auto children = childrenOf(pid);
            if (children.size() >= count) return children;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return childrenOf(pid);
    }

    static int waitForEnd(pid_t pid) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

    static testing::TempFolder* folder_;
};

testing::TempFolder* CvUnderSignals::folder_ = nullptr;

bool alive(pid_t pid) { return ::kill(pid, 0) == 0; }

// SIGINT or SIGTERM to cv alone (not to its process group, as a terminal
// would send it) ends its builds too: cv dies of the signal, and nothing it
// started goes on running.
TEST_F(CvUnderSignals, AnInterruptedCvLeavesNoBuildRunning) {
    for (const int signal : {SIGINT, SIGTERM}) {
        const pid_t cv = startCv({});
        // Builds on threads of cv's own process leave no child to wait for:
        // the signal then comes while they run.
        auto children = waitForChildren(cv, 2, std::chrono::milliseconds(1500));
        if (children.empty()) {
            // Builds in cv's own process: they end with it.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        ::kill(cv, signal);
        const int status = waitForEnd(cv);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        std::vector<pid_t> left;
        for (const pid_t child : children)
            if (alive(child)) left.push_back(child);
        EXPECT_TRUE(left.empty()) << left.size() << " builds go on after cv ended by signal " << signal;
        for (const pid_t child : left) ::kill(child, SIGKILL);
    }
}

}  // namespace
}  // namespace lumora
