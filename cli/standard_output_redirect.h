// While it lives, whatever the process writes to its standard output goes
// to standard error instead, or nowhere: the engine prints its progress to
// standard output, which must stay free for the program's own results.
// A write that failed there (standard error full) is no failure of standard
// output: the C library's error mark it left on stdout is cleared again.
#pragma once

namespace lumora::cli {

// A closed standard stream would hand its number to the next file opened, so
// that messages could end up in a save's temporary file.  Each closed one is
// opened on the null device: standard input reads nothing, standard output
// refuses every write (a result that cannot be delivered stays a failure),
// standard error drops what it is given, as a closed one did.
void openClosedStandardStreams();

class StandardOutputRedirect {
public:
    enum class Target { StandardError, Discard };

    explicit StandardOutputRedirect(Target target);
    ~StandardOutputRedirect();
    StandardOutputRedirect(const StandardOutputRedirect&) = delete;
    StandardOutputRedirect& operator=(const StandardOutputRedirect&) = delete;

private:
    int saved_ = -1;  // the original standard output
    bool stdoutFailedBefore_ = false;
};

}  // namespace lumora::cli
