// While it lives, whatever the process writes to its standard output goes
// to standard error instead, or nowhere: the engine prints its progress to
// standard output, which must stay free for the program's own results.
#pragma once

namespace lumora::cli {

class StandardOutputRedirect {
public:
    enum class Target { StandardError, Discard };

    explicit StandardOutputRedirect(Target target);
    ~StandardOutputRedirect();
    StandardOutputRedirect(const StandardOutputRedirect&) = delete;
    StandardOutputRedirect& operator=(const StandardOutputRedirect&) = delete;

private:
    int saved_ = -1;  // the original standard output
};

}  // namespace lumora::cli
