/*
 * xor_demo - builds the two-dimensional XOR network through the engine's C
 * interface and prints its shapes and layer matrices.
 */
#include <stdio.h>

#include "lumora.h"

/* The matrix is stored row after row, so entry (i, j) is at i * cols + j; with 3 columns, (1, 2)
   is values[5]. */
static void print_layer(const char *name, const float *values, int rows, int cols) {
    printf("%s: %d x %d\n", name, rows, cols);
    for (int i = 0; i < rows; ++i) {
        printf("  ");
        for (int j = 0; j < cols; ++j) printf("%10.5f", values[i * cols + j]);
        printf("\n");
    }
}

int main(void) {
    const float ones[] = {0, 1, 1, 0};  /* (0,1) and (1,0) give 1 */
    const float zeros[] = {0, 0, 1, 1}; /* (0,0) and (1,1) give 0 */
    int16_t c1, r1, c2, r2, c3, r3, hours, minutes, seconds;
    float dmin, g1, g2, g3;

    /* For each layer the column count is passed before the row count, while print_layer takes rows
       first. */
    const int32_t result = CalcularRed(2, 2, 2, 0.311f, 0.301f, ones, zeros, &c1, &r1, &c2, &r2, &c3, &r3,
                                       &hours, &minutes, &seconds, &dmin, &g1, &g2, &g3, NULL, NULL, NULL);
    printf("\n");
    if (result != LUMORA_OK) {
        fprintf(stderr, "xor-demo: the engine returned %d\n", (int)result);
        return 1;
    }

    float capa1[64], capa2[64], capa3[64];
    /* The shapes are known only after CalcularRed, and ObtenerCapas is told no buffer sizes, so
       this test has to come before it. Layer 3 has a single row, so its column count is its size. */
    if (r1 * c1 > 64 || r2 * c2 > 64 || c3 > 64) {
        fprintf(stderr, "xor-demo: unexpected network size\n");
        return 1;
    }
    /* Hands over the layers of the network just built, so it has to follow a successful
       CalcularRed. */
    ObtenerCapas(capa1, capa2, capa3);

    printf("XOR in two dimensions, strips 0.311 and 0.301\n");
    printf("H = %d first-layer neurons, C = %d cells, dmin = %g\n", r1, r2, dmin);
    printf("gains: g1 = %g, g2 = %g, g3 = %g\n", g1, g2, g3);
    print_layer("layer 1", capa1, r1, c1);
    print_layer("layer 2", capa2, r2, c2);
    print_layer("layer 3", capa3, r3, c3);
    return 0;
}
