#include "shell/grid_view.h"

#include <QEvent>
#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>

#include <algorithm>
#include <utility>

#include "shell/window_layout.h"

namespace lumora {
namespace {

constexpr std::uint8_t kInkMask = 0x0f;
constexpr int kPaperShift = 4;
constexpr Qt::Alignment kNumberAlignment = Qt::AlignRight | Qt::AlignVCenter;

// Room beside a cell's text: the item delegate's margin on either side and
// the grid line.
int cellTextRoom(const QWidget& view) {
    return 2 * (view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1) + 1;
}

// Rows as tall as the font asks (240 twips, as designed, at the grids' own
// font); never below one line of text.
int rowPixels(const QWidget& view) { return view.fontMetrics().height() + 4; }

// Fixed-height rows and header: row heights are never measured cell by
// cell, which keeps a grid of 10001 rows quick to fill, and both views line
// up row for row.
void setFixedRows(QTableView& view) {
    QHeaderView* rows = view.verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView* header = view.horizontalHeader();
    header->setMinimumSectionSize(1);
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

// Row heights and the header's height from the view's font.
void fitRowHeights(QTableView& view) {
    const int height = rowPixels(view);
    QHeaderView* rows = view.verticalHeader();
    rows->setMinimumSectionSize(height);
    rows->setDefaultSectionSize(height);
    view.horizontalHeader()->setFixedHeight(height);
}

// The top row and the first scrolling column shown whole at the scroll
// bars' values.  The view's own scrolling puts the last section flush with
// the far edge at the end of a range, which leaves the first one shown half
// hidden under the header or the fixed columns.
bool alignToWholeSections(QTableView& view) {
    bool moved = false;
    for (auto [header, bar] : {std::pair{view.horizontalHeader(), view.horizontalScrollBar()},
                               std::pair{view.verticalHeader(), view.verticalScrollBar()}}) {
        // The value counts the sections shown, hidden ones left out.
        const int before = header->offset();
        header->setOffsetToSectionPosition(bar->value());
        moved = moved || header->offset() != before;
    }
    if (moved) view.viewport()->update();
    return moved;
}

}  // namespace

// The fixed columns: a view of the same model beside the scrolling part,
// which follows the scrolling part's rows whatever its own range says.
class FixedColumnsView final : public QTableView {
public:
    FixedColumnsView(QTableView* rows, QWidget* parent) : QTableView(parent), rows_(rows) {}

    void followRows() {
        QScrollBar* own = verticalScrollBar();
        const QScrollBar* leading = rows_->verticalScrollBar();
        // The ranges differ while one view has laid out its new rows and
        // the other not yet, as after a fill with more rows than before.
        if (own->maximum() != leading->maximum()) own->setRange(leading->minimum(), leading->maximum());
        if (own->value() != leading->value()) own->setValue(leading->value());
        alignToWholeSections(*this);
    }

protected:
    void updateGeometries() override {
        {
            // Its own range may lag behind the scrolling part's: a value
            // clamped to it must not move the scrolling part.
            const QSignalBlocker quiet(verticalScrollBar());
            QTableView::updateGeometries();
        }
        followRows();
    }
    void scrollContentsBy(int dx, int dy) override {
        QTableView::scrollContentsBy(dx, dy);
        alignToWholeSections(*this);
    }

private:
    QTableView* rows_;
};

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
    : QTableView(parent),
      model_(new GridModel(this)),
      fixed_(new FixedColumnsView(this, this)),
      fixedColumns_(fixedColumns) {
    setModel(model_);
    setFixedRows(*this);
    // One Tab stop for the whole grid; the arrow keys move inside it.
    setTabKeyNavigation(false);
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
    fitRows();

    // Both views scroll down together, whichever the wheel turns.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, fixed_, [this] { fixed_->followRows(); });
    connect(fixed_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { modelWasReset(); });
    // New texts may be wider than their column (the actual outputs).
    connect(model_, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& from, const QModelIndex& to) { fitColumns(from.column(), to.column()); });
    modelWasReset();
}

GridView::~GridView() {
    // The fixed columns follow this view: they go first, while it is still
    // whole, and not among the children that a dying widget deletes.
    delete fixed_;
}

void GridView::modelWasReset() {
    const int columns = model_->columns();
    widthsTwips_.assign(static_cast<std::size_t>(columns), kDefaultColumnTwips);
    for (int column = 0; column < columns; ++column) {
        const bool fixed = column < fixedColumns_;
        setColumnHidden(column, fixed);
        fixed_->setColumnHidden(column, !fixed);
    }
    fitColumns(0, columns - 1);
}

int GridView::fixedWidth() const {
    int width = 0;
    for (int column = 0; column < std::min(fixedColumns_, model_->columns()); ++column)
        width += fixed_->columnWidth(column);
    return width;
}

void GridView::setColumnWidthTwips(int column, int twips) {
    widthsTwips_[static_cast<std::size_t>(column)] = twips;
    fitColumns(column, column);
}

int GridView::columnWidthTwips(int column) const { return widthsTwips_[static_cast<std::size_t>(column)]; }

void GridView::setZoom(double zoom) {
    zoom_ = zoom;
    fitColumns(0, model_->columns() - 1);
}

int GridView::contentWidth(int column) const {
    // Digits are of one width, so the longest cell text is the widest; the
    // header, which may hold letters, is measured by itself.
    const GridTexts& texts = model_->texts();
    if (texts.rows() == 0) return 0;
    std::size_t longest = 0;
    int row = 0;
    for (int r = 1; r < texts.rows(); ++r) {
        const std::size_t length = texts.at(r, column).size();
        if (length > longest) {
            longest = length;
            row = r;
        }
    }
    const int cells = longest == 0 ? 0 : fontMetrics().horizontalAdvance(model_->text(row, column));
    const QString header = model_->text(0, column);
    const int headerWidth = header.isEmpty() ? 0 : horizontalHeader()->fontMetrics().horizontalAdvance(header);
    if (cells == 0 && headerWidth == 0) return 0;
    return std::max(cells, headerWidth) + cellTextRoom(*this);
}

void GridView::fitColumns(int first, int last) {
    const int columns = std::min(last + 1, model_->columns());
    if (first < 0 || first >= columns) return;
    bool fixedChanged = false;
    for (int column = first; column < columns; ++column) {
        const int designed = zoomedPixels(widthsTwips_[static_cast<std::size_t>(column)], zoom_);
        const int pixels = std::max(designed, contentWidth(column));
        if (column < fixedColumns_) {
            fixedChanged = fixedChanged || fixed_->columnWidth(column) != pixels;
            fixed_->setColumnWidth(column, pixels);
        } else if (columnWidth(column) != pixels) {
            setColumnWidth(column, pixels);
        }
    }
    if (fixedChanged || first < fixedColumns_) {
        verticalHeader()->setFixedWidth(fixedWidth());
        updateGeometries();
    }
}

void GridView::fitRows() {
    fitRowHeights(*this);
    fitRowHeights(*fixed_);
}

void GridView::changeEvent(QEvent* event) {
    QTableView::changeEvent(event);
    // A new font (a zoom, a style sheet) sizes rows and columns again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        fitRows();
        fitColumns(0, model_->columns() - 1);
    }
}

void GridView::updateGeometries() {
    QTableView::updateGeometries();
    alignToWholeSections(*this);
    const QRect cells = viewport()->geometry();
    const int headerHeight = horizontalHeader()->isHidden() ? 0 : horizontalHeader()->height();
    const int width = fixedWidth();
    fixed_->setGeometry(cells.left() - width, cells.top() - headerHeight, width, cells.height() + headerHeight);
    fixed_->setVisible(width > 0);
    fixed_->followRows();
}

void GridView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    // The keys start from the top-left cell in view, not from a current
    // cell far off (the view's own choice is the grid's first cell).
    const QModelIndex shown = model_->index(topRow() - 1, firstScrollingColumn());
    if (shown.isValid() && !viewport()->rect().intersects(visualRect(currentIndex())))
        selectionModel()->setCurrentIndex(shown, QItemSelectionModel::NoUpdate);
}

void GridView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    alignToWholeSections(*this);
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

GridView::ViewPlace GridView::viewPlace() const {
    const QScrollBar* across = horizontalScrollBar();
    const QScrollBar* down = verticalScrollBar();
    // A scroll still waiting for the grid to be shown is where it will be.
    return {pendingColumn_ >= 0 ? pendingColumn_ : firstScrollingColumn(), pendingRow_ >= 0 ? pendingRow_ : topRow(),
            pendingColumn_ < 0 && across->value() == across->maximum(),
            pendingRow_ < 0 && down->value() == down->maximum()};
}

void GridView::keepViewPlace(const ViewPlace& place) {
    if (model_->columns() == 0) return;
    scrollToColumn(place.atLastColumn ? model_->columns() - 1 : place.firstColumn);
    scrollToRow(place.atLastRow ? model_->rows() - 1 : place.topRow);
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
