// The window's grids: a table model over cell texts with a text colour and
// a background per cell, and a table view whose first columns stay in view
// when it scrolls sideways.  Row 0 of the texts is the header row, shown as
// the view's header; rows and columns are counted as the window counts
// them, header row included.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>

#include <cstdint>
#include <string>
#include <vector>

#include "data/vector_grid.h"
#include "shell/display_constants.h"

namespace lumora {

// A cell's background, named by role; DisplayColors gives the colours, as
// it gives those of the text colour roles.
enum class Paper : std::uint8_t { Plain, TestCell };

class GridModel final : public QAbstractTableModel {
public:
    explicit GridModel(QObject* parent = nullptr);

    // Replaces every cell; inks Normal, papers Plain, columns right-aligned.
    void reset(GridTexts texts, const DisplayColors& colors);
    void clear();

    const GridTexts& texts() const { return texts_; }
    // Grid rows, header row included, and columns.
    int rows() const { return texts_.rows(); }
    int columns() const { return texts_.columns(); }

    // Cell changes do not repaint by themselves: one changed() after a
    // batch, so that recolouring thousands of rows costs one repaint.
    void setText(int row, int column, std::string text);
    void setInk(int row, int column, ColourRole ink);
    void setPaper(int row, int column, Paper paper);
    void setColumnAlignment(int column, Qt::Alignment alignment);
    void changed(int firstRow, int lastRow, int firstColumn, int lastColumn);

    ColourRole ink(int row, int column) const;
    Paper paper(int row, int column) const;

    // What the views show of a cell (header row included).
    QString text(int row, int column) const;
    QColor textColor(int row, int column) const;
    QColor background(int row, int column) const;  // invalid when plain
    Qt::Alignment alignment(int row, int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    std::size_t cell(int row, int column) const {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(texts_.columns()) +
               static_cast<std::size_t>(column);
    }
    QVariant cellData(int row, int column, int role) const;

    GridTexts texts_;
    // One byte a cell: the ink in the low four bits, the paper above.
    std::vector<std::uint8_t> styles_;
    std::vector<Qt::Alignment> alignments_;
    DisplayColors colors_;
};

class FixedColumnsView;

class GridView final : public QTableView {
public:
    // The first `fixedColumns` columns stay in view when the grid scrolls
    // sideways.
    GridView(QWidget* parent, int fixedColumns);
    ~GridView() override;
    GridView(const GridView&) = delete;
    GridView& operator=(const GridView&) = delete;

    GridModel& grid() { return *model_; }
    const GridModel& grid() const { return *model_; }

    // Widths as designed, in twips; a column not set has the default width.
    // A column is never narrower than its widest text, so that no number is
    // cut; rows are as tall as the font.
    void setColumnWidthTwips(int column, int twips);
    int columnWidthTwips(int column) const;
    static constexpr int kDefaultColumnTwips = 960;

    // The window's zoom: the designed widths times this factor.
    void setZoom(double zoom);

    // Scrolls sideways so that `column` is the first scrolling column shown,
    // or as near to that as the grid scrolls (its last columns fill the
    // view); and down so that `row` is the top row shown, or as near.  A
    // hidden grid scrolls when it is shown.
    void scrollToColumn(int column);
    void scrollToRow(int row);
    int firstScrollingColumn() const;
    int topRow() const;

    // What the view shows, as columns and rows rather than pixels: across a
    // zoom the same first column and top row stay in view, or the last
    // column and row where the view reached them.
    struct ViewPlace {
        int firstColumn = -1;
        int topRow = -1;
        bool atLastColumn = false;
        bool atLastRow = false;
    };
    ViewPlace viewPlace() const;
    void keepViewPlace(const ViewPlace& place);

protected:
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void modelWasReset();
    int fixedWidth() const;
    int contentWidth(int column) const;
    void fitColumns(int first, int last);
    void fitRows();
    void applyPendingScroll();

    GridModel* model_;
    FixedColumnsView* fixed_;
    const int fixedColumns_;
    std::vector<int> widthsTwips_;
    double zoom_ = 1.0;
    int pendingColumn_ = -1;
    int pendingRow_ = -1;
};

}  // namespace lumora
