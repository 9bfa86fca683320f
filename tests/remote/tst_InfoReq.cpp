// The accumulated-traffic request window: its request, the wait and the averaged rows.

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollBar>

#include "CommandFixture.h"
#include "Grid.h"
#include "InfoReq.h"
#include "MdiWindows.h"
#include "RemoteCtrl.h"

namespace {
// Drives the accumulated-traffic request window against a temporary database and the server the
// fixture runs. Fixture builds SQL rows for three controllers, each shaped for one case: averaging
// with a used row left out, ten detection times, and more rows than the grid's 500. Cell reads one
// grid cell by moving the grid's current position. The fixture is built once for all test
// functions, so init resets the server's recorded frames, default status and misbehaviour before
// each one. Tests press btnInfoReq or call btnInfoReqClick, then check the recorded message boxes,
// the recorded waits, the frames the server received and the grid's rows.
QString AccuRow(const char* id, int lane, const QString& time, double sped, int traf, double occu,
                int used = 0) {
    return QStringLiteral("INSERT INTO ACCU_TRAF_INFO VALUES ('%1', %2, '%3', %4, %5, %6, %7);")
        .arg(QString::fromLatin1(id))
        .arg(lane)
        .arg(time)
        .arg(sped)
        .arg(traf)
        .arg(occu)
        .arg(used);
}

// The query groups by road, controller, location and detection time, so rows that share a time are
// averaged into one grid row and distinct times give distinct rows.
QString Fixture() {
    QString sql = BaseRows();
    // 0102: two inflow lanes on L1 and two outflow lanes on L2.
    sql += ControllerRows("0102", 231);
    sql += QStringLiteral(
        "INSERT INTO OVD_INFO (ATC_ID, LINK_ID, LANE_NUM, OPER_STAT) VALUES ('0102', 'L1', 2, 'Y');"
        "INSERT INTO OVD_INFO (ATC_ID, LINK_ID, LANE_NUM, OPER_STAT) VALUES ('0102', 'L2', 3, 'Y');"
        "INSERT INTO OVD_INFO (ATC_ID, LINK_ID, LANE_NUM, OPER_STAT) VALUES ('0102', 'L2', 4, "
        "'Y');");
    // The four lanes share one detection time, so the query folds them into one row; the expected
    // values treat lanes 1 and 2 as inflow and lanes 3 and 4 as outflow.
    sql += AccuRow("0102", 1, "2026-12-08 07:00:00", 60, 10, 5) +
           AccuRow("0102", 2, "2026-12-08 07:00:00", 80, 12, 7) +
           AccuRow("0102", 3, "2026-12-08 07:00:00", 50, 8, 4) +
           AccuRow("0102", 4, "2026-12-08 07:00:00", 40, 6, 2);
    sql += AccuRow("0102", 1, "2026-12-08 06:00:00", 99, 99, 99, 1);  // already used: left out
    // 0103: ten detection times on one lane.
    sql += ControllerRows("0103", 232);
    // Minutes are zero-padded to width 2 and run 00, 05, … 45; i = 9 gives minute 45, speed 59 and
    // traffic 9, so no two rows fall into one group.
    for (int i = 0; i < 10; ++i)
        sql += AccuRow("0103", 1,
                       QStringLiteral("2026-12-08 08:%1:00").arg(i * 5, 2, 10, QLatin1Char('0')),
                       50 + i, i, 1);
    // 0104: more rows than the grid was made for.
    sql += ControllerRows("0104", 233);
    // A day holds 96 quarter hours, so day = 1 + i/96, hour = (i/4) % 24 and minute = (i%4)*15
    // give each i its own time; i = 519 gives day 06, hour 09, minute 45. The 520 distinct times
    // exceed the grid's 500 rows.
    for (int i = 0; i < 520; ++i)
        sql += AccuRow("0104", 1,
                       QStringLiteral("2026-12-%1 %2:%3:00")
                           .arg(1 + i / 96, 2, 10, QLatin1Char('0'))
                           .arg((i / 4) % 24, 2, 10, QLatin1Char('0'))
                           .arg((i % 4) * 15, 2, 10, QLatin1Char('0')),
                       60, 1, 1);
    return sql;
}

// Moves the grid's current row and column before reading, so every call changes the current cell;
// row 0 holds the column headers.
QString Cell(TfpSpread* g, int row, int col) {
    g->SetRow(row);
    g->SetCol(col);
    return g->Text();
}
}  // namespace

class tst_InfoReq : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TCommandFixture> fx;

private slots:
    // One fixture serves all test functions, so a test that switches database must switch back
    // with UseDatabase before it ends.
    void initTestCase() { fx = std::make_unique<TCommandFixture>(Fixture()); }
    void cleanupTestCase() { fx.reset(); }
    // Each test starts with no recorded frames, an accepting default status and a well-behaved
    // server, whatever the previous test set.
    void init() {
        fx->server.ClearFrames();
        fx->server.SetDefaultStatus(TStandInServer::kAccepted);
        fx->server.SetMisbehaviour(TMisbehaviour::None);
    }

    void gridLayout() {
        TfrmInfoReq w;
        TfpSpread* g = w.Grid();
        // The grid starts with ten columns and 500 rows; moreRowsThanTheGridGrowsIt depends on
        // that 500.
        QCOMPARE(g->MaxCols(), 10);
        QCOMPARE(g->MaxRows(), 500);
        QStringList headers;
        for (int c = 1; c <= 10; ++c) headers << Cell(g, 0, c);
        QCOMPARE(headers, QStringList({"도로번호", "제어기번호", "설치 위치", "검지 시각",
                                       "유입 속도", "유입 교통량", "유입 점유율", "유출속도",
                                       "유출 교통량", "유출 점유율"}));
        QCOMPARE(w.windowTitle(), QStringLiteral("축적 교통 정보 요청"));
    }

    // Compared character for character, tabs and runs of spaces included, so any reformatting of
    // the statement fails here.
    void statementText() {
        QCOMPARE(
            AccuTrafSql("0102"),
            QStringLiteral(
                "SELECT R.ROAD_NUM ROAD_NUM, A.ATC_NUM ATC_NUM, S.SPOT_LOCA SPOT_LOCA, M.DETC_TIME "
                "DETC_TIME, "
                "ROUND(AVG(DECODE(R.IOFL_TYPE,'1',M.SPED,0)),2) AS ISPED, "
                "ROUND(AVG(DECODE(R.IOFL_TYPE,'1',M.TRAF,0)),2) AS ITRAF, "
                "ROUND(AVG(DECODE(R.IOFL_TYPE,'1',M.OCCU_RATE,0)),2) AS IOCCURATE, "
                "ROUND(AVG(DECODE(R.IOFL_TYPE,'2',M.SPED,0)),2) AS OSPED, "
                "ROUND(AVG(DECODE(R.IOFL_TYPE,'2',M.TRAF,0)),2) AS OTRAF, "
                "ROUND(AVG(DECODE(R.IOFL_TYPE,'2',M.OCCU_RATE,0)),2) AS OOCCURATE "
                "FROM ACCU_TRAF_INFO M, \tOVD_INFO O, \tROAD_LINK_INFO R,      \tATC_INFO A,      "
                "\tSPOT_INFO S "
                "WHERE M.ATC_ID = A.ATC_ID   AND A.SET_SPOT_ID = S.SPOT_ID   AND M.ATC_ID = "
                "O.ATC_ID "
                "  AND M.LANE_NUM = O.LANE_NUM   AND O.LINK_ID = R.LINK_ID   AND M.USED_STAT = 0 "
                "  AND M.ATC_ID = '0102'  GROUP BY R.ROAD_NUM, A.ATC_NUM, S.SPOT_LOCA, "
                "M.DETC_TIME "));
    }

    void acceptedRequestWaitsThenShowsAverages() {
        TMessageRecorder boxes;
        TSleepRecorder waits;
        TfrmInfoReq w;
        TCommandFixture::Select(w.Tree(), "0102");
        QTest::mouseClick(w.findChild<QPushButton*>("btnInfoReq"), Qt::LeftButton);
        // The success box comes first, then one recorded 5000 ms wait; the single frame is three
        // bytes long, which its length field must match.
        QCOMPARE(boxes.messages, QStringList({"축적 데이터 요청 success"}));
        QCOMPARE(waits.waits, QVector<int>({5000}));
        QCOMPARE(fx->server.Frames().size(), size_t(1));
        QCOMPARE(fx->server.Frames()[0].frame, TCommandFixture::Bytes({1, 2, 5}));
        QCOMPARE(fx->server.Frames()[0].lengthField, TCommandFixture::LengthField(3));
        TfpSpread* g = w.Grid();
        QCOMPARE(Cell(g, 1, 1), QStringLiteral("1"));
        QCOMPARE(Cell(g, 1, 2), QStringLiteral("231"));
        QCOMPARE(Cell(g, 1, 3), QStringLiteral("서울 용산구 한남동"));
        QCOMPARE(Cell(g, 1, 4), QStringLiteral("2026-12-08 07:00:00"));
        QCOMPARE(Cell(g, 1, 5), QStringLiteral("35"));  // (60 + 80 + 0 + 0) / 4
        // DECODE puts 0 in for lanes of the other direction and AVG still counts them: (10 + 12 +
        // 0 + 0) / 4 = 5.5.
        QCOMPARE(Cell(g, 1, 6), QStringLiteral("5.5"));
        QCOMPARE(Cell(g, 1, 8), QStringLiteral("22.5"));  // (0 + 0 + 50 + 40) / 4
        // Outflow occupancy averages over all four lanes the same way: (0 + 0 + 4 + 2) / 4 = 1.5.
        QCOMPARE(Cell(g, 1, 10), QStringLiteral("1.5"));
        QVERIFY(Cell(g, 2, 1).isEmpty());  // the used row is left out
        // After filling, redrawing is switched back on and the query's dataset is closed.
        QVERIFY(g->ReDraw());
        QVERIFY(!dmOracle->dsQuery.Active());
    }

    void tenRowsFillRowsOneToTen() {
        TMessageRecorder boxes;
        TSleepRecorder waits;
        TfrmInfoReq w;
        TCommandFixture::Select(w.Tree(), "0103");
        // Called directly rather than through a click; row r is expected to hold minute (r − 1) *
        // 5 and speed 50 + r − 1.
        w.btnInfoReqClick();
        for (int r = 1; r <= 10; ++r) {
            QCOMPARE(
                Cell(w.Grid(), r, 4),
                QStringLiteral("2026-12-08 08:%1:00").arg((r - 1) * 5, 2, 10, QLatin1Char('0')));
            QCOMPARE(Cell(w.Grid(), r, 5), QString::number(50 + r - 1));
        }
        // Row 11 stays empty: nothing is written past the result.
        QVERIFY(Cell(w.Grid(), 11, 1).isEmpty());
    }

    void moreRowsThanTheGridGrowsIt() {
        TMessageRecorder boxes;
        TSleepRecorder waits;
        TfrmInfoReq w;
        TCommandFixture::Select(w.Tree(), "0104");
        w.btnInfoReqClick();
        // The grid grows from 500 rows to exactly 520, and its last row is filled.
        QCOMPARE(w.Grid()->MaxRows(), 520);
        QVERIFY(!Cell(w.Grid(), 520, 4).isEmpty());
    }

    // The operator has scrolled far down the 520 rows of 0104, then requests again.
    void aRequestShowsItsFirstRow_data() {
        QTest::addColumn<QString>("controller");
        QTest::addColumn<int>("rows");
        QTest::newRow("fewer rows") << "0103" << 10;
        QTest::newRow("as many rows") << "0104" << 520;
    }
    void aRequestShowsItsFirstRow() {
        QFETCH(QString, controller);
        QFETCH(int, rows);
        TMessageRecorder boxes;
        TSleepRecorder waits;
        TfrmInfoReq w;
        // The window must be exposed so that the scroll position and rowAt reflect a real layout.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TCommandFixture::Select(w.Tree(), "0104");
        w.btnInfoReqClick();
        // Scrolling to 300 puts row 300 at the top, which the next check confirms before the
        // second request.
        w.Grid()->verticalScrollBar()->setValue(300);
        QCOMPARE(w.Grid()->rowAt(0), 300);
        TCommandFixture::Select(w.Tree(), controller);
        w.btnInfoReqClick();
        // Exactly rows rows are filled: for 0103 the ten new rows replace the 520 old ones, and
        // none of the old rows is left below them.
        QVERIFY(!Cell(w.Grid(), rows, 4).isEmpty());
        QVERIFY(Cell(w.Grid(), rows + 1, 4).isEmpty());
        // The second request scrolls the grid back so that its first row is at the top.
        QCOMPARE(w.Grid()->rowAt(0), 0);
    }

    // Keys as the platform sends them: the arrows move within the grid, Tab and Shift+Tab leave it
    // for the next and the previous stop of the window.
    void tabLeavesTheGrid() {
        TfrmInfoReq w;
        // Focus must pass through these names in turn as kGridWalk's keys are sent, and the arrows
        // leave the grid's active row at 2.
        QCOMPARE(FocusAfterKeys(w.Grid(), kGridWalk),
                 QStringList({"fpSpread1", "LeafTree", "fpSpread1", "btnInfoReq"}));
        QCOMPARE(w.Grid()->ActiveRow(), 2);
    }

    void noSelectionStillEmptiesTheGrid() {
        TMessageRecorder boxes;
        TSleepRecorder waits;
        TfrmInfoReq w;
        w.Grid()->SetRow(1);
        w.Grid()->SetCol(1);
        w.Grid()->SetText("old");
        // With no controller selected, the grid is still cleared, but only the selection box
        // appears, with no wait and no frame sent.
        w.btnInfoReqClick();
        QCOMPARE(boxes.messages, QStringList({"제어기를 선택하세요"}));
        QVERIFY(Cell(w.Grid(), 1, 1).isEmpty());
        QVERIFY(waits.waits.isEmpty());
        QCOMPARE(fx->server.Frames().size(), size_t(0));
    }

    void refusedOrUnreachableEmptiesAndQueriesNothing() {
        TTempDatabase broken;
        broken.Load(Fixture() + "DROP TABLE ACCU_TRAF_INFO;");  // a query would fail loudly
        TSleepRecorder waits;
        TfrmInfoReq w;
        TCommandFixture::Select(w.Tree(), "0103");
        // Switched after selection, so the tree was filled from the working database; from here
        // on, a query reaching ACCU_TRAF_INFO would add a database message.
        fx->UseDatabase(broken.Path());
        w.Grid()->SetRow(1);
        w.Grid()->SetCol(1);
        w.Grid()->SetText("old");
        // This status is not the accepted one and yields the fail message, which keeps its double
        // space and trailing space.
        fx->server.SetDefaultStatus("200000000000");
        {
            TMessageRecorder boxes;
            w.btnInfoReqClick();
            QCOMPARE(boxes.messages, QStringList({"축적 데이터 요청  fail "}));
        }
        // A refusal still empties the grid.
        QVERIFY(Cell(w.Grid(), 1, 1).isEmpty());
        // The next two rounds cover a refused connection and a short reply.
        fx->server.SetMisbehaviour(TMisbehaviour::Refuse);
        {
            TMessageRecorder boxes;
            w.btnInfoReqClick();
            QCOMPARE(boxes.messages, QStringList({"서버연결 실패"}));
        }
        fx->server.SetMisbehaviour(TMisbehaviour::ShortReply);
        {
            TMessageRecorder boxes;
            w.btnInfoReqClick();
            QCOMPARE(boxes.messages, QStringList({"축적 데이터 요청  fail "}));
        }
        // None of the three failures waited, and since each round showed only one box, none of
        // them queried the broken database.
        QVERIFY(waits.waits.isEmpty());
        fx->UseDatabase(fx->db.Path());
    }

    void secondPressKeepsTheFirstResultUntilItsMessageIsDismissed() {
        TSleepRecorder waits;
        TfrmInfoReq w;
        TCommandFixture::Select(w.Tree(), "0103");
        TMessageRecorder boxes;
        w.btnInfoReqClick();
        QString duringSecondBox;
        // Captures the grid while the box of the second, refused request is open.
        boxes.whileOpen = [&](const QString&) { duringSecondBox = Cell(w.Grid(), 1, 5); };
        fx->server.SetDefaultStatus("100000000000");
        w.btnInfoReqClick();
        // The first result (speed 50 from 0103's first row) is still shown while the refusal box
        // is open; the grid is emptied only once that box closes.
        QCOMPARE(duringSecondBox, QStringLiteral("50"));
        QVERIFY(Cell(w.Grid(), 1, 5).isEmpty());
    }

    void remoteCommandStartedBeforeTheRequestRunsAfterItsWaitAndRead() {
        TMessageRecorder boxes;
        // TShortWaits records the 5000 ms that is asked for while waiting less, and reports
        // through inside whether a wait is in progress.
        TShortWaits waits;
        TfrmInfoReq w;
        TfrmRemoteCtrl remote;
        TCommandFixture::Select(w.Tree(), "0102");
        TCommandFixture::Select(remote.Tree(), "0102");
        QStringList gridAtBox;
        QList<bool> inWaitAtBox;
        boxes.whileOpen = [&](const QString&) {
            gridAtBox << Cell(w.Grid(), 1, 5);
            inWaitAtBox << waits.inside;
        };
        // Its routine is due 200 ms later, inside the request's 1 s (short) wait.
        QTest::mouseClick(remote.findChild<QPushButton*>("btnSWReset"), Qt::LeftButton);
        QTest::mouseClick(w.findChild<QPushButton*>("btnInfoReq"), Qt::LeftButton);
        QCOMPARE(boxes.messages, QStringList({"축적 데이터 요청 success"}));
        QCOMPARE(waits.waits, QVector<int>({5000}));
        QCOMPARE(Cell(w.Grid(), 1, 5), QStringLiteral("35"));
        // The remote command's box arrives after the request's box, within 5 s.
        QTRY_COMPARE_WITH_TIMEOUT(boxes.messages.size(), 2, 5000);
        QCOMPARE(boxes.messages.last(), QStringLiteral("S/W RESET success"));
        // Neither box was shown during a wait. The request's own box came before its grid was
        // filled (empty, then 35), and the remote routine ran only after that fill.
        QCOMPARE(inWaitAtBox, QList<bool>({false, false}));
        QCOMPARE(gridAtBox, QStringList({"", "35"}));
    }

    void failedQueryLeavesNothingOpen() {
        TTempDatabase broken;
        broken.Load(Fixture() + "DROP TABLE SPOT_INFO;");
        TSleepRecorder waits;
        TfrmInfoReq w;
        TCommandFixture::Select(w.Tree(), "0103");
        fx->UseDatabase(broken.Path());
        TMessageRecorder boxes;
        QTest::mouseClick(w.findChild<QPushButton*>("btnInfoReq"), Qt::LeftButton);
        QCOMPARE(boxes.messages.size(), 2);  // the success, then the database's own message
        QVERIFY2(boxes.messages[1].contains("SPOT_INFO"), qPrintable(boxes.messages[1]));
        // Even after the failed query, redrawing is back on and the dataset is closed.
        QVERIFY(w.Grid()->ReDraw());
        QVERIFY(!dmOracle->dsQuery.Active());
        fx->UseDatabase(fx->db.Path());
    }
};

VDS_TEST_MAIN(tst_InfoReq)
#include "tst_InfoReq.moc"
