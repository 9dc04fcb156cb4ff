// How a build tells its host how far it is, and where its text goes.
//
// Two kinds of host.  CalcularRed's: the progress lines go to the descriptor
// LUMORA_PROGRESS_FD names (their format is in lumora.h), the text to
// standard output.  An in-process caller's (build.h): each step is handed to
// a function the caller gave, the text to another or nowhere; nothing reaches
// a descriptor.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace lumora::engine {

// One report of a build: the start once the data are checked, a step after
// every step of the search and at the end of every region, the end as the
// call returns.  The fields are those of the progress lines.
struct Avance {
    enum class Tipo { Inicio, Paso, Fin };
    Tipo tipo = Tipo::Inicio;
    int numEx = 0;      // N1
    int numXx = 0;      // N0
    int threads = 0;    // start only
    int cubiertos = 0;  // step: 1-vecs covered so far
    int excluidos = 0;  // step: 0-vecs kept out of the current cell
    int H = 0;          // step
    int C = 0;          // step
    int32_t resultado = 0;  // end
};

using OyenteDeAvance = std::function<void(const Avance&)>;
using SalidaDeTexto = std::function<void(std::string_view)>;

class ProgressLines {
public:
    ProgressLines() = default;
    // Lines to a descriptor the host handed over (none when fd < 0).
    explicit ProgressLines(int fd) : fd_(fd) {}
    // Reports to a function, text to another; either may be empty.
    ProgressLines(OyenteDeAvance oyente, SalidaDeTexto texto) : oyente_(std::move(oyente)), texto_(std::move(texto)) {}

    // CalcularRed's: the descriptor LUMORA_PROGRESS_FD names, as the
    // environment holds it now (none when the variable is unset, is not a
    // whole number from 0 on, or names no open descriptor), and the text to
    // standard output.
    static ProgressLines from_environment();

    bool active() const { return fd_ >= 0 || static_cast<bool>(oyente_); }

    void start(int numEx, int numXx, int threads);
    void step(int covered, int numEx, int excluded, int numXx, int H, int C);
    void end(int32_t result);

    // The engine's text (progress dots, diagnostics).
    void text(std::string_view texto) const;
    [[gnu::format(printf, 2, 3)]] void textf(const char* formato, ...) const;

private:
    void report(const Avance& avance);
    // Writes one line whole, or drops it when the descriptor cannot take it
    // at once (a full pipe nobody reads never stalls a build); a failed write
    // (the host closed its end) ends the lines of this build, and never
    // raises SIGPIPE in the host.
    void write_line(const char* text, int length);

    int fd_ = -1;
    OyenteDeAvance oyente_;
    SalidaDeTexto texto_;
};

// The descriptor a text of LUMORA_PROGRESS_FD names, or -1: a whole number
// from 0 on, without sign or spaces.
int progress_fd(const char* text);

}  // namespace lumora::engine
