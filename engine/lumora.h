/*
 * lumora.h - the network construction engine.
 *
 * The engine builds a three-layer network of threshold neurons that outputs 1
 * on every given 1-vec and 0 on every given 0-vec, in one blocking call and
 * without iterative training.  It keeps the three weight matrices until the
 * caller collects them with ObtenerCapas.
 *
 * Usage:
 *   1. CalcularRed(...) with the vectors and the strip widths.
 *   2. If it returned LUMORA_OK, size three float buffers from the shapes it
 *      wrote and call ObtenerCapas once, before the next CalcularRed.
 *
 * Every matrix is stored row after row; row i is neuron i, column 0 is its
 * bias and column j >= 1 weighs the neuron's input j - 1.
 *   capa1: capa1Rows (H) x capa1Cols (n + 1)
 *   capa2: capa2Rows (C) x capa2Cols (H + 1)
 *   capa3: 1 x capa3Cols (C + 1)
 *
 * The engine writes its progress ("Please wait", one "." per first-layer
 * neuron) and its diagnostics to standard output.  One build at a time per
 * process: the engine is not re-entrant.
 *
 * Threads.  A build uses as many threads as the process may run on (its CPU
 * affinity); the environment variable LUMORA_THREADS, read at every
 * CalcularRed, caps them.  A value that is not a whole number from 1 on is
 * ignored.  The network is the same whatever the number of threads.
 *
 * Progress lines.  When the environment variable LUMORA_PROGRESS_FD, read at
 * every CalcularRed, holds the number of an open file descriptor (a whole
 * number from 0 on; anything else is ignored), the call writes lines of text
 * to it, each ended by "\n", numbers in decimal, fields separated by one space:
 *   start N1 N0 T          once the data are checked: N1 1-vecs, N0 0-vecs,
 *                          T the threads the build may use
 *   step K N1 X N0 H C     after every step of the search and at the end of
 *                          every region: K of the N1 1-vecs are covered by
 *                          the C cells stored so far, the current cell has
 *                          excluded X of the N0 0-vecs, H first-layer neurons
 *   end R                  as the call returns, R its result code (also
 *                          for a call refused before any work)
 * K never decreases; the build is done when K reaches N1.  Each line is
 * written whole, with one write where the descriptor allows; a line the
 * descriptor cannot take at once (a full pipe) is dropped, so that a reader
 * that falls behind never stalls the build.  A write that fails (the reader
 * has gone) ends the lines of that call, never the call itself, and raises
 * no SIGPIPE in the host.  The host owns the descriptor;
 * the engine neither closes nor keeps it, and its standard output is the
 * same with or without the lines.
 *
 * Memory.  A build of N1 1-vecs and N0 0-vecs on T threads holds about
 * LumoraBuildBytes(N1, N0, T) bytes (below), plus 4 (N1 + N0 + n + 1) bytes
 * for each first-layer neuron it creates.
 *
 * Words of the interface and of its texts (Spanish):
 *   CalcularRed    "compute the network"    ObtenerCapas   "get the layers"
 *   capa           layer                    red            network
 *   ejemplo (Ex)   1-vec, a vector whose output is 1
 *   xjemplo (Xx)   0-vec, a vector whose output is 0
 *   celda          cell: a region of input space bounded by one side of
 *                  several first-layer hyperplanes
 *   region         the cells are built one region at a time, until every
 *                  1-vec is covered by one
 *   restantes      1-vecs not yet covered        cubiertos   covered
 *   par            a (1-vec, 0-vec) pair, from which a hyperplane is drawn
 *   hiperplano     hyperplane (first-layer neuron)
 *   lado, signo    side of a hyperplane (+1 or -1)
 *   semiespacio    half-space                    franja      strip
 *   paso de separacion   one step: the cell is cut by one more hyperplane
 *   tablas         the pairwise tables of dot products and distances
 *   zonas          the strip thresholds derived from the smallest distance
 *   "Error distancia B,B = 0 en j= ... y k = ..."
 *                  "distance error: 0-vecs j and k are equal"
 */
#ifndef LUMORA_H
#define LUMORA_H

#include <stdint.h>

#if defined(_WIN32)
#  if defined(LUMORA_BUILDING_ENGINE)
#    define LUMORA_API __declspec(dllexport)
#  else
#    define LUMORA_API __declspec(dllimport)
#  endif
#elif defined(LUMORA_BUILDING_ENGINE)
#  define LUMORA_API __attribute__((visibility("default")))
#else
#  define LUMORA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result codes of CalcularRed and ObtenerCapas. */
enum {
    LUMORA_OK = 0,              /* network built (CalcularRed), copied (ObtenerCapas) */
    LUMORA_INCONSISTENT = 1,    /* CalcularRed: a vector repeated within or across the sets;
                                   ObtenerCapas: no result is held */
    LUMORA_NO_PROGRESS = 2,     /* the construction could not go on (no cut found), or
                                   the counts, dimension, vectors or an output pointer
                                   were missing, or a strip was not inside (0, 1);
                                   ObtenerCapas: a buffer was NULL */
    LUMORA_OUT_OF_MEMORY = 3,   /* an allocation failed; everything was released */
    LUMORA_TOO_LARGE = 4        /* a layer would have more than 32767 neurons */
};

/*
 * Builds the network.  n: dimension (>= 2); numEx, numXx: number of 1-vecs
 * and 0-vecs (>= 1); strip1, strip0: strip widths in (0, 1); ex, xx: the
 * vectors, each vector's n components contiguous.  Outputs are written only
 * when the result is LUMORA_OK.  Every output pointer (capa1Cols to g3) must
 * be given, and both strips must lie inside (0, 1): otherwise (a NULL output,
 * a strip of 0 or less, 1 or more, or NaN) the call builds nothing, writes
 * nothing, holds nothing and returns LUMORA_NO_PROGRESS.  reserved1..3 are
 * never read or written.
 */
LUMORA_API int32_t CalcularRed(int16_t n, int16_t numEx, int16_t numXx, float strip1, float strip0,
                               const float *ex, const float *xx,
                               int16_t *capa1Cols, int16_t *capa1Rows,
                               int16_t *capa2Cols, int16_t *capa2Rows,
                               int16_t *capa3Cols, int16_t *capa3Rows,
                               int16_t *hours, int16_t *minutes, int16_t *seconds,
                               float *dmin, float *g1, float *g2, float *g3,
                               void *reserved1, void *reserved2, void *reserved3);

/*
 * Copies the held matrices into the caller's buffers (sized from the shapes
 * CalcularRed wrote) and releases them.  Returns LUMORA_OK, or without
 * writing anything: LUMORA_INCONSISTENT when no result is held,
 * LUMORA_NO_PROGRESS when a buffer pointer is NULL (the result stays held).
 */
LUMORA_API int32_t ObtenerCapas(float *capa1, float *capa2, float *capa3);

/*
 * About how many bytes a build of numEx 1-vecs and numXx 0-vecs on `threads`
 * threads holds at once, before its first-layer neurons: the pairwise tables
 * (4 N1^2 + 4 N0^2 + 12 N1 N0), what the search keeps for each
 * (1-vec, 0-vec) pair from step to step (44 N1 N0) and each thread's scratch
 * (324 (N1 + N0)).  For callers that check the memory before a build; not an
 * exported function.
 */
static inline uint64_t LumoraBuildBytes(int64_t numEx, int64_t numXx, int threads) {
    const uint64_t n1 = numEx > 0 ? (uint64_t)numEx : 0;
    const uint64_t n0 = numXx > 0 ? (uint64_t)numXx : 0;
    const uint64_t t = threads > 0 ? (uint64_t)threads : 1;
    return 4 * n1 * n1 + 4 * n0 * n0 + 56 * n1 * n0 + 324 * t * (n1 + n0);
}

/* Function-pointer types for callers that load the engine by name. */
typedef int32_t (*LumoraCalcularRedFn)(int16_t, int16_t, int16_t, float, float,
                                       const float *, const float *,
                                       int16_t *, int16_t *, int16_t *, int16_t *,
                                       int16_t *, int16_t *, int16_t *, int16_t *, int16_t *,
                                       float *, float *, float *, float *,
                                       void *, void *, void *);
typedef int32_t (*LumoraObtenerCapasFn)(float *, float *, float *);

#ifdef __cplusplus
}
#endif

#endif /* LUMORA_H */
