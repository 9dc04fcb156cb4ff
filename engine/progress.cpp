/*
 * Passes a build's start, steps and end to an in-process listener and, as short text lines, to a
 * descriptor; free text goes through a separate callback. Each event reaches the listener first,
 * then is formatted on the stack and handed to write_line when fd_ is set. The two outlets are
 * independent: a failed write sets fd_ to -1 and ends the lines, while a listener still gets its
 * reports.
 */
#include "progress.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstdarg>
#include <cstring>
#include <system_error>

#if defined(__unix__) || defined(__APPLE__)
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>
#define LUMORA_PROGRESS_LINES 1
#endif

namespace lumora::engine {

int progress_fd(const char* text) {
    if (text == nullptr || *text == '\0') return -1;
    const char* end = text + std::strlen(text);
    int fd = -1;
    const auto [rest, error] = std::from_chars(text, end, fd);
    // Parsing stops at the first character that does not fit a number, so "7x" leaves rest short
    // of end and gives -1, as does a number too large for int.
    if (error != std::errc() || rest != end || fd < 0) return -1;
    return fd;
}

ProgressLines ProgressLines::from_environment() {
#if defined(LUMORA_PROGRESS_LINES)
    const int fd = progress_fd(std::getenv("LUMORA_PROGRESS_FD"));
    ProgressLines lines(fd >= 0 && fcntl(fd, F_GETFD) != -1 ? fd : -1);
#else
    ProgressLines lines;
#endif
    lines.texto_ = [](std::string_view texto) {
        std::fwrite(texto.data(), 1, texto.size(), stdout);
        std::fflush(stdout);
    };
    return lines;
}

void ProgressLines::text(std::string_view texto) const {
    if (texto_) texto_(texto);
}

void ProgressLines::textf(const char* formato, ...) const {
    if (!texto_) return;
    char texto[256];
    va_list argumentos;
    va_start(argumentos, formato);
    const int largo = std::vsnprintf(texto, sizeof texto, formato, argumentos);
    va_end(argumentos);
    // vsnprintf returns the length the whole text would need, so a 300-character text is sent as
    // its first 255.
    if (largo > 0) texto_(std::string_view(texto, std::min<std::size_t>(static_cast<std::size_t>(largo), sizeof texto - 1)));
}

void ProgressLines::report(const Avance& avance) {
    if (oyente_) oyente_(avance);
}

void ProgressLines::start(int numEx, int numXx, int threads) {
    if (!active()) return;
    report({Avance::Tipo::Inicio, numEx, numXx, threads, 0, 0, 0, 0, 0});
    if (fd_ < 0) return;
    char text[64];
    const int length = std::snprintf(text, sizeof text, "start %d %d %d\n", numEx, numXx, threads);
    write_line(text, length);
}

void ProgressLines::step(int covered, int numEx, int excluded, int numXx, int H, int C) {
    if (!active()) return;
    // Avance wants both totals before both running counts, unlike this method's parameters.
    report({Avance::Tipo::Paso, numEx, numXx, 0, covered, excluded, H, C, 0});
    if (fd_ < 0) return;
    // Six int values of up to 11 characters, with the word, spaces and newline, need 78 bytes
    // including the terminator. The buffer must hold them all, since write_line takes the length
    // snprintf reports, which counts cut text too.
    char text[96];
    const int length =
        std::snprintf(text, sizeof text, "step %d %d %d %d %d %d\n", covered, numEx, excluded, numXx, H, C);
    write_line(text, length);
}

void ProgressLines::end(int32_t result) {
    if (!active()) return;
    report({Avance::Tipo::Fin, 0, 0, 0, 0, 0, 0, 0, result});
    if (fd_ < 0) return;
    char text[32];
    const int length = std::snprintf(text, sizeof text, "end %d\n", static_cast<int>(result));
    write_line(text, length);
}

void ProgressLines::write_line(const char* text, int length) {
#if defined(LUMORA_PROGRESS_LINES)
    // A pipe whose reader has gone would raise SIGPIPE and end the host:
    // block it on this thread for the write, and take back one it caused.
    sigset_t pipe_signal;
    sigset_t previous;
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
    sigset_t pending;
    sigpending(&pending);
    // A SIGPIPE already waiting was not caused by this write and must stay pending for the host.
    const bool already_pending = sigismember(&pending, SIGPIPE) == 1;

    // A line is far shorter than PIPE_BUF: when poll finds room, the write
    // takes it whole without blocking; when not, the line is dropped.
    pollfd ready{fd_, POLLOUT, 0};
    int polled = 0;
    do polled = ::poll(&ready, 1, 0);
    while (polled < 0 && errno == EINTR);
    const bool room = polled > 0 && (ready.revents & POLLOUT) != 0 && (ready.revents & (POLLERR | POLLNVAL)) == 0;
    const bool gone = polled > 0 && (ready.revents & (POLLERR | POLLNVAL)) != 0;
    int written = 0;
    bool failed = gone;
    // No write was made, so an old EPIPE in errno must not set off the signal clean-up.
    if (gone) errno = 0;
    while (room && written < length) {
        const ssize_t n = ::write(fd_, text + written, static_cast<std::size_t>(length - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failed = true;
            break;
        }
        written += static_cast<int>(n);
    }
    // This must come before the mask is restored, or the SIGPIPE held back by the block would be
    // delivered then.
    if (failed && errno == EPIPE && !already_pending) {
        const timespec no_wait{0, 0};
        sigtimedwait(&pipe_signal, nullptr, &no_wait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    // A line dropped for lack of room is no failure, so later lines are still tried.
    if (failed) fd_ = -1;
#else
    (void)text;
    (void)length;
#endif
}

}  // namespace lumora::engine
