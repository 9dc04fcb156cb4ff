// All binary vectors of one dimension with their parity: the XOR problem.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace lumora {

class XorTable {
public:
    explicit XorTable(int dimension);

    int dimension() const { return dimension_; }
    int rows() const { return static_cast<int>(parity_.size()); }
    // Row i holds the binary digits of i, most significant first.
    std::span<const std::int16_t> digits(int row) const;
    // 1 when the row has an odd number of 1 digits.
    std::int16_t parity(int row) const { return parity_[row]; }

private:
    int dimension_;
    std::vector<std::int16_t> digits_;
    std::vector<std::int16_t> parity_;
};

}  // namespace lumora
