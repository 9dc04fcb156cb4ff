// Rows of vectors in file order, each with its designated output or none:
// what convert, scale and predict pass between readers and writers, and
// the vpo text they write.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "data/vector_set.h"

namespace lumora {

struct RowVectors {
    int dimension = 0;
    std::vector<float> values;                     // rows x dimension, row after row
    std::vector<std::optional<std::int8_t>> outputs;  // 1, 0 or none, per row

    std::size_t size() const { return outputs.size(); }
    std::span<const float> row(std::size_t i) const {
        return std::span(values).subspan(i * static_cast<std::size_t>(dimension), static_cast<std::size_t>(dimension));
    }
    void add(std::span<const float> vector, std::optional<std::int8_t> output) {
        values.insert(values.end(), vector.begin(), vector.end());
        outputs.push_back(output);
    }
};

// A loaded vpo file back in file order.
RowVectors rowsInFileOrder(const VectorSet& set);

// The `count` rows from `first` as a set of 1-vecs and 0-vecs, row indices
// counted from `first`.  The caller keeps `count` and the dimension within
// the set's 16-bit counts; a row without an output counts as a 0-vec.
VectorSet vectorSetOfRows(const RowVectors& rows, std::size_t first, std::size_t count);

// The shortest text that reads back as exactly `value` through the vpo
// readers (which keep 32-bit floats): fixed notation, `decimal` as the
// decimal symbol, "-" for negative values.
std::string exactComponentText(float value, DecimalSymbol decimal);

// vpo text: each row's components in exact form, then its output when it
// has one; every line ends with CR LF.
std::string vpoFileText(const RowVectors& rows, DecimalSymbol decimal);

}  // namespace lumora
