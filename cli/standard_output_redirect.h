// While it lives, whatever the process writes to its standard output goes
// to standard error instead: the engine prints its progress to standard
// output, which must stay free for the program's own results.
#pragma once

namespace lumora::cli {

class StandardOutputToError {
public:
    StandardOutputToError();
    ~StandardOutputToError();
    StandardOutputToError(const StandardOutputToError&) = delete;
    StandardOutputToError& operator=(const StandardOutputToError&) = delete;

private:
    int saved_ = -1;  // the original standard output
};

}  // namespace lumora::cli
