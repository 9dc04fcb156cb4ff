/*
 * lumora_core.h - the Lumora core library: training, model files, scaling
 * and prediction behind one plain C interface.  The Python package and
 * other languages call it; lumora-cli trains through the same code.
 *
 * Errors.  Every call that can fail returns a lumora_status (LUMORA_CORE_OK
 * is 0) and, when `problem` is not NULL, stores a message in words in
 * *problem (NULL on success), which the caller frees with lumora_free.  The
 * message is the same one lumora-cli prints.
 *
 * Ownership.  A lumora_model is a value the caller owns: it comes from
 * lumora_fit or a read, and goes with lumora_model_free.  Text the library
 * returns is freed with lumora_free.  The library keeps no reference to the
 * caller's memory after a call returns.
 *
 * Threads.  Calls may run at once on different threads, builds included;
 * a model may be read (predicted with) by several threads at once.
 * Nothing is written to standard output or standard error, and no
 * environment variable is read.
 */
#ifndef LUMORA_CORE_H
#define LUMORA_CORE_H

#include <stddef.h>
#include <stdint.h>

#if defined(_WIN32)
#  if defined(LUMORA_BUILDING_CORE)
#    define LUMORA_CORE_API __declspec(dllexport)
#  else
#    define LUMORA_CORE_API __declspec(dllimport)
#  endif
#elif defined(LUMORA_BUILDING_CORE)
#  define LUMORA_CORE_API __attribute__((visibility("default")))
#else
#  define LUMORA_CORE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The interface's version: the library's SOVERSION changes with it. */
#define LUMORA_CORE_INTERFACE 1
LUMORA_CORE_API int lumora_core_interface(void);
/* The library's version text, "0.1.0". */
LUMORA_CORE_API const char *lumora_core_version(void);

typedef enum {
    LUMORA_CORE_OK = 0,
    LUMORA_CORE_INVALID = 1,        /* a parameter or input was refused before any work */
    LUMORA_CORE_INCONSISTENT = 2,   /* a vector repeats, or has two labels */
    LUMORA_CORE_NO_PROGRESS = 3,    /* the engine could not separate the vectors */
    LUMORA_CORE_OUT_OF_MEMORY = 4,
    LUMORA_CORE_TOO_LARGE = 5,      /* a layer would have more than 32767 neurons */
    LUMORA_CORE_FILE = 6,           /* a file could not be read or written, or is no such file */
    LUMORA_CORE_PRECISION = 7,      /* a value beyond single precision (a row once scaled) */
    LUMORA_CORE_UNREADABLE = 8      /* a file could not be opened or read: the system's reason */
} lumora_status;

LUMORA_CORE_API void lumora_free(void *text);

/* ---- training ------------------------------------------------------------ */

enum { LUMORA_ONE_VS_ONE = 1, LUMORA_ONE_VS_REST = 2 };
enum { LUMORA_SCALE_NONE = 0, LUMORA_SCALE_ZERO_TO_ONE = 1, LUMORA_SCALE_MINUS_ONE_TO_ONE = 2 };
enum { LUMORA_PROGRESS_START = 0, LUMORA_PROGRESS_STEP = 1, LUMORA_PROGRESS_END = 2 };

/* How far a build is: network `network` of `networks`; the other fields as
 * lumora.h describes its progress lines. */
typedef struct lumora_progress {
    int network;
    int networks;
    int kind;      /* LUMORA_PROGRESS_START, _STEP or _END */
    int ones;      /* N1 */
    int zeros;     /* N0 */
    int threads;   /* start */
    int covered;   /* step: 1-vecs covered so far */
    int excluded;  /* step: 0-vecs kept out of the current cell */
    int neurons;   /* step: H */
    int cells;     /* step: C */
    int result;    /* end: the engine's result code */
} lumora_progress;

/* Called on the building thread; it must not call back into a build. */
typedef void (*lumora_progress_fn)(const lumora_progress *progress, void *data);

/*
 * The build parameters.  Fill them with lumora_fit_defaults, which also sets
 * `size`, then change what differs: members added in later versions go at
 * the end, and the library reads only the first `size` bytes.
 */
typedef struct lumora_fit_parameters {
    size_t size;
    double strip1;          /* how far 1-vecs stay from the hyperplanes, in (0, 1) */
    double strip0;          /* how far 0-vecs stay, in (0, 1) */
    int error_units;        /* the adjustment error E in hundredths (1 to 49), or 0: the engine's g3 */
    int multi_class;        /* more than two classes: LUMORA_ONE_VS_ONE or LUMORA_ONE_VS_REST */
    int scale;              /* LUMORA_SCALE_*: the rows' min-max scaling, kept in the model (default 0:1) */
    int positive;           /* two classes: the class index (0 or 1) of the 1-vecs, or -1 for 1 */
    int threads;            /* threads of each build: 0 for every processor this process may use */
    int keep_repeats;       /* 0: exact repeats with the same label count once; 1: every row is built on */
    lumora_progress_fn progress;  /* or NULL */
    void *progress_data;
    const char *program;    /* the model's "program", or NULL */
    int on_conflict;        /* a vector with more than one label: LUMORA_CONFLICT_* (read unless keep_repeats) */
    int probability;        /* 1: fit Platt scaling of each network's cell margin on held-out folds */
    /* Noise tolerance, each a share from 0 (the exact build) to below 1: a
     * region may end with 0-vecs inside up to zeros_inside times its
     * 1-vecs, the covering with up to ones_uncovered of the 1-vecs left out. */
    double zeros_inside;
    double ones_uncovered;
    /* 0: the exact search; from 1 on, the candidate search for tables too
     * large for the exact one, each step trying this many nearest 1-vecs of
     * the 0-vec it cuts off (lumora-cli build --candidates);
     * LUMORA_CANDIDATES_AUTO (the default): the exact search up to 4,000,000
     * pairs of a 1-vec and a 0-vec in a network, the candidate search with
     * one partner beyond. */
    int candidates;
    /* Generalisation, all 0 for the exact build: rows outvoted by their
     * edit_neighbours nearest neighbours left out (0 to 99); each class
     * replaced by ceil(prototypes sqrt(rows)) k-means centroids (0 to 100);
     * centre_thresholds 1: each first-layer threshold moved to the middle of
     * the gap between the built vectors on its two sides. */
    int edit_neighbours;
    double prototypes;
    int centre_thresholds;
    /* An ensemble in place of one network per pair (1 and 0: one network):
     * directions 2 also builds each pair the other way round; bags > 0
     * builds that many networks per direction (at most 1000), each on a
     * random share bag_rows (above 0, at most 1) of each class's rows drawn
     * from seed.  Rows then go by the summed cell margins. */
    int directions;
    int bags;
    double bag_rows;
    uint32_t seed;
} lumora_fit_parameters;

enum { LUMORA_CONFLICT_ERROR = 0, LUMORA_CONFLICT_DROP = 1, LUMORA_CONFLICT_MAJORITY = 2 };
enum { LUMORA_CANDIDATES_AUTO = -1 };

LUMORA_CORE_API void lumora_fit_defaults(lumora_fit_parameters *parameters);

/* The stratified folds of lumora-cli cv --folds `folds` --seed `seed`: the
 * fold (0 to folds - 1) of each of `count` rows of class indices `classes`
 * (0 to class_count - 1) into `fold_of`. */
LUMORA_CORE_API lumora_status lumora_stratified_folds(const int32_t *classes, size_t count, int class_count,
                                                      int folds, uint32_t seed, int32_t *fold_of, char **problem);

/* NULL when the parameters are sound, else the message (free it). */
LUMORA_CORE_API char *lumora_check_fit_parameters(const lumora_fit_parameters *parameters);

/* A class label: a text, or a number kept as a number (its text is its
 * JSON number, "1", "2.5"). */
typedef struct lumora_label {
    const char *text;
    int number;
} lumora_label;

typedef struct lumora_model lumora_model;

/* What a failed fit adds to its message. */
typedef struct lumora_fit_failure {
    int network;           /* the network of the plan that failed, or -1 */
    int engine_result;     /* its engine result code, or 0 */
    int64_t first_row;     /* a vector with two labels (INCONSISTENT): its rows, else -1 */
    int64_t second_row;
} lumora_fit_failure;

/*
 * Builds a model from `count` rows of `dimension` components (row after
 * row) and each row's class (an index into `labels`, `class_count` of
 * them).  feature_names: NULL or `dimension` texts.  failure may be NULL.
 */
LUMORA_CORE_API lumora_status lumora_fit(const float *rows, size_t count, int dimension, const int32_t *class_of,
                                         const lumora_label *labels, int class_count,
                                         const char *const *feature_names, const lumora_fit_parameters *parameters,
                                         lumora_model **model, lumora_fit_failure *failure, char **problem);

/*
 * One network that outputs 1 on each of `ones` 1-vecs and 0 on each of
 * `zeros` 0-vecs (row after row, `dimension` components), every vector as
 * given (a repeat is the engine's LUMORA_CORE_INCONSISTENT); only strip1,
 * strip0, threads, progress and error_units of the parameters are read.
 * The messages name the vectors "1-vec i" and "0-vec j"; failure's rows
 * are 1-vecs 0 .. ones - 1, then 0-vecs from `ones` on.
 */
LUMORA_CORE_API lumora_status lumora_build(const float *ones, size_t one_count, const float *zeros,
                                           size_t zero_count, int dimension,
                                           const lumora_fit_parameters *parameters, lumora_model **model,
                                           lumora_fit_failure *failure, char **problem);

/* ---- models -------------------------------------------------------------- */

LUMORA_CORE_API void lumora_model_free(lumora_model *model);

/* Reads a model file, or a model file's text. */
LUMORA_CORE_API lumora_status lumora_model_read(const char *path, lumora_model **model, char **problem);
LUMORA_CORE_API lumora_status lumora_model_parse(const char *text, size_t length, lumora_model **model,
                                                 char **problem);
/* Writes the model file, replaced whole; or its text (free it). */
LUMORA_CORE_API lumora_status lumora_model_write(const lumora_model *model, const char *path, char **problem);
LUMORA_CORE_API char *lumora_model_text(const lumora_model *model);

enum { LUMORA_BINARY = 0 };  /* besides LUMORA_ONE_VS_ONE and LUMORA_ONE_VS_REST */

typedef struct lumora_model_info {
    int features;
    int classes;
    int multi_class;    /* LUMORA_BINARY, LUMORA_ONE_VS_ONE or LUMORA_ONE_VS_REST */
    int networks;
    int has_scaling;
    int has_feature_names;
    int has_error;
    double strip1;
    double strip0;
    double error;
} lumora_model_info;

LUMORA_CORE_API void lumora_model_describe(const lumora_model *model, lumora_model_info *info);
/* Label `index`: its text stays valid while the model lives. */
LUMORA_CORE_API lumora_label lumora_model_label(const lumora_model *model, int index);
LUMORA_CORE_API const char *lumora_model_feature_name(const lumora_model *model, int index);
LUMORA_CORE_API const char *lumora_model_program(const lumora_model *model);
/* The tolerance the model was built with (0 and 0: exact). */
LUMORA_CORE_API void lumora_model_tolerance(const lumora_model *model, double *zeros_inside, double *ones_uncovered);
/* The generalisation the model was built with (all 0: none). */
LUMORA_CORE_API void lumora_model_generalisation(const lumora_model *model, int *edit_neighbours, double *prototypes,
                                                 int *centre_thresholds);
/* 1 when every network of the model (every pair of an ensemble) carries
 * calibrated probabilities (a fit with `probability`), else 0. */
LUMORA_CORE_API int lumora_model_probability(const lumora_model *model);

/* The candidate search's count the model was built with (0: the exact
 * search everywhere; LUMORA_CANDIDATES_AUTO: chosen by size, and the
 * candidate search for some network). */
LUMORA_CORE_API int lumora_model_candidates(const lumora_model *model);

/* The model's ensemble: directions 1 or 2, bags, the share of rows a bag
 * took and the seed; 1, 0, 1 and 0 for a model of one network per pair.
 * Any output may be NULL.  Returns 1 when the model is an ensemble. */
LUMORA_CORE_API int lumora_model_ensemble(const lumora_model *model, int *directions, int *bags, double *bag_rows,
                                          uint32_t *seed);
/* 1 when network `network` of an ensemble was built the other way round:
 * its 1-vecs were those of `negative` (of the rest, for one-vs-rest). */
LUMORA_CORE_API int lumora_model_network_reversed(const lumora_model *model, int network);

/* The vectors with more than one label that a fit's conflict rule dropped
 * or gave to one label: how many, and for vector `index` its rows (indices
 * into the fit's rows; `rows` may be NULL to learn the count) and the class
 * it was kept with, or -1 when dropped.  None for a model read from a file. */
LUMORA_CORE_API int lumora_model_conflicts(const lumora_model *model);
LUMORA_CORE_API int64_t lumora_model_conflict(const lumora_model *model, int index, int64_t *rows, int64_t capacity,
                                              int *kept_class);

typedef struct lumora_network_info {
    int positive;     /* class index of the 1-vecs */
    int negative;     /* class index of the 0-vecs, -1 for the rest */
    int ones;
    int zeros;
    int rows[3];      /* H, C, 1 */
    int columns[3];   /* n + 1, H + 1, C + 1 */
    float dmin;
    float gains[3];   /* g1, g2, g3 */
} lumora_network_info;

LUMORA_CORE_API lumora_status lumora_model_network(const lumora_model *model, int network,
                                                   lumora_network_info *info);
/* Copies layer 1, 2 or 3 of a network into rows x columns floats. */
LUMORA_CORE_API lumora_status lumora_model_layer(const lumora_model *model, int network, int layer, float *values);
/* Copies the scaling: `features` minima and maxima, the range. */
LUMORA_CORE_API lumora_status lumora_model_scaling(const lumora_model *model, float *minimum, float *maximum,
                                                   float *low, float *high);

/* The model's scaling applied to `count` rows into `scaled` (a copy when it
 * has none); overflow_row as for lumora_model_predict.  May be NULL. */
LUMORA_CORE_API lumora_status lumora_model_scale(const lumora_model *model, const float *rows, size_t count,
                                                 float *scaled, int64_t *overflow_row);

/*
 * Applies the model to `count` raw rows of its feature count (scaled by the
 * model first).  Any output may be NULL:
 *   labels         count class indices
 *   probabilities  count x classes, each class's probability
 *   scores         count x (1 for a binary model, else classes): the
 *                  decision scores (binary: the SNN output less 1/2, positive
 *                  on the side of class 1; one-vs-one: votes plus the
 *                  confidence share; one-vs-rest: each SNN output less 1/2)
 * overflow_row: the first row that lies beyond single precision once
 * scaled, or -1; such a row's outputs are those of its clamped values,
 * never NaN.  May be NULL.
 */
LUMORA_CORE_API lumora_status lumora_model_predict(const lumora_model *model, const float *rows, size_t count,
                                                   int32_t *labels, double *probabilities, double *scores,
                                                   int64_t *overflow_row, char **problem);

/* ---- one network ---------------------------------------------------------- */

/* A three-layer network (an hvs or sgm file's, or a build's) and its layer
 * gains: rows and columns of each layer, each layer row after row. */
typedef struct lumora_network lumora_network;

enum { LUMORA_PNN = 0, LUMORA_SNN = 1 };

LUMORA_CORE_API lumora_status lumora_network_new(const int rows[3], const int columns[3], const float *const layers[3],
                                                 const float gains[3], lumora_network **network, char **problem);
LUMORA_CORE_API void lumora_network_free(lumora_network *network);

/*
 * The output for each of `count` rows (row after row, columns[0] - 1
 * components each): LUMORA_PNN with Heaviside transfers on the layers as
 * built, LUMORA_SNN with sigmoid transfers on each layer times its gain.
 * The sums are those of the window's evaluation, bit for bit.  threads: 0
 * for every processor.
 */
LUMORA_CORE_API lumora_status lumora_network_outputs(const lumora_network *network, int kind, const float *rows,
                                                     size_t count, float *outputs, int threads, char **problem);

/*
 * Reads an hvs or sgm file with `decimal` ('.' or ',') as its decimal
 * symbol, as the window's Open does: the network with gains 1.  A file that
 * is no network gives LUMORA_CORE_FILE and the window's message; one that
 * cannot be opened or read (no regular file among them), LUMORA_CORE_UNREADABLE
 * and the system's reason.
 */
LUMORA_CORE_API lumora_status lumora_network_read(const char *path, char decimal, lumora_network **network,
                                                  char **problem);
/* The shape of each layer, and a copy of layer 1, 2 or 3 (rows x columns floats). */
LUMORA_CORE_API void lumora_network_shape(const lumora_network *network, int rows[3], int columns[3]);
LUMORA_CORE_API lumora_status lumora_network_layer(const lumora_network *network, int layer, float *values);
/* The text of the network's hvs file (LUMORA_PNN) or sgm file (LUMORA_SNN:
 * each layer times its gain), numbers with `decimal`; free it. */
LUMORA_CORE_API char *lumora_network_text(const lumora_network *network, int kind, char decimal);

/* ---- number rules ---------------------------------------------------------- */

/* The adjustment error E = a / 100 (the E bar's steps) as its whole a, 1 to
 * 49; any other E is LUMORA_CORE_INVALID and the message. */
LUMORA_CORE_API lumora_status lumora_error_units(double error, int *units, char **problem);

/* g3 for the adjustment error a / 100 and C second-layer neurons:
 * 8 sqrt(C) ln((100 - a) / a), at least 1, as the E bar sets it. */
LUMORA_CORE_API lumora_status lumora_output_gain(int error_units, int second_layer_neurons, float *gain,
                                                 char **problem);

/* Layer 1, 2 or 3 as the network's sgm file holds it: each value times the
 * layer's gain, written with four decimals and read back (rows x columns
 * floats). */
LUMORA_CORE_API lumora_status lumora_network_sgm_layer(const lumora_network *network, int layer, float *values);

/* ---- vpo files and saves ---------------------------------------------------- */

/* Rows of vectors with their designated outputs, owned by the caller. */
typedef struct lumora_rows {
    size_t count;
    int dimension;
    float *values;     /* count x dimension, row after row */
    int8_t *outputs;   /* count outputs, 1 or 0 */
} lumora_rows;

/* Frees what a read put into *rows and empties it. */
LUMORA_CORE_API void lumora_rows_free(lumora_rows *rows);

/*
 * Reads every vector of a vpo file in file order, as lumora-cli does, with
 * `decimal` ('.' or ',') as its decimal symbol.  A file that is no vpo file
 * gives LUMORA_CORE_FILE and lumora-cli's message (file, line and why); one
 * that cannot be opened or read (no regular file among them),
 * LUMORA_CORE_UNREADABLE and the system's reason.  *rows is empty on failure.
 */
LUMORA_CORE_API lumora_status lumora_vpo_read(const char *path, char decimal, lumora_rows *rows, char **problem);

/* The vpo text of `count` rows of `dimension` (at least 2) components and
 * their outputs (1 or 0), as lumora-cli convert writes it: each component in
 * the fewest digits that read back exactly, lines ended by CR LF.  NULL when
 * an output is neither 1 nor 0.  Free it. */
LUMORA_CORE_API char *lumora_vpo_text(const float *values, const int8_t *outputs, size_t count, int dimension,
                                      char decimal);

/*
 * Replaces the file at `path` (or the file a link there leads to) with
 * `length` bytes of `text`, as every program saves: through a synced
 * temporary file beside it renamed over it, an existing file keeping its
 * permissions, a file the user may not write refused, no regular file
 * refused.  On failure (LUMORA_CORE_FILE, the message "path: the system's
 * reason") the old file stays as it was.
 */
LUMORA_CORE_API lumora_status lumora_text_save(const char *path, const char *text, size_t length, char **problem);

/* ---- min-max scaling, as lumora-cli scale ------------------------------------ */

/* Each component's minimum and maximum over training rows and the range
 * [low, high] they map to; owned by the caller. */
typedef struct lumora_scaling {
    int dimension;
    float low;
    float high;
    float *minimum;   /* dimension values */
    float *maximum;
} lumora_scaling;

/* Frees what a fit or parse put into *scaling and empties it. */
LUMORA_CORE_API void lumora_scaling_free(lumora_scaling *scaling);

/* The scaling of `count` (at least 1) rows of `dimension` components for the
 * range [low, high] (low below high). */
LUMORA_CORE_API lumora_status lumora_scaling_fit(const float *rows, size_t count, int dimension, float low, float high,
                                                 lumora_scaling *scaling, char **problem);

/* Maps `count` rows into `scaled` (which may be `rows`): each component from
 * [minimum, maximum] to [low, high], a constant one to low, values beyond the
 * training range beyond [low, high].  overflow_row: the first row with a
 * value beyond single precision once scaled, or -1 (may be NULL). */
LUMORA_CORE_API lumora_status lumora_scaling_apply(const lumora_scaling *scaling, const float *rows, size_t count,
                                                   float *scaled, int64_t *overflow_row);

/* The text of lumora-cli scale's parameter file (free it); and the scaling
 * such a text holds, LUMORA_CORE_FILE and the line at fault when it is none. */
LUMORA_CORE_API char *lumora_scaling_text(const lumora_scaling *scaling);
LUMORA_CORE_API lumora_status lumora_scaling_parse(const char *text, size_t length, lumora_scaling *scaling,
                                                   char **problem);

/* ---- tables of other tools, as lumora-cli reads them ------------------------- */

enum {
    LUMORA_TABLE_GUESS = -1,     /* from the extension (.csv, .libsvm, .svm), else the first line */
    LUMORA_TABLE_CSV = 0,        /* comma, semicolon or tab separated, quoted fields, a header row or none */
    LUMORA_TABLE_SPARSE = 1,     /* "label index:value ..." */
    LUMORA_TABLE_WHITESPACE = 2  /* values and a label apart by blanks */
};

typedef struct lumora_table_options {
    int format;        /* LUMORA_TABLE_* */
    int label_column;  /* 1-based; 0: the last (sparse: always the first token) */
    int label_first;   /* 1: the label is the first column */
    int header;        /* 1: the first row is a header, 0: it is not, -1: a first row not all numbers is one */
} lumora_table_options;

/* Labelled rows of a table, owned by the caller. */
typedef struct lumora_table {
    size_t count;
    int dimension;
    float *values;           /* count x dimension */
    char **labels;           /* count texts */
    int *lines;              /* count 1-based file lines */
    int has_header;
    int feature_name_count;  /* dimension when the header named every component, else 0 */
    char **feature_names;
    size_t skipped_count;    /* rows left out (a missing value, another field count), each named */
    int *skipped_lines;
    char **skipped_reasons;
} lumora_table;

/* The defaults: a guessed format, the label last, a guessed header. */
LUMORA_CORE_API void lumora_table_defaults(lumora_table_options *options);
LUMORA_CORE_API void lumora_table_free(lumora_table *table);

/* Reads every row of a CSV, sparse or whitespace table as lumora-cli does;
 * a file that is none gives LUMORA_CORE_FILE and lumora-cli's message, one
 * that cannot be opened or read LUMORA_CORE_UNREADABLE.  *table is empty on
 * failure. */
LUMORA_CORE_API lumora_status lumora_table_read(const char *path, const lumora_table_options *options,
                                                lumora_table *table, char **problem);

#ifdef __cplusplus
}
#endif

#endif /* LUMORA_CORE_H */
