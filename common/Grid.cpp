/*
 * Backs a QTableWidget addressed by a 1-based Row/Col cursor, where row 0 is the header row.
 * Writes go through WriteCell, which skips a cell that already shows the text. While redraw is
 * off, WriteCell blocks the model's signals and gathers the touched cells into one rectangle,
 * which Settle announces with a single dataChanged once redraw is on. DeleteRows either removes
 * rows or, when nothing below the range holds text, marks the tail as emptied; Settle later clears
 * only the emptied cells no write has touched, and reads, layout setters and incoming events call
 * it first. Widths that written texts need are gathered for WidenColumnsToFit, which only widens,
 * and TReDrawOff wraps a fill in SetReDraw off and on.
 */
#include "Grid.h"

#include <QEvent>
#include <QHeaderView>
#include <QSignalBlocker>
#include <algorithm>
#include <optional>

#include "Application.h"

namespace {
// Widths of texts already measured; a refresh mostly writes texts it wrote before.
constexpr int kWidthCacheLimit = 4096;

// A type of its own lets Shows recognise the items made here and compare their kept text directly.
constexpr int kCellType = QTableWidgetItem::UserType + 1;

// A cell that keeps its text where a refresh compares it without copying it each time.
class TGridCell : public QTableWidgetItem {
public:
    explicit TGridCell(const QString& text) : QTableWidgetItem(text, kCellType), shown(text) {}
    // QTableWidgetItem::setText goes through setData with the display role, so shown stays equal
    // to the cell's text on every write.
    void setData(int role, const QVariant& value) override {
        if (role == Qt::DisplayRole || role == Qt::EditRole) shown = value.toString();
        QTableWidgetItem::setData(role, value);
    }
    QTableWidgetItem* clone() const override { return new TGridCell(*this); }

    QString shown;
};

// A missing cell counts as showing empty text, so writing an empty text to a never-written cell
// creates no item.
bool Shows(const QTableWidgetItem* cell, const QString& text) {
    if (!cell) return text.isEmpty();
    if (cell->type() == kCellType) return static_cast<const TGridCell*>(cell)->shown == text;
    return cell->text() == text;
}
}  // namespace

TfpSpread::TfpSpread(QWidget* parent) : QTableWidget(parent) {
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAlternatingRowColors(true);
    // Qt's table walks its cells on Tab and wraps round, so the keyboard could never leave it.
    setTabKeyNavigation(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(horizontalHeader(), &QHeaderView::sectionResized, this,
            Guarded([this](int column, int oldSize, int newSize) {
                SectionResized(column, oldSize, newSize);
            }));
}

void TfpSpread::SetHeaders(const QStringList& headers) {
    Settle();
    setColumnCount(headers.size());
    setHorizontalHeaderLabels(headers);
    // Every bit is set so the next widening measures every tracked column again, headers included.
    m_recheck = ~std::uint64_t{0};
}

void TfpSpread::SetMaxRows(int rows) {
    Settle();
    setRowCount(rows < 0 ? 0 : rows);
    // The filled count may not pass the new row count.
    m_filledRows = std::min(m_filledRows, rowCount());
}

QString TfpSpread::Text() const {
    const_cast<TfpSpread*>(this)->Settle();
    // Settle runs first, so emptied cells not yet cleared read as empty. A column or row out of
    // range gives an empty string.
    if (m_col < 1 || m_col > columnCount() || m_row < 0) return {};
    if (m_row == 0) {
        const QTableWidgetItem* h = horizontalHeaderItem(m_col - 1);
        return h ? h->text() : QString();
    }
    if (m_row > rowCount()) return {};
    const QTableWidgetItem* cell = item(m_row - 1, m_col - 1);
    return cell ? cell->text() : QString();
}

void TfpSpread::SetText(const QString& text) {
    if (m_col < 1 || m_col > columnCount() || m_row < 0) return;
    if (m_row == 0) {
        QTableWidgetItem* h = horizontalHeaderItem(m_col - 1);
        if (h)
            h->setText(text);
        else
            setHorizontalHeaderItem(m_col - 1, new QTableWidgetItem(text));
        // Only the first 64 columns have a bit in the 64-bit mask; the header text can change the
        // width its column needs.
        if (m_col <= kTrackedCols) m_recheck |= std::uint64_t{1} << (m_col - 1);
        return;
    }
    // Writing past MaxRows grows the grid: Row 12 on a 10-row grid makes it 12 rows.
    if (m_row > rowCount()) setRowCount(m_row);
    WriteCell(m_row - 1, m_col - 1, text);
}

// row and col from 0.
void TfpSpread::WriteCell(int row, int col, const QString& text) {
    QTableWidgetItem* cell = item(row, col);
    // This is the row's index within the pending emptied range. With m_emptiedFrom 5, 0-based row
    // 6 (data row 7) gives index 2, and its column bit tells Settle to leave the cell alone.
    const int sinceEmptied = m_emptiedFrom > 0 ? row + 1 - m_emptiedFrom : -1;
    if (sinceEmptied >= 0 && sinceEmptied < static_cast<int>(m_writtenSince.size()))
        m_writtenSince[sinceEmptied] |= std::uint64_t{1} << col;
    // An empty write never lowers the filled count; only DeleteRows does.
    if (!text.isEmpty()) m_filledRows = std::max(m_filledRows, row + 1);
    // The text the cell shows already fits its column.
    if (Shows(cell, text)) return;
    {
        // With redraw off, the model's signals are blocked, so the view gets no notice per cell;
        // NoteQuietChange records the cell for Settle's single notice.
        std::optional<QSignalBlocker> quiet;
        if (!m_redraw) quiet.emplace(model());
        if (cell)
            cell->setText(text);
        else
            setItem(row, col, new TGridCell(text));
    }
    if (!m_redraw) NoteQuietChange(row, col);
    if (text.isEmpty()) return;
    // The vector grows lazily when columns were added after earlier writes.
    if (static_cast<int>(m_wantedWidth.size()) < columnCount()) m_wantedWidth.resize(columnCount());
    m_wantedWidth[col] = std::max(m_wantedWidth[col], WidthFor(row, col, text));
}

// Keeps the bounding rectangle of unannounced cells, with -1 meaning none. Writes at (2,1) then
// (5,3) give rows 2..5 and columns 1..3.
void TfpSpread::NoteQuietChange(int row, int col) {
    if (m_quietTop < 0) {
        m_quietTop = m_quietBottom = row;
        m_quietLeft = m_quietRight = col;
        return;
    }
    m_quietTop = std::min(m_quietTop, row);
    m_quietBottom = std::max(m_quietBottom, row);
    m_quietLeft = std::min(m_quietLeft, col);
    m_quietRight = std::max(m_quietRight, col);
}

void TfpSpread::Settle() {
    if (m_emptiedFrom > 0) {
        const int first = m_emptiedFrom - 1;
        const int cols = columnCount();
        // The count is limited to rows that still exist, as SetMaxRows may have shrunk the grid
        // since.
        const int rows = std::min(static_cast<int>(m_writtenSince.size()), rowCount() - first);
        m_emptiedFrom = 0;
        {
            const QSignalBlocker quiet(model());
            for (int i = 0; i < rows; ++i) {
                for (int c = 0; c < cols; ++c) {
                    // A column within the first 64 that was written since the emptying keeps its
                    // new text.
                    if (c < kTrackedCols && (m_writtenSince[i] >> c & 1)) continue;
                    QTableWidgetItem* cell = item(first + i, c);
                    // Shows is true for a null cell, so cell is non-null below.
                    if (Shows(cell, QString())) continue;
                    cell->setText(QString());
                    NoteQuietChange(first + i, c);
                }
            }
        }
        m_writtenSince.clear();
    }
    // While redraw is off, the rectangle waits; SetReDraw(true) calls Settle again to send it.
    if (!m_redraw || m_quietTop < 0) return;
    QAbstractItemModel* m = model();
    emit m->dataChanged(m->index(m_quietTop, m_quietLeft), m->index(m_quietBottom, m_quietRight));
    m_quietTop = m_quietBottom = m_quietLeft = m_quietRight = -1;
}

// first is 1-based and last is clamped to the row count. With 10 rows, 6 filled and
// DeleteRows(2,3), last is 4 < 6: rows 2..4 are removed, three empty rows are appended to keep 10,
// and 3 stay filled.
void TfpSpread::DeleteRows(int first, int count) {
    const int rows = rowCount();
    if (first < 1 || count <= 0 || first > rows) return;
    const int last = std::min(rows, first + count - 1);
    Settle();
    if (last < m_filledRows) {
        model()->removeRows(first - 1, last - first + 1);
        setRowCount(rows);
        m_filledRows -= last - first + 1;
        return;
    }
    // Nothing below the range holds text, so the rows that move up are empty ones: the range is
    // emptied where it stands. Its cells are cleared once the next fill has had its say.
    if (first > m_filledRows) return;
    // With 6 filled and DeleteRows(4,10), rows 4..6 are marked emptied, with one word per row for
    // the columns written since, and 3 stay filled.
    m_emptiedFrom = first;
    m_writtenSince.assign(m_filledRows - first + 1, 0);
    m_filledRows = first - 1;
    // Past 64 columns the bitmask cannot tell written cells, so the rows are cleared at once.
    if (columnCount() > kTrackedCols) {
        Settle();
        return;
    }
    // A fill that never comes (its query failed) leaves them to the next pass of the event loop,
    // before anything can look at them there.
    QMetaObject::invokeMethod(this, Guarded([this] { Settle(); }), Qt::QueuedConnection);
}

// Settle runs before updates are enabled, so the gathered change notice goes out before the
// repaint.
void TfpSpread::SetReDraw(bool on) {
    m_redraw = on;
    if (on) Settle();
    viewport()->setUpdatesEnabled(on);
    if (on) viewport()->update();
}

// What resizing the column to its contents would give for a cell holding text.
int TfpSpread::WidthFor(int row, int col, const QString& text) {
    // The cache is keyed by text alone, so the same text in any column reuses one width. A miss
    // asks the delegate's size hint at that index, plus one pixel when the grid lines show.
    const auto known = m_textWidths.constFind(text);
    if (known != m_textWidths.constEnd()) return known.value();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int width =
        itemDelegate()->sizeHint(option, model()->index(row, col)).width() + (showGrid() ? 1 : 0);
    // At 4096 entries the whole cache is dropped, not pruned.
    if (m_textWidths.size() >= kWidthCacheLimit) m_textWidths.clear();
    m_textWidths.insert(text, width);
    return width;
}

void TfpSpread::WidenColumnsToFit() {
    Settle();
    const int cols = columnCount();
    m_wantedWidth.resize(cols);
    for (int c = 0; c < cols; ++c) {
        // Takes this column's width gathered from writes and resets it for the next round.
        int wanted = std::exchange(m_wantedWidth[c], 0);
        // A column marked for recheck is measured over all filled rows and its header.
        if (c < kTrackedCols && (m_recheck >> c & 1)) {
            for (int r = 0; r < m_filledRows; ++r) {
                const QTableWidgetItem* cell = item(r, c);
                if (cell && !cell->text().isEmpty())
                    wanted = std::max(wanted, WidthFor(r, c, cell->text()));
            }
            wanted = std::max(wanted, horizontalHeader()->sectionSizeHint(c));
        }
        if (wanted <= columnWidth(c)) continue;
        // The flag keeps SectionResized from taking this resize for the operator's narrowing.
        m_widening = true;
        setColumnWidth(c, wanted);
        m_widening = false;
    }
    m_recheck = 0;
}

void TfpSpread::SectionResized(int col, int oldSize, int newSize) {
    // Only a narrowing that this code did not make, in a tracked column, marks the column for a
    // full measure at the next widening.
    if (!m_widening && newSize < oldSize && col < kTrackedCols)
        m_recheck |= std::uint64_t{1} << col;
}

bool TfpSpread::event(QEvent* e) {
    // A new font or style makes cached widths stale, so all columns are measured again.
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        m_textWidths.clear();
        m_recheck = ~std::uint64_t{0};
    }
    // Pending emptied cells are cleared before any event, paint included, reaches the table; this
    // also runs the queued Settle early.
    if (m_emptiedFrom > 0) Settle();
    return QTableWidget::event(e);
}

bool TfpSpread::viewportEvent(QEvent* e) {
    if (m_emptiedFrom > 0) Settle();
    return QTableWidget::viewportEvent(e);
}

int TfpSpread::ActiveRow() const {
    const int r = currentRow();
    // currentRow is 0-based and -1 when nothing is current, which maps to 1.
    return r < 0 ? 1 : r + 1;
}

void TfpSpread::PlaceView(TFillView view) {
    if (view == TFillView::KeptScroll) {
        // rowAt(0) is the 0-based top visible row. With top 20 and 15 filled rows, every filled
        // row lies above the view, so it scrolls to the top.
        const int top = rowAt(0);
        // A row in view or below it, or none at all (nothing to show): the scroll stays.
        if (m_filledRows == 0 || top < 0 || m_filledRows > top) return;
    }
    scrollToTop();
}

// The grid must outlive this guard; the destructor turns redraw on, which settles and repaints,
// then places the view.
TReDrawOff::TReDrawOff(TfpSpread* grid, TFillView view) : m_grid(grid), m_view(view) {
    m_grid->SetReDraw(false);
}

TReDrawOff::~TReDrawOff() {
    m_grid->SetReDraw(true);
    m_grid->PlaceView(m_view);
}
