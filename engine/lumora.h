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
 * A build uses as many threads as the process may run on (its CPU affinity);
 * the environment variable LUMORA_THREADS, read at every CalcularRed, caps
 * them.  A value that is not a whole number from 1 on is ignored.  The
 * network is the same whatever the number of threads.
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
                                   were missing; ObtenerCapas: a buffer was NULL */
    LUMORA_OUT_OF_MEMORY = 3,   /* an allocation failed; everything was released */
    LUMORA_TOO_LARGE = 4        /* a layer would have more than 32767 neurons */
};

/*
 * Builds the network.  n: dimension (>= 2); numEx, numXx: number of 1-vecs
 * and 0-vecs (>= 1); strip1, strip0: strip widths in (0, 1); ex, xx: the
 * vectors, each vector's n components contiguous.  Outputs are written only
 * when the result is LUMORA_OK.  Every output pointer (capa1Cols to g3) must
 * be given: with any of them NULL the call builds nothing, writes nothing and
 * returns LUMORA_NO_PROGRESS.  reserved1..3 are never read or written.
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
