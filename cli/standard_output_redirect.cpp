#include "cli/standard_output_redirect.h"

#include <cstdio>
#include <initializer_list>
#include <fcntl.h>

#if defined(_WIN32)
#include <io.h>
#define LUMORA_DUP _dup
#define LUMORA_DUP2 _dup2
#define LUMORA_CLOSE _close
#define LUMORA_OPEN _open
#define LUMORA_NULL_DEVICE "NUL"
#else
#include <unistd.h>
#define LUMORA_DUP dup
#define LUMORA_DUP2 dup2
#define LUMORA_CLOSE close
#define LUMORA_OPEN open
#define LUMORA_NULL_DEVICE "/dev/null"
#endif

namespace lumora::cli {

namespace {
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

bool isOpen(int descriptor) {
#if defined(_WIN32)
    return _get_osfhandle(descriptor) != -1;
#else
    return fcntl(descriptor, F_GETFD) != -1;
#endif
}
}  // namespace

void openClosedStandardStreams() {
    constexpr int kStandardInput = 0;
    for (const int stream : {kStandardInput, kStandardOutput, kStandardError}) {
        if (isOpen(stream)) continue;
        // Read-only for standard output, so that writing to it fails.
        const int mode = stream == kStandardError ? O_WRONLY : O_RDONLY;
        const int opened = LUMORA_OPEN(LUMORA_NULL_DEVICE, mode);
        if (opened >= 0 && opened != stream) {
            LUMORA_DUP2(opened, stream);
            LUMORA_CLOSE(opened);
        }
    }
}

StandardOutputRedirect::StandardOutputRedirect(Target target) {
    std::fflush(stdout);
    stdoutFailedBefore_ = std::ferror(stdout) != 0;
    // With standard error closed its descriptor may be free, or reused by
    // the copy of standard output below: the text then goes nowhere.
    if (target == Target::StandardError && !isOpen(kStandardError)) target = Target::Discard;
    const int destination = target == Target::StandardError ? kStandardError : LUMORA_OPEN(LUMORA_NULL_DEVICE, O_WRONLY);
    if (destination < 0) return;
    saved_ = LUMORA_DUP(kStandardOutput);
    if (saved_ >= 0 && LUMORA_DUP2(destination, kStandardOutput) < 0) {
        LUMORA_CLOSE(saved_);
        saved_ = -1;
    }
    if (destination != kStandardError) LUMORA_CLOSE(destination);
}

StandardOutputRedirect::~StandardOutputRedirect() {
    std::fflush(stdout);
    if (saved_ < 0) return;
    LUMORA_DUP2(saved_, kStandardOutput);
    LUMORA_CLOSE(saved_);
    // What failed went to standard error or nowhere, not to standard output.
    if (!stdoutFailedBefore_) std::clearerr(stdout);
}

}  // namespace lumora::cli
