// The grid layer: row 0 headers, 1-based cells, emptying, redraw, growth past MaxRows, widening.

#include <QHeaderView>
#include <QScrollBar>
#include <QtTest>

#include "Grid.h"
#include "TestSupport.h"

// Tests of TfpSpread through its 1-based Row/Col/Text interface. The helpers drive it the way the
// windows do. Where the display matters, the checks also read Qt's own 0-based items and views.
class tst_Grid : public QObject {
    Q_OBJECT
private:
    // Selects the cell by row and then column before writing, because text goes through the grid's
    // current position; row 0 reaches the header texts.
    static void Put(TfpSpread& g, int row, int col, const QString& text) {
        g.SetRow(row);
        g.SetCol(col);
        g.SetText(text);
    }
    // Reads back through the same current position that Put sets, so row 0 returns a header and an
    // unwritten cell returns an empty string.
    static QString Get(TfpSpread& g, int row, int col) {
        g.SetRow(row);
        g.SetCol(col);
        return g.Text();
    }
    // Shows the grid at that size, as a window shows its grid.
    static bool OnScreen(TfpSpread& g, int width, int height) {
        // The size is set before showing, because the scroll and click checks depend on how many
        // rows fit in the viewport.
        g.resize(width, height);
        g.show();
        return QTest::qWaitForWindowExposed(&g);
    }
    // A refresh as the windows run it: empty the grid, then write rows with redraw off.
    static void Refresh(TfpSpread& g, const QStringList& rows,
                        TFillView view = TFillView::KeptScroll) {
        // Empties every row before redraw is turned off, in the same order as the windows. The
        // scoped TReDrawOff then spans the whole fill loop, and its view argument decides where
        // the view ends up.
        g.DeleteRows(1, g.MaxRows());
        TReDrawOff redraw(&g, view);
        // List entry r goes to grid row r+1, and column c gets the entry's text with c appended:
        // "r2-" in column 3 becomes "r2-3". Entries beyond MaxRows are written too, and the growth
        // cases rely on that.
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 1; c <= g.MaxCols(); ++c) Put(g, r + 1, c, rows[r] + QString::number(c));
    }
    // Rows(3) gives "r1-", "r2-", "r3-". The dash keeps the row number apart from the column
    // number that Refresh appends, so "r1-12" and "r11-2" cannot collide.
    static QStringList Rows(int n, const QString& prefix = QStringLiteral("r")) {
        QStringList rows;
        for (int r = 1; r <= n; ++r) rows << prefix + QString::number(r) + QLatin1Char('-');
        return rows;
    }
    // What the cells of rows 1 to last hold, row by row, cells joined by '|'.
    static QStringList Shown(TfpSpread& g, int last) {
        // Reads through Get, so it shows what TfpSpread reports; callers pass MaxRows as last so
        // that rows past the newest fill are checked as well.
        QStringList shown;
        for (int r = 1; r <= last; ++r) {
            QStringList cells;
            for (int c = 1; c <= g.MaxCols(); ++c) cells << Get(g, r, c);
            shown << cells.join(QLatin1Char('|'));
        }
        return shown;
    }
    // Builds what Shown returns after a grid is filled by Refresh with rows. For example, rows
    // {"r1-"} with cols 3 and last 2 gives "r1-1|r1-2|r1-3" and "||".
    static QStringList Expected(const QStringList& rows, int cols, int last) {
        QStringList shown;
        for (int r = 0; r < last; ++r) {
            QStringList cells;
            for (int c = 1; c <= cols; ++c)
                cells << (r < rows.size() ? rows[r] + QString::number(c) : QString());
            shown << cells.join(QLatin1Char('|'));
        }
        return shown;
    }

private slots:
    void headersAndCells() {
        TfpSpread g;
        g.SetHeaders({QStringLiteral("도로번호"), QStringLiteral("제어기번호")});
        g.SetMaxRows(500);
        QCOMPARE(g.MaxRows(), 500);
        // The column count follows the number of header texts given.
        QCOMPARE(g.MaxCols(), 2);
        QCOMPARE(Get(g, 0, 2), QStringLiteral("제어기번호"));
        Put(g, 1, 1, QStringLiteral("a"));
        // Row 500 is the last row at MaxRows 500, so writing there must not grow the grid; the
        // final check confirms this.
        Put(g, 500, 2, QStringLiteral("z"));
        QCOMPARE(Get(g, 1, 1), QStringLiteral("a"));
        QCOMPARE(Get(g, 500, 2), QStringLiteral("z"));
        QCOMPARE(Get(g, 2, 1), QString());
        QCOMPARE(g.MaxRows(), 500);
    }

    void deleteAllRowsKeepsHeaders() {
        TfpSpread g;
        g.SetHeaders({QStringLiteral("A"), QStringLiteral("B")});
        g.SetMaxRows(500);
        // Every seventh row is written, from 1 up to 498, so both ends of the range hold text
        // before the emptying.
        for (int r = 1; r <= 500; r += 7) {
            Put(g, r, 1, QString::number(r));
            Put(g, r, 2, QStringLiteral("x"));
        }
        // Deleting from row 1 for MaxRows rows empties all data but keeps the row count and the
        // header row.
        g.DeleteRows(1, g.MaxRows());
        QCOMPARE(g.MaxRows(), 500);
        for (int r = 1; r <= 500; ++r)
            for (int c = 1; c <= 2; ++c)
                QVERIFY2(Get(g, r, c).isEmpty(), qPrintable(QString::number(r)));
        QCOMPARE(Get(g, 0, 1), QStringLiteral("A"));
        QCOMPARE(Get(g, 0, 2), QStringLiteral("B"));
    }

    void deleteRowsMovesLaterRowsUp() {
        TfpSpread g;
        g.SetHeaders({QStringLiteral("A")});
        g.SetMaxRows(5);
        for (int r = 1; r <= 5; ++r) Put(g, r, 1, QString::number(r));
        // The second argument acts as a count here: rows 2 and 3 go, 4 and 5 move up to 2 and 3,
        // and row 4 reads empty while MaxRows stays 5.
        g.DeleteRows(2, 2);
        QCOMPARE(Get(g, 1, 1), QStringLiteral("1"));
        QCOMPARE(Get(g, 2, 1), QStringLiteral("4"));
        QCOMPARE(Get(g, 3, 1), QStringLiteral("5"));
        QCOMPARE(Get(g, 4, 1), QString());
        QCOMPARE(g.MaxRows(), 5);
    }

    void cellsWrittenWithRedrawOffAppearWhenOn() {
        TfpSpread g;
        g.SetHeaders({QStringLiteral("A")});
        g.SetMaxRows(3);
        QVERIFY(OnScreen(g, 200, 150));
        g.SetReDraw(false);
        // SetReDraw(false) shows up as the viewport's updatesEnabled flag.
        QVERIFY(!g.viewport()->updatesEnabled());
        Put(g, 1, 1, QStringLiteral("later"));
        g.SetReDraw(true);
        QVERIFY(g.viewport()->updatesEnabled());
        QCOMPARE(Get(g, 1, 1), QStringLiteral("later"));
        // Qt's item (0, 0) is grid row 1, column 1; the text must reach the table item, not only
        // TfpSpread's own reading.
        QCOMPARE(g.item(0, 0)->text(), QStringLiteral("later"));
    }

    void growsInsteadOfDroppingRows() {
        TfpSpread g;
        g.SetHeaders({QStringLiteral("A")});
        g.SetMaxRows(500);
        // Twenty rows are written past MaxRows 500. The grid grows to 520 instead of dropping
        // them, and rows 1 to 500 keep their places.
        for (int r = 1; r <= 520; ++r) Put(g, r, 1, QString::number(r));
        QCOMPARE(g.MaxRows(), 520);
        QCOMPARE(Get(g, 520, 1), QStringLiteral("520"));
        QCOMPARE(Get(g, 500, 1), QStringLiteral("500"));
    }

    void columnsWidenToTheirTextAndNeverNarrow() {
        TfpSpread g;
        g.SetHeaders({QStringLiteral("A")});
        g.SetMaxRows(2);
        // Starts far narrower than the text, so the widening has work to do.
        g.setColumnWidth(0, 30);
        Put(g, 1, 1, QStringLiteral("서울 마포구 상암동 월드컵북로 400"));
        g.WidenColumnsToFit();
        const int wide = g.columnWidth(0);
        // Only part of the text is measured. A width beyond that part shows the column followed
        // its text, not the starting 30.
        QVERIFY2(wide > g.fontMetrics().horizontalAdvance(QStringLiteral("서울 마포구 상암동")),
                 qPrintable(QString::number(wide)));
        // A shorter text written afterwards must leave the width unchanged.
        Put(g, 1, 1, QStringLiteral("x"));
        g.WidenColumnsToFit();
        QCOMPARE(g.columnWidth(0), wide);
    }

    // Every refresh empties the grid first; what a refresh did not write must not be left over
    // from an earlier one, however the two compare.
    void refreshLeavesNoStaleRows_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("fewer rows") << Rows(8) << Rows(3);
        QTest::newRow("no rows") << Rows(8) << QStringList();
        QTest::newRow("more rows") << Rows(3) << Rows(8);
        QTest::newRow("same rows") << Rows(8) << Rows(8);
        QTest::newRow("other texts, fewer rows") << Rows(8) << Rows(5, QStringLiteral("n"));
        QTest::newRow("past MaxRows, then within") << Rows(14) << Rows(2);
        QTest::newRow("within, then past MaxRows") << Rows(2) << Rows(14);
        // Rows(7).mid(1) is "r2-" to "r7-": the same six rows as before, but every row's text
        // changes.
        QTest::newRow("texts shifted by one row") << Rows(6) << Rows(7).mid(1);
    }
    void refreshLeavesNoStaleRows() {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        TfpSpread g;
        g.SetHeaders({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        g.SetMaxRows(10);
        Refresh(g, before);
        Refresh(g, after);
        // With MaxRows 10, a case like 14 rows then 2 expects 14 rows to remain; grid rows 3 to 14
        // must then read empty.
        const int rows = g.MaxRows();
        QCOMPARE(rows, std::max<int>({10, int(before.size()), int(after.size())}));
        QCOMPARE(Shown(g, rows), Expected(after, 3, rows));
        // The header row survives both emptyings.
        QCOMPARE(Get(g, 0, 2), QStringLiteral("B"));
        // A third refresh after a partial one still starts from what the second left.
        Refresh(g, Rows(1, QStringLiteral("x")));
        // Expected for a single "x1-" row: the row holds "x1-1|x1-2|x1-3" and every later row is
        // empty.
        QCOMPARE(Shown(g, rows), Expected(Rows(1, QStringLiteral("x")), 3, rows));
    }

    // An emptied grid reads and shows empty even when no fill follows (a refresh whose query
    // failed), also through Qt's own view of the cells.
    void emptiedGridIsEmptyWithoutAFill() {
        TfpSpread g;
        g.SetHeaders({QStringLiteral("A"), QStringLiteral("B")});
        g.SetMaxRows(5);
        QVERIFY(OnScreen(g, 200, 200));
        Refresh(g, Rows(4));
        g.DeleteRows(1, g.MaxRows());
        // Lets pending events run before Qt's items are inspected directly.
        QCoreApplication::processEvents();
        // Qt rows 0 to 3 are grid rows 1 to 4. An item may be absent or hold empty text, and
        // either counts as empty.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 2; ++c)
                QVERIFY2(!g.item(r, c) || g.item(r, c)->text().isEmpty(),
                         qPrintable(QString::number(r)));
        Refresh(g, Rows(4));
        g.DeleteRows(1, g.MaxRows());
        // The second round is checked through TfpSpread's reading instead: five rows of "|".
        QCOMPARE(Shown(g, 5), Expected({}, 2, 5));
    }

    void selectedRowStaysSelectedAcrossRefreshes() {
        TfpSpread g;
        g.SetHeaders({QStringLiteral("A"), QStringLiteral("B")});
        g.SetMaxRows(500);
        QVERIFY(OnScreen(g, 300, 300));
        Refresh(g, Rows(6));
        // Clicks the centre of Qt item (3, 1), which is grid row 4, column 2, so the selection
        // comes from real mouse input.
        QTest::mouseClick(g.viewport(), Qt::LeftButton, {},
                          g.visualItemRect(g.item(3, 1)).center());
        QCOMPARE(g.ActiveRow(), 4);
        // Same texts, new texts, and more rows: after each refresh, grid row 4 must still be
        // active and be the only selected row, which is Qt row 3.
        for (const QStringList& rows : {Rows(6), Rows(6, QStringLiteral("n")), Rows(9)}) {
            Refresh(g, rows);
            QCOMPARE(g.ActiveRow(), 4);
            QCOMPARE(g.selectionModel()->selectedRows().size(), 1);
            QCOMPARE(g.selectionModel()->selectedRows().first().row(), 3);
        }
        // The last refresh, Rows(9), wrote "r4-" plus column 2 into that cell.
        QCOMPARE(Get(g, 4, 2), QStringLiteral("r4-2"));
    }

    // A text that the cell held before the emptying is kept as it was; a new one is shown.
    void cellsChangedByARefreshAreShown() {
        TfpSpread g;
        g.SetHeaders({QStringLiteral("A")});
        g.SetMaxRows(3);
        QVERIFY(OnScreen(g, 200, 150));
        Refresh(g, {QStringLiteral("a"), QStringLiteral("b")});
        // The spy is created after the first fill, so only the second refresh's notifications are
        // counted.
        QSignalSpy changes(g.model(), &QAbstractItemModel::dataChanged);
        Refresh(g, {QStringLiteral("a"), QStringLiteral("c")});
        QCOMPARE(g.item(0, 0)->text(), QStringLiteral("a1"));
        QCOMPARE(g.item(1, 0)->text(), QStringLiteral("c1"));
        // The view is told once, over the cells the refresh changed.
        QCOMPARE(changes.size(), 1);
        // Arguments 0 and 1 are the top-left and bottom-right indexes. Both are on Qt row 1 (grid
        // row 2), the only cell that went from "b1" to "c1"; "a1" is not announced.
        QCOMPARE(changes[0][0].toModelIndex().row(), 1);
        QCOMPARE(changes[0][1].toModelIndex().row(), 1);
    }

    void widening_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("widerAfterSecond");
        const QString shortText = QStringLiteral("12");
        const QString longText = QStringLiteral("서울 마포구 상암동 월드컵북로 400");
        QTest::newRow("a wider text widens") << shortText << longText << true;
        QTest::newRow("a narrower text keeps the width") << longText << shortText << false;
        QTest::newRow("the same text again keeps the width") << longText << longText << false;
    }
    void widening() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(bool, widerAfterSecond);
        TfpSpread g;
        g.SetHeaders({QStringLiteral("A"), QStringLiteral("B")});
        g.SetMaxRows(3);
        // Both columns start at 10, so the first fill must widen them.
        g.setColumnWidth(0, 10);
        g.setColumnWidth(1, 10);
        Refresh(g, {first});
        g.WidenColumnsToFit();
        const int afterFirst = g.columnWidth(0);
        // Refresh appends the column number, so column 1 holds first followed by "1".
        QVERIFY(afterFirst >= g.fontMetrics().horizontalAdvance(first + QLatin1Char('1')));
        Refresh(g, {second});
        g.WidenColumnsToFit();
        QCOMPARE(g.columnWidth(0) > afterFirst, widerAfterSecond);
        QVERIFY(g.columnWidth(0) >= g.fontMetrics().horizontalAdvance(second + QLatin1Char('1')));
        // Both columns hold texts of one length and have the same width.
        QCOMPARE(g.columnWidth(1), g.columnWidth(0));
    }

    // As resizing to contents did: the header counts, and a column the operator narrowed by hand
    // widens again to its texts at the next widening, without a new text.
    void wideningMeasuresHeadersAndHandNarrowedColumns() {
        TfpSpread g;
        g.SetHeaders({QStringLiteral("유입교통량상황"), QStringLiteral("B")});
        g.SetMaxRows(3);
        // Both start at 5, narrower than column 0's header and column 1's text.
        g.setColumnWidth(0, 5);
        g.setColumnWidth(1, 5);
        Put(g, 1, 2, QStringLiteral("서울 마포구 상암동"));
        g.WidenColumnsToFit();
        // Column 0 has no cell text, so only its header can have widened it.
        QVERIFY(g.columnWidth(0) >= g.horizontalHeader()->sectionSizeHint(0));
        const int fitted = g.columnWidth(1);
        QVERIFY(fitted > 5);
        // Narrows column 1 through the header, as a drag would, with no new text before the next
        // widening.
        g.horizontalHeader()->resizeSection(1, 8);
        g.WidenColumnsToFit();
        QCOMPARE(g.columnWidth(1), fitted);
    }

    // The operator has scrolled rows 151 on into view, row 12 being current; then a fill.
    void viewAfterAFill_data() {
        // TFillView is carried as an int so that it can be a test data column.
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("top");
        const int firstRow = int(TFillView::FirstRow), kept = int(TFillView::KeptScroll);
        QTest::newRow("asked for, as many rows: the first row") << firstRow << 200 << 0;
        QTest::newRow("asked for, fewer rows: the first row") << firstRow << 2 << 0;
        QTest::newRow("refresh, as many rows: the scroll stays") << kept << 200 << 150;
        QTest::newRow("refresh, the last row at the top of the view: the scroll stays")
            << kept << 151 << 150;
        // The 200-row view has Qt row 150 at its top. A fill of 150 rows ends at Qt row 149, just
        // above the view, so the view goes back to row 0. With 151 rows, Qt row 150 still exists
        // and the scroll stays.
        QTest::newRow("refresh, every row just above the view: the first row") << kept << 150 << 0;
        QTest::newRow("refresh, a few rows far above the view: the first row") << kept << 4 << 0;
        // A fill with no rows leaves the scroll where it was.
        QTest::newRow("refresh, no rows: the scroll stays") << kept << 0 << 150;
    }
    void viewAfterAFill() {
        QFETCH(int, view);
        QFETCH(int, rows);
        QFETCH(int, top);
        TfpSpread g;
        g.SetHeaders({QStringLiteral("A"), QStringLiteral("B")});
        g.SetMaxRows(500);
        QVERIFY(OnScreen(g, 300, 300));
        Refresh(g, Rows(200));
        // Qt row 11 is grid row 12, the active row every case expects after the fill.
        g.setCurrentCell(11, 0);
        g.verticalScrollBar()->setValue(150);
        // Confirms that a scroll value of 150 puts Qt row 150 at the top pixel before the fill.
        QCOMPARE(g.rowAt(0), 150);
        Refresh(g, Rows(rows), TFillView(view));
        QCOMPARE(g.rowAt(0), top);
        QCOMPARE(g.ActiveRow(), 12);
    }

    void activeRowFollowsTheOperator() {
        TfpSpread g;
        g.SetHeaders({QStringLiteral("A"), QStringLiteral("B")});
        g.SetMaxRows(10);
        // With no current cell set, the active row reads 1, not 0.
        QCOMPARE(g.ActiveRow(), 1);
        // setCurrentCell takes Qt's 0-based row, so row 3 reads back as ActiveRow 4.
        g.setCurrentCell(3, 1);
        QCOMPARE(g.ActiveRow(), 4);
    }
};

VDS_TEST_MAIN(tst_Grid)
#include "tst_Grid.moc"
