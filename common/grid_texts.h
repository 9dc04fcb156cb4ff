// A table of cell texts: the vector grids, the layer grids and the eva file
// are all written from one, and the window's grid model shows one.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace lumora {

// A rows x columns table of texts; row 0 is the header row.
class GridTexts {
public:
    GridTexts() = default;
    GridTexts(int rows, int columns)
        : rows_(rows), columns_(columns), cells_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns)) {}

    int rows() const { return rows_; }
    int columns() const { return columns_; }
    const std::string& at(int row, int column) const { return cells_[index(row, column)]; }
    std::string& at(int row, int column) { return cells_[index(row, column)]; }

private:
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column);
    }

    int rows_ = 0;
    int columns_ = 0;
    std::vector<std::string> cells_;
};

}  // namespace lumora
