#include "standard_output_redirect.h"

#include <cstdio>

#if defined(_WIN32)
#include <io.h>
#define LUMORA_DUP _dup
#define LUMORA_DUP2 _dup2
#define LUMORA_CLOSE _close
#else
#include <unistd.h>
#define LUMORA_DUP dup
#define LUMORA_DUP2 dup2
#define LUMORA_CLOSE close
#endif

namespace lumora::cli {

namespace {
constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;
}  // namespace

StandardOutputToError::StandardOutputToError() {
    std::fflush(stdout);
    saved_ = LUMORA_DUP(kStandardOutput);
    if (saved_ >= 0 && LUMORA_DUP2(kStandardError, kStandardOutput) < 0) {
        LUMORA_CLOSE(saved_);
        saved_ = -1;
    }
}

StandardOutputToError::~StandardOutputToError() {
    std::fflush(stdout);
    if (saved_ < 0) return;
    LUMORA_DUP2(saved_, kStandardOutput);
    LUMORA_CLOSE(saved_);
}

}  // namespace lumora::cli
