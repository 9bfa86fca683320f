// The search window's three pick lists: their SQL texts, loading at every activation, the
// survey-point-group list's one row per run of equal numbers, and "확인" delivering to the search
// window opened last.

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "AxisInfoFrm.h"
#include "Db.h"
#include "DevSearchFrm.h"
#include "DevStsMonFrm.h"
#include "GridProbe.h"
#include "MonitorFixture.h"
#include "ResrGroupFrm.h"
#include "ResrInfoFrm.h"

namespace {
// Each value indexes the parallel tables below (edit names, "..." buttons, tables, expected rows),
// so the order axis, group, point must match the order of every one of those arrays.
enum TKind { kAxis, kGroup, kPoint };

// Any kind other than kAxis or kGroup yields the survey-point list. Each test owns the form it
// gets, and it is destroyed when the test returns.
std::unique_ptr<TfrmPickList> Make(int kind) {
    if (kind == kAxis) return std::make_unique<TfrmAxisInfo>();
    if (kind == kGroup) return std::make_unique<TfrmResrGroup>();
    return std::make_unique<TfrmResrInfo>();
}

// All three forms name their grid "fpSpread1", so one lookup serves every kind. findChild returns
// null when no child has that name.
TfpSpread* GridOf(QWidget& form) {
    return form.findChild<TfpSpread*>("fpSpread1");
}

// Waiting until the window is really active lets its activation handler run before the next check
// reads the grid or the log-on counts.
void Activate(QWidget& w) {
    w.show();
    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
}

// Takes the rows by value and sorts them lexicographically, so a comparison does not depend on the
// order in which the database returns rows.
QList<QStringList> Sorted(QList<QStringList> rows) {
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The rows a list shows, each once. The group list writes a row per run of equal numbers in the
// order the database returns them; a server that gives the rows of one group apart (hashing
// DISTINCT) lists that group more than once.
QList<QStringList> Listed(TfpSpread* grid, int kind) {
    QList<QStringList> rows = FilledRows(grid);
    // Only the group list can show a row twice, so the other kinds pass through untouched.
    if (kind != kGroup) return rows;
    // Keeps the first occurrence and its position: {1,가},{2,나},{1,가} becomes {1,가},{2,나}.
    QList<QStringList> once;
    for (const QStringList& r : rows)
        if (!once.contains(r)) once << r;
    return once;
}

// The pair of edits of the search window that a kind of pick list fills.
QStringList Pair(TfrmDevSearch& search, int kind) {
    // Indexed first by TKind, then 0 for the number edit and 1 for the name edit.
    const char* const names[][2] = {
        {"edAxisNo", "edAxisName"}, {"edResrGrpId", "edResrGrpName"}, {"edResrId", "edResrName"}};
    // Returns the pair as [number text, name text], the same shape as a grid row, so it compares
    // directly with a row of kAxes, kGroups or kPoints.
    return {search.findChild<QLineEdit*>(names[kind][0])->text(),
            search.findChild<QLineEdit*>(names[kind][1])->text()};
}

// The search window's "..." buttons that open each kind of list, indexed by TKind.
const char* const kDotButtons[] = {"btnAxis", "btnResrGrp", "btnResr"};

// Returns the application-wide form pointer of the kind. The tests read it right after a "..."
// button is pressed, to reach the list that press showed.
QWidget* Newest(int kind) {
    if (kind == kAxis) return frmAxisInfo;
    if (kind == kGroup) return frmResrGroup;
    return frmResrInfo;
}

// What each kind lists of the shared road network, and the table it reads.
const QList<QStringList> kAxes = {{"X1", "경부선"}, {"X2", "영동선"}, {"X3", "국도3호선"}};
// With the shared fixture, the group list comes down to this single row once Listed drops the
// repeats.
const QList<QStringList> kGroups = {{"0", "전체"}};
// The first name keeps its surrounding blanks. The list shows the stored text untrimmed, and "확인"
// delivers it the same way.
const QList<QStringList> kPoints = {{"SA", "  서울TG  "},
                                    {"SB", "수원IC"},
                                    {"SC", "강릉JC"},
                                    {"SN", "의정부교차로"},
                                    {"SX", "폐쇄지점"}};
// The table each kind reads, indexed by TKind. Tests delete from it, fill it or rename it to
// change what the next load sees.
const char* const kTables[] = {"AXLE_INFO", "RESR_SPOT_INFO", "SPOT_INFO"};

// The log-ons of the connection a kind of pick list reads over.
class TPickDb : public TMonitorDb {
public:
    // Defaults to the road-network fixture. On top of the base counter logOns, which LogOnsOf uses
    // for the axis and point lists, it counts the log-ons of vdsConnection2 into logOns2.
    explicit TPickDb(const QString& fixture = QString::fromUtf8(kRoadNetwork))
        : TMonitorDb(fixture) {
        CountLogOns(dm->vdsConnection2, logOns2);
    }
    // The group list reads over the second connection and the other two lists over the first, so
    // each kind's load count comes from its own counter.
    int LogOnsOf(int kind) const { return kind == kGroup ? logOns2 : logOns; }
    // True only when both connections are closed and both datasets a list can use are inactive. A
    // load is expected to leave nothing open, whether it succeeded or failed.
    bool Released() const {
        return !dm->vdsConnection.Connected() && !dm->vdsConnection2.Connected() &&
               !dm->dsPoint.Active() && !dm->dsQuery2.Active();
    }
    int logOns2 = 0;
};

// One data row per kind, shared by every test that is parameterised by the kind alone.
void AddKinds() {
    QTest::addColumn<int>("kind");
    QTest::newRow("axis list") << int(kAxis);
    QTest::newRow("survey-point group list") << int(kGroup);
    QTest::newRow("survey point list") << int(kPoint);
}
}  // namespace

class tst_PickLists : public QObject {
    Q_OBJECT
private slots:
    void createdAsLaidOut_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("object");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QPoint>("place");
        QTest::addColumn<QRect>("grid");
        QTest::addColumn<QStringList>("headers");
        QTest::addColumn<QRect>("button");
        // Each row gives the expected object name, caption, window position, grid rectangle,
        // header texts and "확인" button rectangle of one kind.
        QTest::newRow("axis list") << int(kAxis) << "frmAxisInfo"
                                   << "축정보" << QPoint(570, 383) << QRect(0, 0, 281, 193)
                                   << QStringList({"축번호", "축명"}) << QRect(224, 200, 57, 33);
        QTest::newRow("survey-point group list")
            << int(kGroup) << "frmResrGroup"
            << "지점군정보" << QPoint(518, 573) << QRect(0, 0, 289, 169)
            << QStringList({"지점군번호", "이름"}) << QRect(232, 176, 57, 33);
        QTest::newRow("survey point list")
            << int(kPoint) << "frmResrInfo"
            << "지점정보" << QPoint(880, 583) << QRect(8, 8, 273, 201)
            << QStringList({"지점번호", "지점명"}) << QRect(216, 216, 65, 33);
    }
    void createdAsLaidOut() {
        QFETCH(int, kind);
        QFETCH(QString, object);
        QFETCH(QString, caption);
        QFETCH(QPoint, place);
        QFETCH(QRect, grid);
        QFETCH(QStringList, headers);
        QFETCH(QRect, button);
        // The fixture is created before the form, so any connection made while the form is
        // constructed would show in the counters checked below.
        TPickDb fx;
        auto form = Make(kind);
        QCOMPARE(form->objectName(), object);
        QCOMPARE(form->windowTitle(), caption);
        QVERIFY(form->isWindow());
        QCOMPARE(form->pos(), place);
        QCOMPARE(GridOf(*form)->geometry(), grid);
        // Two columns (number and name) and 500 rows as laid out; loading more rows than that is
        // covered by moreRowsThanTheGridHolds.
        QCOMPARE(GridOf(*form)->MaxCols(), 2);
        QCOMPARE(GridOf(*form)->MaxRows(), 500);
        QCOMPARE(Headers(GridOf(*form)), headers);
        auto* ok = form->findChild<QPushButton*>("btnOk");
        QCOMPARE(ok->geometry(), button);
        QCOMPARE(ok->text(), QStringLiteral("확인"));
        // Nothing is read before the list is activated.
        QCOMPARE(fx.logOns + fx.logOns2, 0);
        QCOMPARE(RowsWithText(GridOf(*form)), 0);
    }

    void sqlTexts_data() {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("expected");
        // Texts are compared literally, trailing blank included. The group query is DISTINCT over
        // three columns with RESR_SPOT_ID among them, so a group with several points comes back as
        // several rows; this is what Listed and groupListWritesOneRowPerRun deal with.
        QTest::newRow("axis list")
            << AxisPickListSql() << "SELECT AXLE_ID, AXLE_NAME FROM AXLE_INFO ";
        QTest::newRow("survey-point group list")
            << ResrGroupPickListSql()
            << "SELECT DISTINCT RESR_GRUP_NUM, RESR_GRUP_NAME, RESR_SPOT_ID FROM RESR_SPOT_INFO ";
        QTest::newRow("survey point list")
            << ResrPickListSql() << "SELECT SPOT_ID, SPOT_NAME FROM SPOT_INFO ";
    }
    void sqlTexts() {
        QFETCH(QString, built);
        QFETCH(QString, expected);
        QCOMPARE(built, expected);
    }

    void loadsOnEachActivation_data() { AddKinds(); }
    void loadsOnEachActivation() {
        QFETCH(int, kind);
        TPickDb fx;
        TMessageRecorder boxes;
        // The rows each kind lists before anything is inserted, indexed by TKind.
        const QList<QStringList> first[] = {kAxes, kGroups, kPoints};
        auto form = Make(kind);
        // Show, unlike FormActivate, goes through real window activation, which is what triggers
        // the first load.
        form->Show();
        QVERIFY(QTest::qWaitForWindowActive(form.get()));
        QCOMPARE(Sorted(Listed(GridOf(*form), kind)), Sorted(first[kind]));
        // One log-on for the first activation, and Released confirms the load closed what it
        // opened.
        QCOMPARE(fx.LogOnsOf(kind), 1);
        QVERIFY(fx.Released());

        // The group insert adds group 7 with a new point R7. The other two add one row each to
        // their table.
        const QString added[] = {
            "INSERT INTO AXLE_INFO VALUES ('X4','서해안선');",
            "INSERT INTO RESR_SPOT_INFO VALUES ('7','새 지점군','R7','새 지점');",
            "INSERT INTO SPOT_INFO VALUES ('SY','새 지점','어딘가');"};
        const QStringList row[] = {{"X4", "서해안선"}, {"7", "새 지점군"}, {"SY", "새 지점"}};
        fx.db.Load(added[kind]);
        // Activating another window does not reload the list, so the count stays at 1 and the
        // inserted row is not yet shown.
        QWidget other;
        Activate(other);
        QCOMPARE(fx.LogOnsOf(kind), 1);
        // A message box coming between is no return from another window: nothing is read.
        QDialog box;
        // Coming back from the other window is the one reload here: it makes the second log-on and
        // brings in the inserted row.
        Activate(*form);
        // The dialog takes the activation and hands it back when hidden; the count checked next
        // shows this return did not read again.
        Activate(box);
        box.hide();
        Activate(*form);
        QCOMPARE(fx.LogOnsOf(kind), 2);
        // The new row is simply added to the earlier rows; sorting keeps the comparison free of
        // database order.
        QCOMPARE(Sorted(Listed(GridOf(*form), kind)),
                 Sorted(first[kind] + QList<QStringList>({row[kind]})));
        QCOMPARE(boxes.messages, QStringList());
    }

    void aShrunkTableLeavesNoStaleRows_data() { AddKinds(); }
    void aShrunkTableLeavesNoStaleRows() {
        QFETCH(int, kind);
        TPickDb fx;
        auto form = Make(kind);
        // FormActivate is called directly, without a window, to run one load per call.
        form->FormActivate();
        const int before = RowsWithText(GridOf(*form));
        QVERIFY(before > 0);
        // Each statement leaves exactly one row. For the group list that row is point R2, whose
        // group is 0.
        const QString keepOne[] = {"DELETE FROM AXLE_INFO WHERE AXLE_ID <> 'X2';",
                                   "DELETE FROM RESR_SPOT_INFO WHERE RESR_SPOT_ID <> 'R2';",
                                   "DELETE FROM SPOT_INFO WHERE SPOT_ID <> 'SC';"};
        // Deleting every point but R2 leaves group 0, so the group list still shows {0, 전체}.
        const QStringList kept[] = {{"X2", "영동선"}, {"0", "전체"}, {"SC", "강릉JC"}};
        fx.db.Load(keepOne[kind]);
        form->FormActivate();
        // Exactly one filled row: the rows beyond the new end are cleared rather than left over
        // from the earlier, longer load.
        QCOMPARE(FilledRows(GridOf(*form)), QList<QStringList>({kept[kind]}));
        QCOMPARE(RowsWithText(GridOf(*form)), 1);
        // With the table emptied, the load writes nothing and leaves every row blank.
        fx.db.Load(QStringLiteral("DELETE FROM %1;").arg(QLatin1String(kTables[kind])));
        form->FormActivate();
        QCOMPARE(RowsWithText(GridOf(*form)), 0);
    }

    void okDeliversToTheNewestSearchWindow_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("clickedRow");
        QTest::addColumn<QStringList>("delivered");
        // clickedRow is a 1-based grid row. 0 means no click, and "확인" then hands on the first
        // row. Row 7 lies past the three axes, and its empty cells empty both edits.
        QTest::newRow("axis list, second row") << int(kAxis) << 2 << QStringList({"X2", "영동선"});
        QTest::newRow("axis list, no row chosen: the first")
            << int(kAxis) << 0 << QStringList({"X1", "경부선"});
        QTest::newRow("axis list, a row without data empties the pair")
            << int(kAxis) << 7 << QStringList({"", ""});
        QTest::newRow("survey-point group list, its row")
            << int(kGroup) << 1 << QStringList({"0", "전체"});
        QTest::newRow("survey point list, fifth row")
            << int(kPoint) << 5 << QStringList({"SX", "폐쇄지점"});
        QTest::newRow("survey point list, a name with blanks as it stands")
            << int(kPoint) << 1 << QStringList({"SA", "  서울TG  "});
    }
    void okDeliversToTheNewestSearchWindow() {
        QFETCH(int, kind);
        QFETCH(int, clickedRow);
        QFETCH(QStringList, delivered);
        TPickDb fx;
        TMessageRecorder boxes;
        // The pick list is opened from an older search window; a newer one opens after it.
        TfrmDevSearch* older = OpenDevSearch();
        // Pressing the older window's "..." button opens the list, so the list is opened from a
        // window that will no longer be the newest.
        QTest::mouseClick(older->findChild<QPushButton*>(kDotButtons[kind]), Qt::LeftButton);
        // A QPointer reads as null if the form is deleted, so the visibility checks below cannot
        // touch a destroyed widget.
        QPointer<QWidget> list = Newest(kind);
        QVERIFY(list && list->isVisible());
        QVERIFY(QTest::qWaitForWindowActive(list));
        TfrmDevSearch* newer = OpenDevSearch();
        // frmDevSearch now points at the newer window, which is where "확인" is expected to deliver.
        QCOMPARE(frmDevSearch.data(), newer);
        // Marker texts: "x"/"y" in the older window and "old" in the newer one, so any write to a
        // wrong window or to a wrong pair shows up.
        older->SetAxis("x", "y");
        older->SetResrGroup("x", "y");
        older->SetResr("x", "y");
        newer->SetAxis("old", "old");
        newer->SetResrGroup("old", "old");
        newer->SetResr("old", "old");

        TfpSpread* grid = GridOf(*list);
        if (clickedRow > 0) {
            grid->scrollToItem(nullptr);
            // The model is 0-based, so grid row clickedRow is model row clickedRow - 1. Column 1
            // is clicked so the click lands inside the data.
            const QRect cell = grid->visualRect(grid->model()->index(clickedRow - 1, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            // ActiveRow is 1-based, matching clickedRow.
            QCOMPARE(grid->ActiveRow(), clickedRow);
        }
        QTest::mouseClick(list->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
        // Only the newer window's pair of this kind changes. The older window keeps "x"/"y", and
        // the newer window's other two pairs keep "old".
        QCOMPARE(Pair(*newer, kind), delivered);
        QCOMPARE(Pair(*older, kind), QStringList({"x", "y"}));
        for (int other = 0; other < 3; ++other)
            if (other != kind) QCOMPARE(Pair(*newer, other), QStringList({"old", "old"}));
        // Pressing "확인" also hides the list.
        QVERIFY(list && !list->isVisible());
        // Delivering searches nothing.
        QCOMPARE(RowsWithText(newer->findChild<TfpSpread*>("fpDevSearch")), 0);
        QCOMPARE(boxes.messages, QStringList());
        older->close();
        newer->close();
    }

    // Keys as the platform sends them: the arrows move the active row, Tab and Shift+Tab leave the
    // grid for "확인", the list's one other stop.
    void tabLeavesTheGrid_data() { AddKinds(); }
    void tabLeavesTheGrid() {
        QFETCH(int, kind);
        TPickDb fx;
        auto form = Make(kind);
        TfpSpread* grid = GridOf(*form);
        // FocusAfterKeys plays kGridWalk and records the focus owner after each step. Focus
        // alternates between the grid and "확인", the only two stops.
        QCOMPARE(FocusAfterKeys(grid, kGridWalk),
                 QStringList({"fpSpread1", "btnOk", "fpSpread1", "btnOk"}));
        // After the walk, the arrow keys have left row 2 as the active row.
        QCOMPARE(grid->ActiveRow(), 2);
    }

    // Space on "...", the arrows, Tab to "확인", Space: the choice reaches the search window as
    // a click on "확인" delivers it.
    void keyboardAloneHandsTheChoiceOn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("downs");
        QTest::addColumn<QStringList>("delivered");
        // downs counts Down presses from the first row, so the chosen row is downs + 1. The group
        // list, with a single row, takes none.
        QTest::newRow("axis list, third row")
            << int(kAxis) << 2 << QStringList({"X3", "국도3호선"});
        QTest::newRow("survey-point group list, the row it opens on")
            << int(kGroup) << 0 << QStringList({"0", "전체"});
        QTest::newRow("survey point list, fifth row")
            << int(kPoint) << 4 << QStringList({"SX", "폐쇄지점"});
    }
    void keyboardAloneHandsTheChoiceOn() {
        QFETCH(int, kind);
        QFETCH(int, downs);
        QFETCH(QStringList, delivered);
        TPickDb fx;
        TMessageRecorder boxes;
        TfrmDevSearch* search = OpenDevSearch();
        QVERIFY(QTest::qWaitForWindowActive(search));
        // The "..." button of the kind gets the keyboard focus, so the Space sent next to the
        // search window presses it.
        search->findChild<QPushButton*>(kDotButtons[kind])->setFocus(Qt::TabFocusReason);
        QTest::keyClick(search->windowHandle(), Qt::Key_Space);
        QPointer<QWidget> list = Newest(kind);
        QVERIFY(list);
        QVERIFY(QTest::qWaitForWindowActive(list));
        QWindow* keys = list->windowHandle();
        // Each Down moves the active row by one, as the next check confirms.
        for (int i = 0; i < downs; ++i) QTest::keyClick(keys, Qt::Key_Down);
        QCOMPARE(GridOf(*list)->ActiveRow(), downs + 1);
        // Tab leaves the grid for "확인", and Space then presses it as a click would.
        QTest::keyClick(keys, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), list->findChild<QPushButton*>("btnOk"));
        QTest::keyClick(keys, Qt::Key_Space);
        QCOMPARE(Pair(*search, kind), delivered);
        for (int other = 0; other < 3; ++other)
            if (other != kind) QCOMPARE(Pair(*search, other), QStringList({"", ""}));
        QVERIFY(list && !list->isVisible());
        QCOMPARE(RowsWithText(search->findChild<TfpSpread*>("fpDevSearch")), 0);
        QCOMPARE(boxes.messages, QStringList());
        search->close();
    }

    void groupListWritesOneRowPerRun_data() {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<QList<QStringList>>("listed");
        // A run is consecutive rows with an equal group number. Only the number is compared, and a
        // run starts again when a number returns after another one.
        QTest::newRow("equal numbers in a row give one row")
            << "('1','가','R1'),('1','가','R2'),('2','나','R3')"
            << QList<QStringList>({{"1", "가"}, {"2", "나"}});
        QTest::newRow("a number coming back after another starts a row again")
            << "('1','가','R1'),('2','나','R2'),('1','가','R3')"
            << QList<QStringList>({{"1", "가"}, {"2", "나"}, {"1", "가"}});
        QTest::newRow("only the number is compared, the first name stays")
            << "('1','가','R1'),('1','다','R2')" << QList<QStringList>({{"1", "가"}});
        // A NULL number at the very start writes no row, but after a number it writes a row of
        // empty texts.
        QTest::newRow("empty numbers at the start write nothing")
            << "(NULL,'무명','R0'),(NULL,'무명','R9'),('1','가','R1')"
            << QList<QStringList>({{"1", "가"}});
        QTest::newRow("an empty number after a number writes a row of empty texts")
            << "('1','가','R1'),(NULL,NULL,'R2'),('2','나','R3')"
            << QList<QStringList>({{"1", "가"}, {"", ""}, {"2", "나"}});
    }
    void groupListWritesOneRowPerRun() {
        QFETCH(QString, rows);
        QFETCH(QList<QStringList>, listed);
        TPickDb fx;
        // Replaces the table's contents with the case's rows, in the order written.
        fx.db.Load(QStringLiteral("DELETE FROM RESR_SPOT_INFO; INSERT INTO RESR_SPOT_INFO "
                                  "(RESR_GRUP_NUM, RESR_GRUP_NAME, RESR_SPOT_ID) VALUES ") +
                   rows + QStringLiteral(";"));
        // Runs exist only in the order the result comes in; the cases are written for the order
        // the rows were stored in.
        QStringList stored, returned;
        // Splits the tuples on "),(" and takes the last quoted field of each. For "('1','가','R1'"
        // the sections on the quote are "(", "1", ",", "가", ",", "R1", "", so section -2 is "R1",
        // the point id.
        for (const QString& r : rows.split(QStringLiteral("),(")))
            stored << r.section(QLatin1Char('\''), -2, -2);
        // Runs the list's own query on the dataset the form uses and records the point-id order
        // the database really returns.
        TSQLClientDataSet& ds = fx.dm->dsQuery2;
        ds.SetCommandText(ResrGroupPickListSql());
        ds.Open();
        for (ds.First(); !ds.Eof(); ds.Next())
            returned << ds.FieldByName(QStringLiteral("RESR_SPOT_ID")).AsString();
        ds.Close();
        // Closes the second connection again, so the form's load below starts from a closed
        // connection and Released can hold afterwards.
        fx.dm->vdsConnection2.SetConnected(false);
        // The expected runs hold only for the stored order, so a different order makes the case
        // meaningless rather than failed.
        if (returned != stored) QSKIP("this database returns the rows in another order");

        TfrmResrGroup form;
        form.FormActivate();
        QList<QStringList> shown;
        // RowCells takes 1-based rows, so grid rows 1 to listed.size() are read.
        for (int r = 1; r <= listed.size(); ++r) shown << RowCells(GridOf(form), r);
        QCOMPARE(shown, listed);
        // The row after the last run is blank: no extra row is written.
        QCOMPARE(RowCells(GridOf(form), listed.size() + 1), QStringList({"", ""}));
        QVERIFY(fx.Released());
    }

    void failedLoadIsReportedAndReleasesTheConnection_data() { AddKinds(); }
    void failedLoadIsReportedAndReleasesTheConnection() {
        QFETCH(int, kind);
        TPickDb fx;
        // Loads the traffic figures as well, since the status window used later reads them.
        fx.db.Load(QString::fromUtf8(kNewestTraffic));
        auto form = Make(kind);
        form->FormActivate();
        // The first load succeeds, so the grid has rows to lose when the next load fails.
        QVERIFY(RowsWithText(GridOf(*form)) > 0);
        const QString table = QLatin1String(kTables[kind]);
        // Renaming the table makes the next load's query fail on its missing table.
        fx.db.Load(QStringLiteral("ALTER TABLE %1 RENAME TO GONE;").arg(table));
        TMessageRecorder boxes;
        // The last-resort counter must stay unchanged: the form reports the error in its own box
        // instead of letting it escape to the application.
        const int lastResort = Application()->LastResortReports();
        // Showing and activating the form is a return from another window, so it loads, fails, and
        // shows the single box.
        Activate(*form);
        QCOMPARE(boxes.messages.size(), 1);
        QCOMPARE(Application()->LastResortReports(), lastResort);
        // OnDriver picks the expected error wording of the database in use. The message itself is
        // printed when the check fails.
        QVERIFY2(boxes.messages[0].contains(OnDriver("no such table", "does not exist")),
                 qPrintable(boxes.messages[0]));
        // Even after the failure both connections are closed and both datasets inactive, and the
        // grid is emptied below.
        QVERIFY(fx.Released());
        QCOMPARE(RowsWithText(GridOf(*form)), 0);
        // The box takes the activation and gives it back when it closes: no second load, so no
        // second box, and the operator is not caught in a round of them.
        const int logOns = fx.LogOnsOf(kind);
        QDialog box;
        Activate(box);
        box.hide();
        Activate(*form);
        QCOMPARE(fx.LogOnsOf(kind), logOns);
        QCOMPARE(boxes.messages.size(), 1);

        // The status window shares the second connection and refreshes right after.
        if (kind == kGroup) {
            TfrmDevStsMon status;
            // Watches controller 'A' over the second connection. One filled row after a refresh
            // shows that the failed group load left that connection usable.
            status.SetMonitorTarget(2, QStringLiteral("'A'"));
            status.tmrMonTimer();
            QCOMPARE(FilledRows(status.findChild<TfpSpread*>("fpSpread1")).size(), 1);
        }

        // With the table back, another window and a return reload the list; the grid fills again
        // and no further box appears.
        fx.db.Load(QStringLiteral("ALTER TABLE GONE RENAME TO %1;").arg(table));
        QWidget other;
        Activate(other);
        Activate(*form);
        QVERIFY(RowsWithText(GridOf(*form)) > 0);
        QCOMPARE(boxes.messages.size(), 1);
    }

    void moreRowsThanTheGridHolds_data() { AddKinds(); }
    void moreRowsThanTheGridHolds() {
        QFETCH(int, kind);
        TPickDb fx;
        QStringList rows;
        // 600 rows, more than the 500 the grid is laid out with. The tuple shape follows the table
        // of the kind.
        for (int i = 1; i <= 600; ++i) {
            if (kind == kAxis) rows << QStringLiteral("('Y%1','축 %1')").arg(i);
            if (kind == kGroup) rows << QStringLiteral("('%1','지점군 %1','R%1','지점 %1')").arg(i);
            if (kind == kPoint) rows << QStringLiteral("('T%1','지점 %1','위치')").arg(i);
        }
        // %1 is the kind's table and %2 the tuples joined by commas.
        fx.db.Load(QStringLiteral("DELETE FROM %1; INSERT INTO %1 VALUES %2;")
                       .arg(QLatin1String(kTables[kind]), rows.join(',')));
        auto form = Make(kind);
        form->FormActivate();
        // Every one of the 600 rows is shown, so the grid grows past its laid-out row count.
        QCOMPARE(FilledRows(GridOf(*form)).size(), 600);
    }

    void runsOnTheDemoData_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("oneRow");
        // Counts are of distinct listed rows; for the group list they are counted after Listed
        // drops repeats.
        QTest::newRow("axis list") << int(kAxis) << 8 << QStringList({"A01", "경부고속도로"});
        QTest::newRow("survey-point group list")
            << int(kGroup) << 2 << QStringList({"1", "상습정체 조사지점군"});
        QTest::newRow("survey point list") << int(kPoint) << 38 << QStringList({"S0101", "한남IC"});
    }
    void runsOnTheDemoData() {
        QFETCH(int, kind);
        QFETCH(int, count);
        QFETCH(QStringList, oneRow);
        // Runs on the demo data instead of the road-network fixture, with one known row checked
        // per kind.
        TPickDb fx(DemoData());
        TMessageRecorder boxes;
        auto form = Make(kind);
        form->FormActivate();
        const QList<QStringList> rows = Listed(GridOf(*form), kind);
        QCOMPARE(rows.size(), count);
        QVERIFY(rows.contains(oneRow));
        QCOMPARE(boxes.messages, QStringList());
    }
};

VDS_TEST_MAIN(tst_PickLists)
#include "tst_PickLists.moc"
