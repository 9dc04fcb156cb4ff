// How far a build may stop short of separating every vector.  Reached only
// through the in-process entry (build.h, the model-file path); the exported
// entry points always build with none, so that the window's networks and
// the hvs and sgm files stay exact.
#pragma once

namespace lumora::engine {

struct Tolerancia {
    // A region may end, after its first cut, once the 0-vecs still inside its
    // cell are at most this share of the 1-vecs inside it: a few mislabelled
    // 0-vecs then no longer cost a hyperplane each.
    float ceros_por_uno = 0;
    // The covering may end once at most this share of all 1-vecs is left
    // uncovered: the last regions are the small ones that isolated
    // 1-vecs would each get.
    float unos_sin_cubrir = 0;

    bool exacta() const { return !(ceros_por_uno > 0) && !(unos_sin_cubrir > 0); }
};

}  // namespace lumora::engine
