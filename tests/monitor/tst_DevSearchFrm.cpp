// The equipment search window: its SQL text, the search on the database, the debug log window it
// shows, and the pick lists its buttons open.

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

#include "AxisInfoFrm.h"
#include "DebugFrm.h"
#include "DevSearchFrm.h"
#include "GridProbe.h"
#include "MonitorFixture.h"
#include "ResrGroupFrm.h"
#include "ResrInfoFrm.h"

namespace {
// The six edits as id and name pairs of axis, survey-point group and survey point, in tab order;
// Type fills them by this index, so pair p sits at 2p and 2p+1.
const char* const kEdits[] = {"edAxisNo",      "edAxisName", "edResrGrpId",
                              "edResrGrpName", "edResrId",   "edResrName"};

// The text every search starts from; the window appends one "AND column = 'value' " per filled
// edit after its trailing space. It keeps only operating VDS controllers (EQUP_TYPE '2', OPER_STAT
// 'Y'), so N and X never show. DECODE puts a row's figures under the inflow or the outflow columns
// by IOFL_TYPE. DISTINCT folds detectors of one link into one row: A's detectors 1 and 2 on L1
// both meet A's inflow traffic and give one row.
const QString kBase = QStringLiteral(
    "SELECT DISTINCT L.ROAD_NUM, A.ATC_NUM, S.SPOT_LOCA, DECODE(M.IOFL_TYPE,'1',M.TRAF) AS ITRAF, "
    "ROUND(DECODE(M.IOFL_TYPE,'1',M.SPED),2) AS ISPED, DECODE(M.IOFL_TYPE,'2',M.TRAF) AS OTRAF, "
    "ROUND(DECODE(M.IOFL_TYPE,'2',M.SPED),2) AS OSPED FROM ATC_NEW_TRAF_INFO M, "
    "ROAD_LINK_INFO L, SPOT_INFO S, OVD_INFO O, ATC_INFO A, RESR_SPOT_CONF_INFO C, "
    "RESR_SPOT_INFO R, AXLE_INFO X WHERE  C.RESR_GRUP_NUM = R.RESR_GRUP_NUM AND "
    "R.RESR_SPOT_ID = C.RESR_SPOT_ID AND C.SPOT_ID=S.SPOT_ID AND M.ATC_ID=O.ATC_ID AND "
    "O.LINK_ID=L.LINK_ID AND L.IOFL_TYPE=M.IOFL_TYPE AND O.ATC_ID=A.ATC_ID AND "
    "A.SET_SPOT_ID=S.SPOT_ID AND A.EQUP_TYPE = '2' AND A.OPER_STAT = 'Y' AND X.AXLE_ID = "
    "L.AXLE_ID AND L.LINK_ID=O.LINK_ID AND O.ATC_ID=A.ATC_ID ");

// C's newest traffic beside what the shared fixture gives A and B.
const char* kTrafficOfC = R"SQL(
INSERT INTO ATC_NEW_TRAF_INFO VALUES
 ('C','1','2024-05-02 10:15:00',30,91.126,3,'1'),('C','2','2024-05-02 10:15:00',33,88,3,'1');
)SQL";

// Expected grid rows: road number, controller number, location, inflow traffic and speed, outflow
// traffic and speed. Speeds come through ROUND(...,2): 85.456 shows as 85.46. The other
// direction's columns stay empty.
const QStringList kAIn = {"1", "101", "서울 서초구 양재동", "120", "85.46", "", ""};
// A's outflow row: 60.123 rounds to 60.12, and the inflow columns are left blank.
const QStringList kAOut = {"1", "101", "서울 서초구 양재동", "", "", "80", "60.12"};
const QStringList kBIn = {"1", "102", "경기 수원시", "50", "40.5", "", ""};
const QStringList kBOut = {"1", "102", "경기 수원시", "", "", "45", "38"};
// C's road number 50 comes from L3; its three inflow detectors and its operating outflow detector
// give one row per direction, and 91.126 rounds to 91.13.
const QStringList kCIn = {"50", "103", "강원 강릉시", "30", "91.13", "", ""};
const QStringList kCOut = {"50", "103", "강원 강릉시", "", "", "33", "88"};

// Looks the grid up by object name, so a renamed grid makes every test here fail on a null
// pointer.
TfpSpread* GridOf(QWidget& form) {
    return form.findChild<TfpSpread*>("fpDevSearch");
}

QLineEdit* Edit(QWidget& form, const char* name) {
    return form.findChild<QLineEdit*>(name);
}

// Always writes all six edits; value(i) gives an empty string past the list's end, so {"X2"} fills
// the axis id and clears the other five.
void Type(QWidget& form, const QStringList& edits) {
    for (int i = 0; i < 6; ++i) Edit(form, kEdits[i])->setText(edits.value(i));
}

// The search's rows, in a fixed order: the query has none of its own.
QList<QStringList> SortedRows(QWidget& form) {
    // Sorting makes the comparison blind to row order.
    QList<QStringList> rows = FilledRows(GridOf(form));
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Sorts expected rows the same way SortedRows sorts the grid's, so both sides compare in one
// order.
QList<QStringList> Sorted(QList<QStringList> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Road network plus the newest traffic of A, B and C, so a search with all edits empty yields six
// rows: each of the three controllers in both directions.
class TSearchDb : public TMonitorDb {
public:
    TSearchDb() {
        db.Load(QString::fromUtf8(kNewestTraffic));
        db.Load(QString::fromUtf8(kTrafficOfC));
    }
};
}  // namespace

// Drives TfrmDevSearch against a fresh database: its layout, the SQL it builds, the rows it shows,
// the debug windows and the pick lists it opens.
class tst_DevSearchFrm : public QObject {
    Q_OBJECT
private slots:
    void createdAsLaidOut() {
        TfrmDevSearch form;
        QCOMPARE(form.objectName(), QStringLiteral("frmDevSearch"));
        QCOMPARE(form.windowTitle(), QStringLiteral("장비검색"));
        QVERIFY(form.isWindow());
        // The window's fixed place and every child's geometry are checked, so a layout change
        // shows here.
        QCOMPARE(form.pos(), QPoint(365, 376));
        const QList<QPair<const char*, QRect>> places = {
            {"Panel1", {-1, -1, 458, 90}},         {"edAxisNo", {56, 8, 41, 21}},
            {"edAxisName", {104, 8, 246, 21}},     {"edResrGrpId", {56, 32, 41, 21}},
            {"edResrGrpName", {104, 32, 246, 21}}, {"edResrId", {56, 56, 41, 21}},
            {"edResrName", {104, 56, 246, 21}},    {"btnAxis", {357, 7, 25, 25}},
            {"btnResrGrp", {357, 31, 25, 25}},     {"btnResr", {357, 55, 25, 25}},
            {"btnSearch", {389, 55, 41, 25}},      {"fpDevSearch", {0, 88, 457, 273}}};
        for (const auto& p : places) {
            QWidget* w = form.findChild<QWidget*>(p.first);
            QVERIFY2(w, p.first);
            QCOMPARE(w->geometry(), p.second);
        }
        QCOMPARE(form.findChild<QLabel*>("Label1")->text(), QStringLiteral("축"));
        QCOMPARE(form.findChild<QLabel*>("Label2")->text(), QStringLiteral("지점군"));
        QCOMPARE(form.findChild<QLabel*>("Label3")->text(), QStringLiteral("지점"));
        for (const char* b : {"btnAxis", "btnResrGrp", "btnResr"})
            QCOMPARE(form.findChild<QPushButton*>(b)->text(), QStringLiteral("..."));
        QCOMPARE(form.findChild<QPushButton*>("btnSearch")->text(), QStringLiteral("검색"));
        for (const char* e : kEdits) QVERIFY(Edit(form, e)->text().isEmpty());
        TfpSpread* grid = GridOf(form);
        QCOMPARE(grid->MaxCols(), 7);
        // The grid starts with 500 rows whatever a search later returns.
        QCOMPARE(grid->MaxRows(), 500);
        QCOMPARE(Headers(grid), QStringList({"도로번호", "제어기번호", "설치위치", "유입교통량",
                                             "유입속도", "유출교통량", "유출속도"}));

        // Tab goes through the edits, then the buttons, then the grid.
        QStringList order;
        QWidget* w = Edit(form, "edAxisNo");
        // Walks the focus chain once around from edAxisNo, keeping only widgets Tab can stop at;
        // the cap of 20 ends the walk if the chain never comes back to its start.
        do {
            if (w->focusPolicy() & Qt::TabFocus) order << w->objectName();
            w = w->nextInFocusChain();
        } while (w != Edit(form, "edAxisNo") && order.size() < 20);
        QCOMPARE(order, QStringList({"edAxisNo", "edAxisName", "edResrGrpId", "edResrGrpName",
                                     "edResrId", "edResrName", "btnAxis", "btnResrGrp", "btnResr",
                                     "btnSearch", "fpDevSearch"}));
    }

    // Each filled edit adds one condition in edit order; empty edits add none. Values are trimmed
    // and their quotes doubled.
    void searchSql_data() {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QString>("conditions");
        QTest::newRow("all edits empty") << QStringList({"", "", "", "", "", ""}) << QString();
        QTest::newRow("axis id") << QStringList({"X1"}) << "AND X.AXLE_ID = 'X1' ";
        QTest::newRow("axis name") << QStringList({"", "경부선"}) << "AND X.AXLE_NAME = '경부선' ";
        QTest::newRow("group number") << QStringList({"", "", "0"}) << "AND R.RESR_GRUP_NUM = '0' ";
        QTest::newRow("group name")
            << QStringList({"", "", "", "전체"}) << "AND R.RESR_GRUP_NAME = '전체' ";
        QTest::newRow("survey point id")
            << QStringList({"", "", "", "", "SA"}) << "AND S.SPOT_ID = 'SA' ";
        QTest::newRow("survey point name")
            << QStringList({"", "", "", "", "", "수원IC"}) << "AND S.SPOT_NAME = '수원IC' ";
        // Id before name within a pair, as the edits are ordered.
        QTest::newRow("id and name of one pair: id first")
            << QStringList({"X1", "경부선"}) << "AND X.AXLE_ID = 'X1' AND X.AXLE_NAME = '경부선' ";
        QTest::newRow("every edit, in their order")
            << QStringList({"X1", "경부선", "0", "전체", "SA", "서울TG"})
            << "AND X.AXLE_ID = 'X1' AND X.AXLE_NAME = '경부선' AND R.RESR_GRUP_NUM = '0' "
               "AND R.RESR_GRUP_NAME = '전체' AND S.SPOT_ID = 'SA' AND S.SPOT_NAME = '서울TG' ";
        QTest::newRow("blanks at both ends are removed, inner ones stay")
            << QStringList({"", " \t경부 선  "}) << "AND X.AXLE_NAME = '경부 선' ";
        // Blanks only are not treated as empty: the trimmed value still adds a condition, with
        // nothing between the quotes.
        QTest::newRow("blanks only: nothing between the quotes")
            << QStringList({"", "", "", "   "}) << "AND R.RESR_GRUP_NAME = '' ";
        QTest::newRow("a quote is doubled")
            << QStringList({"", "O'Neil"}) << "AND X.AXLE_NAME = 'O''Neil' ";
        // Doubling each quote keeps the whole value inside its literal: ' OR '1'='1 becomes ''' OR
        // ''1''=''1'.
        QTest::newRow("a value that would close its literal")
            << QStringList({"' OR '1'='1"}) << "AND X.AXLE_ID = ''' OR ''1''=''1' ";
    }
    void searchSql() {
        QFETCH(QStringList, edits);
        QFETCH(QString, conditions);
        // Pins the base text's length, so any change to kBase is caught even where a condition
        // would hide it.
        QCOMPARE(kBase.size(), 708);
        QCOMPARE(SearchSql(edits), kBase + conditions);
        // The window builds the same text from what the edits hold, and shows it.
        TMonitorDb fx;
        TfrmDevSearch form;
        Type(form, edits);
        form.SearchDevices();
        QVERIFY(frmDebug());
        // The debug window shows exactly the text searchSql built, with no extra lines.
        QCOMPARE(frmDebug()->MemoText(), kBase + conditions);
    }

    void search_data() {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<QList<QStringList>>("rows");
        const QList<QStringList> none;
        QTest::newRow("all edits empty: every operating VDS controller with figures")
            << QStringList() << QList<QStringList>({kAIn, kAOut, kBIn, kBOut, kCIn, kCOut});
        QTest::newRow("axis by id") << QStringList({"X2"}) << QList<QStringList>({kCIn, kCOut});
        QTest::newRow("axis by name")
            << QStringList({"", "경부선"}) << QList<QStringList>({kAIn, kAOut, kBIn, kBOut});
        QTest::newRow("axis by a padded id")
            << QStringList({"  X2 "}) << QList<QStringList>({kCIn, kCOut});
        // The conditions are joined by AND, so an id of one axis with the name of another matches
        // nothing.
        QTest::newRow("axis id and a name of another axis")
            << QStringList({"X2", "경부선"}) << none;
        QTest::newRow("group by number and name")
            << QStringList({"", "", "0", "전체"})
            << QList<QStringList>({kAIn, kAOut, kBIn, kBOut, kCIn, kCOut});
        // Group '1' has a configuration row for SA, but RESR_SPOT_INFO has no group '1' row for it
        // to join, so nothing comes back.
        QTest::newRow("a group without survey points") << QStringList({"", "", "1"}) << none;
        QTest::newRow("survey point by id, as its pick list gives it")
            << QStringList({"", "", "", "", "SB"}) << QList<QStringList>({kBIn, kBOut});
        QTest::newRow("survey point by name, as its pick list gives it")
            << QStringList({"", "", "", "", "", "강릉JC"}) << QList<QStringList>({kCIn, kCOut});
        // The trimmed edit adds AXLE_NAME = '', which no axis has.
        QTest::newRow("a blanks-only edit finds nothing") << QStringList({"", "  "}) << none;
        // The doubled quotes leave one literal AXLE_ID no axis has, so the search does not widen.
        QTest::newRow("a value that would widen the search finds nothing")
            << QStringList({"' OR '1'='1"}) << none;
    }
    void search() {
        QFETCH(QStringList, edits);
        QFETCH(QList<QStringList>, rows);
        TSearchDb fx;
        TMessageRecorder boxes;
        TfrmDevSearch form;
        Type(form, edits);
        QTest::mouseClick(form.findChild<QPushButton*>("btnSearch"), Qt::LeftButton);
        QCOMPARE(boxes.messages, QStringList());
        QCOMPARE(SortedRows(form), Sorted(rows));
        // Counting rows with text, beside the sorted comparison, shows that no filled row lies
        // beyond the result.
        QCOMPARE(RowsWithText(GridOf(form)), rows.size());
        // One click logs on exactly once, counted by the BeforeConnect wrapper of TMonitorDb.
        QCOMPARE(fx.logOns, 1);
        // After the search the connection is closed and the dataset inactive again.
        QVERIFY(!fx.dm->vdsConnection.Connected() && !fx.dm->dsQuery.Active());
    }

    void aQuotedValueIsSearchedForAsItStands() {
        TSearchDb fx;
        // Renames 영동선 to a name holding a quote, so only C's rows may match.
        fx.db.Load("UPDATE AXLE_INFO SET AXLE_NAME = 'O''Neil' WHERE AXLE_ID = 'X2';");
        TMessageRecorder boxes;
        TfrmDevSearch form;
        Type(form, {"", "O'Neil"});
        form.btnSearchClick();
        QCOMPARE(SortedRows(form), Sorted({kCIn, kCOut}));
        QCOMPARE(boxes.messages, QStringList());
    }

    // A very long location must not push the figure columns out of view.
    void theFiguresStayInSight() {
        TSearchDb fx;
        fx.db.Load(
            "UPDATE SPOT_INFO SET SPOT_LOCA = '서울특별시 서초구 양재동 경부고속도로 양재IC 진입로 "
            "상행선 방음벽 앞' WHERE SPOT_ID = 'SA';");
        TfrmDevSearch form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SearchDevices();
        TfpSpread* grid = GridOf(form);
        QHeaderView* header = grid->horizontalHeader();
        // The right edge of column 6 has to lie inside the viewport.
        QVERIFY(header->sectionViewportPosition(6) + header->sectionSize(6) <=
                grid->viewport()->width());
        // Column 2 is left out: the long location may be cut, the other columns must show their
        // whole text.
        for (int c : {0, 1, 3, 4, 5, 6})
            QVERIFY2(HoldsItsTexts(grid, c), qPrintable(QString::number(c)));
    }

    void aShorterSearchLeavesNoStaleRows() {
        TSearchDb fx;
        TfrmDevSearch form;
        form.SearchDevices();
        // The first search fills six rows, so the next ones have rows to overwrite.
        QCOMPARE(FilledRows(GridOf(form)).size(), 6);
        Type(form, {"X2"});
        form.SearchDevices();
        QCOMPARE(SortedRows(form), Sorted({kCIn, kCOut}));
        QCOMPARE(RowsWithText(GridOf(form)), 2);
        // An empty result empties the grid too.
        Type(form, {"X3"});
        form.SearchDevices();
        QCOMPARE(RowsWithText(GridOf(form)), 0);
        // Emptying the grid keeps its 500 rows.
        QCOMPARE(GridOf(form)->MaxRows(), 500);
    }

    // Keys as the platform sends them: the arrows move within the grid, Tab and Shift+Tab leave it
    // for the next and the previous stop of the window.
    void tabLeavesTheGrid() {
        // The grid's own key handling needs no rows, only the database the window may reach.
        TMonitorDb fx;
        TfrmDevSearch form;
        TfpSpread* grid = GridOf(form);
        QCOMPARE(FocusAfterKeys(grid, kGridWalk),
                 QStringList({"fpDevSearch", "edAxisNo", "fpDevSearch", "btnSearch"}));
        // After the walk the active cell is row 2, column 0.
        QCOMPARE(grid->ActiveRow(), 2);
        QCOMPARE(grid->currentColumn(), 0);
    }

    // The operator has scrolled far down the result of an earlier search.
    void aSearchShowsItsFirstRow_data() {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<int>("rows");
        QTest::newRow("fewer rows") << QStringList({"X2"}) << 2;
        // 100 added stations plus the six fixture rows make 106.
        QTest::newRow("the same rows") << QStringList() << 106;
    }
    void aSearchShowsItsFirstRow() {
        QFETCH(QStringList, edits);
        QFETCH(int, rows);
        TSearchDb fx;
        // Each added station gives one inflow row at SA on 경부선.
        fx.db.Load(ManyStations(100).sql);
        TfrmDevSearch form;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.SearchDevices();
        TfpSpread* grid = GridOf(form);
        QCOMPARE(FilledRows(grid).size(), 106);
        // Scrolls so that row 90 is at the top before the new search.
        grid->verticalScrollBar()->setValue(90);
        QCOMPARE(grid->rowAt(0), 90);
        Type(form, edits);
        QTest::mouseClick(form.findChild<QPushButton*>("btnSearch"), Qt::LeftButton);
        QCOMPARE(FilledRows(grid).size(), rows);
        // Both a shorter and an identical result start the view at row 0.
        QCOMPARE(grid->rowAt(0), 0);
    }

    void eachSearchShowsItsSqlInANewDebugWindow() {
        TSearchDb fx;
        TfrmDevSearch form;
        form.SearchDevices();
        // QPointer turns null if the window is destroyed, so the checks below also show the first
        // window is kept.
        QPointer<TfrmDebug> first = frmDebug();
        QVERIFY(first && first->isVisible());
        Type(form, {"X1"});
        form.SearchDevices();
        QPointer<TfrmDebug> second = frmDebug();
        QVERIFY(second && second != first && second->isVisible());
        // The first window keeps its own text after the second search.
        QCOMPARE(first->MemoText(), kBase);
        QCOMPARE(second->MemoText(), kBase + QStringLiteral("AND X.AXLE_ID = 'X1' "));
        // One block: the SQL stands on a single line.
        QCOMPARE(second->Memo1()->document()->blockCount(), 1);
    }

    void theDebugWindowHoldsTheSqlWhenTheQueryFails_data() {
        // Both faults hit RESR_SPOT_INFO: the database taken away, or that table renamed.
        AddQueryFaults(QStringLiteral("RESR_SPOT_INFO"));
    }
    void theDebugWindowHoldsTheSqlWhenTheQueryFails() {
        QFETCH(QString, fault);
        QFETCH(QString, repair);
        QFETCH(QString, message);
        TSearchDb fx;
        TMessageRecorder boxes;
        TfrmDevSearch form;
        form.SearchDevices();
        // A successful search first, so there are earlier rows for the failed one to clear.
        QCOMPARE(FilledRows(GridOf(form)).size(), 6);
        ApplyStep(fx, fault);
        Type(form, {"X2"});
        QTest::mouseClick(form.findChild<QPushButton*>("btnSearch"), Qt::LeftButton);
        // Exactly one box for the failed search.
        QCOMPARE(boxes.messages.size(), 1);
        QVERIFY2(boxes.messages[0].contains(message), qPrintable(boxes.messages[0]));
        QVERIFY(frmDebug() && frmDebug()->isVisible());
        // The SQL is shown even though its query failed.
        QCOMPARE(frmDebug()->MemoText(), kBase + QStringLiteral("AND X.AXLE_ID = 'X2' "));
        // No rows of the earlier search stand under the failed one.
        QCOMPARE(RowsWithText(GridOf(form)), 0);
        // The failed search still releases its connection and dataset.
        QVERIFY(!fx.dm->vdsConnection.Connected() && !fx.dm->dsQuery.Active());
        ApplyStep(fx, repair);
        // X2 is still typed, so after the repair the same click finds C's rows with no further
        // box.
        QTest::mouseClick(form.findChild<QPushButton*>("btnSearch"), Qt::LeftButton);
        QCOMPARE(boxes.messages.size(), 1);
        QCOMPARE(SortedRows(form), Sorted({kCIn, kCOut}));
    }

    void moreRowsThanTheGridHolds() {
        TMonitorDb fx;
        // 600 stations exceed the grid's initial 500 rows.
        fx.db.Load(ManyStations(600).sql);
        TfrmDevSearch form;
        form.SearchDevices();
        // All 600 rows are shown, none cut off at 500.
        QCOMPARE(FilledRows(GridOf(form)).size(), 600);
    }

    void settersFillTheirPairAndSearchNothing_data() {
        QTest::addColumn<int>("pair");
        QTest::newRow("axis") << 0;
        QTest::newRow("survey-point group") << 1;
        QTest::newRow("survey point") << 2;
    }
    void settersFillTheirPairAndSearchNothing() {
        QFETCH(int, pair);
        TMonitorDb fx;
        TfrmDevSearch form;
        // Fills every edit so a setter that touched the wrong pair would show.
        Type(form, {"a", "b", "c", "d", "e", "f"});
        // The id starts with a quote, so the expected text shows the setters put values in as
        // given, not doubled.
        const QString id = QStringLiteral("'%1").arg(pair);
        const QString name = QStringLiteral("이름 %1").arg(pair);
        if (pair == 0) form.SetAxis(id, name);
        if (pair == 1) form.SetResrGroup(id, name);
        if (pair == 2) form.SetResr(id, name);
        QStringList expected = {"a", "b", "c", "d", "e", "f"};
        // Pair 1 lands in edits 2 and 3: "'1" and "이름 1".
        expected[2 * pair] = id;
        expected[2 * pair + 1] = name;
        QStringList shown;
        for (const char* e : kEdits) shown << Edit(form, e)->text();
        QCOMPARE(shown, expected);
        // No log-on: a setter fills edits but runs no search.
        QCOMPARE(fx.logOns, 0);
        QCOMPARE(RowsWithText(GridOf(form)), 0);
    }

    void dotButtonsOpenANewPickListEachPress() {
        TMonitorDb fx;
        TMessageRecorder boxes;
        TfrmDevSearch form;
        auto press = [&](const char* name) {
            QTest::mouseClick(form.findChild<QPushButton*>(name), Qt::LeftButton);
        };
        press("btnAxis");
        // Keeps the first pick list to compare with the one the second press opens.
        QPointer<TfrmAxisInfo> axis = frmAxisInfo;
        press("btnAxis");
        // A second press opens a new window and leaves the first open.
        QVERIFY(axis && frmAxisInfo && axis != frmAxisInfo);
        QVERIFY(axis->isVisible() && frmAxisInfo->isVisible() && frmAxisInfo->isWindow());
        press("btnResrGrp");
        QVERIFY(frmResrGroup && frmResrGroup->isVisible());
        press("btnResr");
        QVERIFY(frmResrInfo && frmResrInfo->isVisible());
        QCOMPARE(boxes.messages, QStringList());
        // Closes all four pick lists so none outlasts the test.
        for (QWidget* w : std::initializer_list<QWidget*>{axis, frmAxisInfo.data(),
                                                          frmResrGroup.data(), frmResrInfo.data()})
            w->close();
    }

    void runsOnTheDemoData_data() {
        QTest::addColumn<QStringList>("edits");
        QTest::addColumn<int>("minimum");
        // Minimum row counts, since the exact result depends on the demo data.
        QTest::newRow("all edits empty") << QStringList() << 20;
        QTest::newRow("an axis") << QStringList({"A01", "경부고속도로"}) << 6;
        QTest::newRow("a survey-point group")
            << QStringList({"", "", "0", "기본 조사지점군"}) << 20;
        QTest::newRow("a survey point") << QStringList({"", "", "", "", "S0101", "한남IC"}) << 2;
        QTest::newRow("every pair")
            << QStringList({"A01", "경부고속도로", "1", "상습정체 조사지점군", "S0102", "반포IC"})
            << 2;
    }
    void runsOnTheDemoData() {
        QFETCH(QStringList, edits);
        QFETCH(int, minimum);
        // The demo data replaces the small road network.
        TMonitorDb fx(DemoData());
        TMessageRecorder boxes;
        TfrmDevSearch form;
        Type(form, edits);
        form.btnSearchClick();
        QCOMPARE(boxes.messages, QStringList());
        const QList<QStringList> rows = FilledRows(GridOf(form));
        QVERIFY2(rows.size() >= minimum, qPrintable(QString::number(rows.size())));
        for (const QStringList& row : rows) {
            // Each row is one direction: inflow or outflow figures, never both.
            QVERIFY(row[3].isEmpty() != row[5].isEmpty());
            QVERIFY(!row[1].isEmpty() && !row[2].isEmpty());
        }
    }
};

VDS_TEST_MAIN(tst_DevSearchFrm)
#include "tst_DevSearchFrm.moc"
