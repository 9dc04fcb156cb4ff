#include "shell/grid_view.h"

#include <QHeaderView>
#include <QScrollBar>

#include <algorithm>

#include "shell/window_layout.h"

namespace lumora {
namespace {

constexpr std::uint8_t kInkMask = 0x0f;
constexpr int kPaperShift = 4;
constexpr Qt::Alignment kNumberAlignment = Qt::AlignRight | Qt::AlignVCenter;

// Rows as tall as the designed grids' rows (240 twips).
constexpr int kRowPixels = 16;

// Fixed-height rows and header: row heights are never measured, which keeps
// a grid of 10001 rows quick to fill, and both views line up row for row.
void setFixedRows(QTableView& view) {
    QHeaderView* rows = view.verticalHeader();
    rows->setMinimumSectionSize(kRowPixels);
    rows->setDefaultSectionSize(kRowPixels);
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = view.horizontalHeader();
    header->setFixedHeight(kRowPixels);
    header->setMinimumSectionSize(1);
    header->setDefaultSectionSize(twipsToPixels(GridView::kDefaultColumnTwips));
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setHighlightSections(false);
    // Whole rows and columns, as the designed grids scroll: a scroll bar's
    // value is the index of the first row or scrolling column shown.
    view.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    view.setHorizontalScrollMode(QAbstractItemView::ScrollPerItem);
    view.setEditTriggers(QAbstractItemView::NoEditTriggers);
    view.setSelectionMode(QAbstractItemView::NoSelection);
    view.setWordWrap(false);
}

}  // namespace

// ---- GridModel ---------------------------------------------------------------

GridModel::GridModel(QObject* parent) : QAbstractTableModel(parent) {}

void GridModel::reset(GridTexts texts, const DisplayColors& colors) {
    beginResetModel();
    texts_ = std::move(texts);
    colors_ = colors;
    styles_.assign(static_cast<std::size_t>(texts_.rows()) * static_cast<std::size_t>(texts_.columns()), 0);
    alignments_.assign(static_cast<std::size_t>(texts_.columns()), kNumberAlignment);
    endResetModel();
}

void GridModel::clear() { reset(GridTexts(), colors_); }

void GridModel::setText(int row, int column, std::string text) { texts_.at(row, column) = std::move(text); }

void GridModel::setInk(int row, int column, ColourRole ink) {
    auto& style = styles_[cell(row, column)];
    style = static_cast<std::uint8_t>((style & ~kInkMask) | static_cast<std::uint8_t>(ink));
}

void GridModel::setPaper(int row, int column, Paper paper) {
    auto& style = styles_[cell(row, column)];
    style = static_cast<std::uint8_t>((style & kInkMask) | (static_cast<std::uint8_t>(paper) << kPaperShift));
}

void GridModel::setColumnAlignment(int column, Qt::Alignment alignment) {
    alignments_[static_cast<std::size_t>(column)] = alignment;
}

void GridModel::changed(int firstRow, int lastRow, int firstColumn, int lastColumn) {
    // Row 0 lives in the header.
    if (firstRow == 0) {
        emit headerDataChanged(Qt::Horizontal, firstColumn, lastColumn);
        if (lastRow == 0) return;
        firstRow = 1;
    }
    emit dataChanged(index(firstRow - 1, firstColumn), index(lastRow - 1, lastColumn));
}

ColourRole GridModel::ink(int row, int column) const { return static_cast<ColourRole>(styles_[cell(row, column)] & kInkMask); }

Paper GridModel::paper(int row, int column) const {
    return static_cast<Paper>(styles_[cell(row, column)] >> kPaperShift);
}

QString GridModel::text(int row, int column) const { return QString::fromStdString(texts_.at(row, column)); }

QColor GridModel::textColor(int row, int column) const { return colors_.of(ink(row, column)); }

QColor GridModel::background(int row, int column) const {
    return paper(row, column) == Paper::TestCell ? colors_.testCellBackground : QColor();
}

Qt::Alignment GridModel::alignment(int row, int column) const {
    return row == 0 ? Qt::AlignCenter : alignments_[static_cast<std::size_t>(column)];
}

int GridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || texts_.rows() == 0 ? 0 : texts_.rows() - 1;
}

int GridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : texts_.columns(); }

QVariant GridModel::cellData(int row, int column, int role) const {
    switch (role) {
        case Qt::DisplayRole: return text(row, column);
        case Qt::ForegroundRole: return textColor(row, column);
        case Qt::BackgroundRole: {
            const QColor color = background(row, column);
            return color.isValid() ? QVariant(color) : QVariant();
        }
        case Qt::TextAlignmentRole: return QVariant::fromValue(alignment(row, column));
        default: return {};
    }
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    return cellData(index.row() + 1, index.column(), role);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header only makes room for the fixed columns.
    if (orientation != Qt::Horizontal || texts_.rows() == 0 || section >= texts_.columns()) return {};
    if (role == Qt::DisplayRole || role == Qt::TextAlignmentRole) return cellData(0, section, role);
    return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

// ---- GridView ----------------------------------------------------------------

GridView::GridView(QWidget* parent, int fixedColumns)
    : QTableView(parent), model_(new GridModel(this)), fixed_(new QTableView(this)), fixedColumns_(fixedColumns) {
    setModel(model_);
    setFixedRows(*this);
    // The vertical header is the room that the fixed columns cover.
    verticalHeader()->setFixedWidth(0);

    fixed_->setModel(model_);
    setFixedRows(*fixed_);
    fixed_->verticalHeader()->hide();
    fixed_->setFrameShape(QFrame::NoFrame);
    fixed_->setFocusPolicy(Qt::NoFocus);
    fixed_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fixed_->setStyleSheet(QStringLiteral("QTableView { border-right: 1px solid palette(dark); }"));

    // Both views scroll down together, whichever the wheel turns.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, fixed_->verticalScrollBar(), &QScrollBar::setValue);
    connect(fixed_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { modelWasReset(); });
    modelWasReset();
}

void GridView::modelWasReset() {
    const int columns = model_->columns();
    widthsTwips_.assign(static_cast<std::size_t>(columns), kDefaultColumnTwips);
    for (int column = 0; column < columns; ++column) {
        const bool fixed = column < fixedColumns_;
        setColumnHidden(column, fixed);
        fixed_->setColumnHidden(column, !fixed);
    }
    verticalHeader()->setFixedWidth(fixedWidth());
    updateGeometries();
}

int GridView::fixedWidth() const {
    int width = 0;
    for (int column = 0; column < std::min(fixedColumns_, model_->columns()); ++column)
        width += fixed_->columnWidth(column);
    return width;
}

void GridView::setColumnWidthTwips(int column, int twips) {
    widthsTwips_[static_cast<std::size_t>(column)] = twips;
    const int pixels = twipsToPixels(twips);
    if (column < fixedColumns_) {
        fixed_->setColumnWidth(column, pixels);
        verticalHeader()->setFixedWidth(fixedWidth());
        updateGeometries();
    } else {
        setColumnWidth(column, pixels);
    }
}

int GridView::columnWidthTwips(int column) const { return widthsTwips_[static_cast<std::size_t>(column)]; }

namespace {

// Where a header stands for its scroll bar's value, as the view's own
// scrolling sets it: the value is the first section shown, and at the end of
// the range the last section is flush with the far edge.
void alignHeader(QHeaderView& header, const QScrollBar& bar) {
    if (bar.maximum() > 0 && bar.value() == bar.maximum()) {
        header.setOffsetToLastSection();
    } else {
        header.setOffsetToSectionPosition(bar.value());
    }
}

}  // namespace

void GridView::updateGeometries() {
    QTableView::updateGeometries();
    // A column that widens while the grid stands at its far end (the
    // actual outputs of an SNN run) leaves the range's end unchanged, and
    // with it the scroll bar's value: the header must follow by itself.
    const int columnOffset = horizontalHeader()->offset();
    const int rowOffset = verticalHeader()->offset();
    alignHeader(*horizontalHeader(), *horizontalScrollBar());
    alignHeader(*verticalHeader(), *verticalScrollBar());
    if (horizontalHeader()->offset() != columnOffset || verticalHeader()->offset() != rowOffset)
        viewport()->update();
    const QRect cells = viewport()->geometry();
    const int headerHeight = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    const int width = fixedWidth();
    fixed_->setGeometry(cells.left() - width, cells.top() - headerHeight, width, cells.height() + headerHeight);
    fixed_->setVisible(width > 0);
}

void GridView::scrollToColumn(int column) {
    pendingColumn_ = column;
    applyPendingScroll();
}

void GridView::scrollToRow(int row) {
    pendingRow_ = row;
    applyPendingScroll();
}

void GridView::showEvent(QShowEvent* event) {
    QTableView::showEvent(event);
    applyPendingScroll();
}

void GridView::applyPendingScroll() {
    // A hidden view has not laid out its viewport, so its scroll ranges are
    // not known yet.
    if (!isVisible()) return;
    executeDelayedItemsLayout();
    updateGeometries();
    // The fixed columns are hidden here and do not count.
    if (pendingColumn_ >= fixedColumns_ && pendingColumn_ < model_->columns())
        horizontalScrollBar()->setValue(pendingColumn_ - fixedColumns_);
    if (pendingRow_ >= 1 && pendingRow_ < model_->rows()) verticalScrollBar()->setValue(pendingRow_ - 1);
    pendingColumn_ = -1;
    pendingRow_ = -1;
}

int GridView::firstScrollingColumn() const {
    const int column = horizontalHeader()->logicalIndexAt(0);
    return column < 0 ? fixedColumns_ : column;
}

int GridView::topRow() const {
    const int row = rowAt(0);
    return row < 0 ? 1 : row + 1;
}

}  // namespace lumora
