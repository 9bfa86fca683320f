// The remote-control window: its seven commands against the stand-in server and the answers it
// reads back.

#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>

#include "CommandFixture.h"
#include "DemoAnswers.h"
#include "MdiWindows.h"
#include "RemoteCtrl.h"
#include "StatementTrace.h"
#include "Text.h"
#include "WorkThread.h"

namespace {
// Builds the SQL loaded into the shared test database. It adds the base rows, controllers 0101 to
// 0120 (the format "01%02d" turns i = 1..20 into 0101..0120, each paired with 100 + i), and
// controller 0312, whose id becomes the first two frame bytes 3, 12 in frames().
QString Fixture() {
    QString sql = BaseRows();
    for (int i = 1; i <= 20; ++i) sql += ControllerRows(QString::asprintf("01%02d", i), 100 + i);
    sql += ControllerRows("0312", 312);
    // Gives 0102 a four-character creation date so version() can show how a date too short for
    // year/month/day is split: "2004//".
    sql += QStringLiteral("UPDATE ATC_INFO SET ATC_CRTE_DATE = '2004' WHERE ATC_ID = '0102';");
    // Leaves 0103 with neither a version nor a date, which version() expects to see as "Version :
    // " and "제조일자 : //".
    sql += QStringLiteral(
        "UPDATE ATC_INFO SET ATC_VER = NULL, ATC_CRTE_DATE = NULL WHERE ATC_ID = '0103';");
    // One management reply per controller 0101..0115, the fields a case needs.
    const char* rows[] = {
        "'0101', 1, 3725, 'N', ' loop test '", "'0102', 0, 59, 'n', 'loop'",
        "'0103', 2, 3600, 'N ', 'x'",          "'0104', NULL, 0, '', 'y'",
        "'0105', 1, -5, NULL, NULL",           "'0106', 0, 86399, 'N', '점검중'",
    };
    // Each row fills ATC_ID, THRESHOLD, ONLINE_STATUS, MEMORY and ECHO, and all share one reply
    // time. ONLINE_STATUS carries the seconds that communicationLoss() expects to see formatted;
    // for example, 0101's 3725 shows as 1시간 02분 05초.
    for (const char* r : rows)
        sql +=
            QStringLiteral(
                "INSERT INTO OVD_MAGM_HIST_INFO (ATC_ID, THRESHOLD, ONLINE_STATUS, MEMORY, ECHO, "
                "MAGM_RESP_TIME) VALUES (%1, '2026-12-08 10:00:00');")
                .arg(QString::fromUtf8(r));
    // An empty THRESHOLD text (the server's number column holds none: NULL there).
    sql += QStringLiteral(
               "INSERT INTO OVD_MAGM_HIST_INFO (ATC_ID, THRESHOLD, MAGM_RESP_TIME) VALUES "
               "('0107', %1, '2026-12-08 10:00:00');")
               .arg(OnDriver("''", "NULL"));
    // An older reply must not show.
    sql += QStringLiteral(
        "INSERT INTO OVD_MAGM_HIST_INFO VALUES ('0101', '2026-12-01 10:00:00', 0, 1, 'E', 'old');");
    // The older 0101 row (2026-12-01) loses to the 2026-12-08 row under the MAX(MAGM_RESP_TIME)
    // subquery that CtrlResultSql pins, so 0101 reads THRESHOLD 1, MEMORY 'N' and ECHO ' loop test
    // '.
    return sql;
}
}  // namespace

class tst_RemoteCtrl : public QObject {
    Q_OBJECT
private:
    // Created once in initTestCase and shared by every case, so server hooks, statuses and the
    // database path a case changes must be put back by init() or by the case itself.
    std::unique_ptr<TCommandFixture> fx;

    // The helpers find children by object name, so renaming a widget in the window breaks these
    // lookups.
    static QLabel* Label(QWidget& w, const char* name) { return w.findChild<QLabel*>(name); }
    static QRadioButton* Radio(QWidget& w, const char* name) {
        return w.findChild<QRadioButton*>(name);
    }
    static QLineEdit* Echo(QWidget& w) { return w.findChild<QLineEdit*>("edEchoMsg"); }
    // Only the controller id is set; the Load methods below take the controller to query from this
    // record.
    static data Record(const QString& atcId) {
        data d;
        d.strATC_ID = atcId;
        return d;
    }
private slots:
    void initTestCase() {
        UseWriterAccount();  // the stand-in server's echo is written into the database
        fx = std::make_unique<TCommandFixture>(Fixture());
    }
    void cleanupTestCase() { fx.reset(); }
    // Clears the recorded frames and statuses, the misbehaviour and the frame hook before each
    // case. Without this, Frames()[0] could hold an earlier case's frame, and Refuse or a
    // SetOnFrame hook would leak into later cases.
    void init() {
        fx->server.ClearFrames();
        fx->server.ClearStatuses();
        fx->server.SetMisbehaviour(TMisbehaviour::None);
        fx->server.SetOnFrame(nullptr);
    }

    // Checks the window as built: its title, Low checked, the default echo text, the design-time
    // disconnection text, and "제어" on all seven buttons.
    void designTexts() {
        TfrmRemoteCtrl w;
        QCOMPARE(w.windowTitle(), QStringLiteral("제어기 원격 제어"));
        QVERIFY(Radio(w, "rdoLow")->isChecked());
        QCOMPARE(Echo(w)->text(), QStringLiteral("loop test"));
        QCOMPARE(Label(w, "lblDisconTime")->text(), QStringLiteral("0 시간 0분 00초"));
        QCOMPARE(Label(w, "Label49")->text(), QStringLiteral("VDS 제어기"));
        for (const char* b : {"btnSWReset", "btnHWInit", "btnThreshold", "btnVer", "btnLeapTime",
                              "btnMemChk", "btnEchoReq"})
            QCOMPARE(Button(w, b)->text(), QStringLiteral("제어"));
        // The expected SQL is compared character for character, including the missing blank before
        // AND and the tabs. Any change to the query's whitespace fails here.
        QCOMPARE(CtrlResultSql("0101"),
                 QStringLiteral(
                     "SELECT THRESHOLD, ONLINE_STATUS, MEMORY, ECHO FROM OVD_MAGM_HIST_INFO WHERE "
                     "ATC_ID = '0101'AND MAGM_RESP_TIME = (  \tSELECT MAX(MAGM_RESP_TIME) \tFROM "
                     "OVD_MAGM_HIST_INFO  \tWHERE ATC_ID = '0101') "));
        QCOMPARE(AtcVersionSql("0101"),
                 QStringLiteral("SELECT ATC_VER, ATC_CRTE_DATE FROM ATC_INFO WHERE "
                                "EQUP_TYPE = '2' AND ATC_ID = '0101'"));
    }

    // Each row gives the button to press, the echo text to type, which threshold option to check,
    // the exact frame the server must receive, and the first message box text.
    void frames_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("echo");
        QTest::addColumn<bool>("high");
        QTest::addColumn<QByteArray>("frame");
        QTest::addColumn<QString>("success");
        // The third byte picks the command: 12 reset, 13 init, 10 threshold, 21 version, 17
        // communication loss, 18 memory and 19 echo. Threshold adds a fourth byte, 0 for Low and 1
        // for High.
        const auto B = TCommandFixture::Bytes;
        QTest::newRow("software reset: 3 bytes")
            << "btnSWReset"
            << "" << false << B({3, 12, 12}) << "S/W RESET success";
        QTest::newRow("hardware init: 3 bytes")
            << "btnHWInit"
            << "" << false << B({3, 12, 13}) << "H/W INIT success";
        QTest::newRow("threshold, low")
            << "btnThreshold"
            << "" << false << B({3, 12, 10, 0}) << "루프검지기 Threshold 설정 success";
        QTest::newRow("threshold, high")
            << "btnThreshold"
            << "" << true << B({3, 12, 10, 1}) << "루프검지기 Threshold 설정 success";
        QTest::newRow("version") << "btnVer"
                                 << "" << false << B({3, 12, 21}) << "제어기 버전 요청 success";
        QTest::newRow("communication loss")
            << "btnLeapTime"
            << "" << false << B({3, 12, 17}) << "통신단절 경과시간 요청 success";
        QTest::newRow("memory") << "btnMemChk"
                                << "" << false << B({3, 12, 18}) << "메모리 검사 요청 success";
        // "loop test" is nine bytes, so one zero completes the ten echo bytes: 3 + 9 + 1 = 13.
        QByteArray loopTest = B({3, 12, 19}) + QByteArray("loop test") + B({0});
        QTest::newRow("echo 'loop test': 13 bytes, byte 12 zero")
            << "btnEchoReq"
            << "loop test" << false << loopTest << "Echo 메시지 요청 success";
        // With no text the ten echo bytes are all zero, so an echo frame is always 13 bytes here.
        QTest::newRow("empty echo: bytes 3-12 zero")
            << "btnEchoReq"
            << "" << false << (B({3, 12, 19}) + QByteArray(10, 0)) << "Echo 메시지 요청 success";
        // Only the first ten characters go out; "kl" is dropped.
        QTest::newRow("twelve characters cut to ten")
            << "btnEchoReq"
            << "abcdefghijkl" << false << (B({3, 12, 19}) + QByteArray("abcdefghij"))
            << "Echo 메시지 요청 success";
        // 점검 in code page 949 is C1 A1 B0 CB; the sixth character is cut in its middle.
        QTest::newRow("Korean echo as code page 949")
            << "btnEchoReq"
            << "점검 중입니다" << false
            << (B({3, 12, 19}) + ToCp949(QStringLiteral("점검 중입니다")).left(10))
            << "Echo 메시지 요청 success";
    }
    void frames() {
        QFETCH(QString, button);
        QFETCH(QString, echo);
        QFETCH(bool, high);
        QFETCH(QByteArray, frame);
        QFETCH(QString, success);
        TMessageRecorder boxes;
        TSleepRecorder waits;
        TfrmRemoteCtrl w;
        // Selecting 0312 makes the frame start with 3, 12; the rows' header bytes depend on this
        // id.
        TCommandFixture::Select(w.Tree(), "0312");
        Echo(w)->setText(echo);
        Radio(w, high ? "rdoHigh" : "rdoLow")->setChecked(true);
        PressAndWait(w, qPrintable(button), boxes);
        QCOMPARE(boxes.messages.first(), success);
        QCOMPARE(fx->server.Frames().size(), size_t(1));
        QCOMPARE(fx->server.Frames()[0].frame, frame);
        // The length field the server read must agree with the frame's real size, e.g. 13 for the
        // echo rows and 3 for reset.
        QCOMPARE(fx->server.Frames()[0].lengthField, TCommandFixture::LengthField(frame.size()));
        // Reset and init read nothing back. The other five commands sleep exactly once, for 1000
        // ms, before reading their result.
        const bool readsBack = button != "btnSWReset" && button != "btnHWInit";
        QCOMPARE(waits.waits, readsBack ? QVector<int>({1000}) : QVector<int>());
        // The connection is released once the status is read.
        QVERIFY(fx->server.WaitForClosedByClient(1, 2000));
        // -1 marks the window as holding no socket after the command's connection is closed.
        QCOMPARE(w.nSocket, -1);
    }

    void cp949Bytes() {
        QCOMPARE(ToCp949(QStringLiteral("점검")), TCommandFixture::Bytes({0xC1, 0xA1, 0xB0, 0xCB}));
        // A character code page 949 cannot hold becomes a single '?', so "a😀b" becomes three
        // bytes.
        QCOMPARE(ToCp949(QStringLiteral("a😀b")), QByteArray("a?b"));
    }

    // Every failure text ends in a blank after "fail", and the comparison includes it.
    void refusedAndFailed_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("failure");
        QTest::newRow("reset") << "btnSWReset"
                               << "S/W RESET fail ";
        QTest::newRow("init") << "btnHWInit"
                              << "H/W INIT fail ";
        QTest::newRow("threshold") << "btnThreshold"
                                   << "루프검지기 Threshold 설정 fail ";
        QTest::newRow("version") << "btnVer"
                                 << "제어기 버전 요청 fail ";
        QTest::newRow("communication loss") << "btnLeapTime"
                                            << "통신단절 경과시간 요청 fail ";
        QTest::newRow("memory") << "btnMemChk"
                                << "메모리 검사 요청 fail ";
        QTest::newRow("echo") << "btnEchoReq"
                              << "Echo 메시지 요청 fail ";
    }
    // Runs three stages on one window: no controller selected, a status other than kAccepted from
    // the server, and a refused connection. Each stage must show its own message.
    void refusedAndFailed() {
        QFETCH(QString, button);
        QFETCH(QString, failure);
        TSleepRecorder waits;
        TfrmRemoteCtrl w;
        // Before any tick.
        {
            TMessageRecorder boxes;
            PressAndWait(w, qPrintable(button), boxes);
            QCOMPARE(boxes.messages.first(), QStringLiteral("제어기를 선택하세요"));
            // The missing-selection check leaves the button usable.
            QVERIFY(Button(w, qPrintable(button))->isEnabled());
        }
        TCommandFixture::Select(w.Tree(), "0101");
        Radio(w, "rdoHigh")->setChecked(true);
        const QString echoBefore = Echo(w)->text();
        const QString verBefore = Label(w, "lblVer")->text();
        // The server answers this command with this status instead of kAccepted, so the window
        // must report the command's failure text.
        fx->server.SetDefaultStatus("100000000000");
        {
            TMessageRecorder boxes;
            PressAndWait(w, qPrintable(button), boxes);
            QCOMPARE(boxes.messages.first(), failure);
        }
        // Accepting again makes the third stage differ from the second only in the refused
        // connection.
        fx->server.SetDefaultStatus(TStandInServer::kAccepted);
        // A refused command reads nothing back: the controls stay as they were.
        QVERIFY(Radio(w, "rdoHigh")->isChecked());
        QCOMPARE(Echo(w)->text(), echoBefore);
        QCOMPARE(Label(w, "lblVer")->text(), verBefore);
        // A refused command never sleeps, so no reply is waited for.
        QVERIFY(waits.waits.isEmpty());
        fx->server.SetMisbehaviour(TMisbehaviour::Refuse);
        {
            TMessageRecorder boxes;
            PressAndWait(w, qPrintable(button), boxes);
            QCOMPARE(boxes.messages.first(), QStringLiteral("서버연결 실패"));
            QVERIFY(Button(w, qPrintable(button))->isEnabled());
        }
    }

    // A click alone does not disable a button. While the success box is open, six of the seven
    // buttons are disabled and only echo stays enabled. After the box, all seven are enabled
    // again.
    void buttonsDisabledOnlyDuringTheirWork() {
        TSleepRecorder waits;
        TfrmRemoteCtrl w;
        TCommandFixture::Select(w.Tree(), "0101");
        for (const char* name : {"btnSWReset", "btnHWInit", "btnThreshold", "btnVer", "btnLeapTime",
                                 "btnMemChk", "btnEchoReq"}) {
            TMessageRecorder boxes;
            bool enabledWhileShown = true;
            boxes.whileOpen = [&](const QString&) {
                enabledWhileShown = Button(w, name)->isEnabled();
            };
            QTest::mouseClick(Button(w, name), Qt::LeftButton);
            QVERIFY(Button(w, name)->isEnabled());  // not at the click
            // The box appears from the command's work, so the test polls for up to 5 s rather than
            // expecting it at once.
            QTRY_COMPARE_WITH_TIMEOUT(boxes.messages.size(), 1, 5000);
            QCOMPARE(enabledWhileShown, QByteArray(name) == "btnEchoReq");
            QVERIFY(Button(w, name)->isEnabled());
        }
    }

    // The reply table is dropped, so the command is sent and reported as a success but its
    // read-back fails in the work thread. The button must still come back, the thread must end,
    // and the query and connection must be left closed.
    void databaseErrorInTheWorkReenablesTheButton() {
        TTempDatabase broken;
        broken.Load(Fixture() + "DROP TABLE OVD_MAGM_HIST_INFO;");
        TSleepRecorder waits;
        TfrmRemoteCtrl w;
        TCommandFixture::Select(w.Tree(), "0101");
        // Only the database is swapped, after the window was built and 0101 selected; the server
        // still accepts the command.
        fx->UseDatabase(broken.Path());
        TMessageRecorder boxes;
        PressAndWait(w, "btnMemChk", boxes);
        QCOMPARE(boxes.messages.first(), QStringLiteral("메모리 검사 요청 success"));
        QTRY_VERIFY(Button(w, "btnMemChk")->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(TWorkThread::LiveCount(), 0, 5000);
        // The failed read adds no box of its own, so the only message is the success shown before
        // the read.
        QCOMPARE(boxes.messages.size(), 1);  // the work ends without a message of its own
        QVERIFY(!dmOracle->dsQuery.Active());
        QVERIFY(!dmOracle->vdsConnection.Connected());
        // fx is shared, so later cases need the fixture's own database back.
        fx->UseDatabase(fx->db.Path());
    }

    void communicationLoss_data() {
        QTest::addColumn<QString>("atcId");
        QTest::addColumn<QString>("shown");
        QTest::newRow("3725 s") << "0101"
                                << "1시간 02분 05초";
        QTest::newRow("59 s") << "0102"
                              << "0시간 00분 59초";
        QTest::newRow("3600 s") << "0103"
                                << "1시간 00분 00초";
        QTest::newRow("0 s") << "0104"
                             << "0시간 00분 00초";
        QTest::newRow("negative") << "0105"
                                  << "0시간 00분 00초";
        QTest::newRow("a day less a second") << "0106"
                                             << "23시간 59분 59초";
    }
    // ClearCtrlResult(17) runs first, as the window does before loading. The loader shows hours
    // unpadded and minutes and seconds with two digits. A negative count shows as zero, and 86399
    // = 23*3600 + 59*60 + 59.
    void communicationLoss() {
        QFETCH(QString, atcId);
        QFETCH(QString, shown);
        TfrmRemoteCtrl w;
        const data d = Record(atcId);
        w.ClearCtrlResult(17);
        w.LoadCtrlResult(&d, 17);
        QCOMPARE(Label(w, "lblDisconTime")->text(), shown);
    }

    void memory_data() {
        QTest::addColumn<QString>("atcId");
        QTest::addColumn<QString>("shown");
        QTest::newRow("N") << "0101"
                           << "정상";
        QTest::newRow("n") << "0102"
                           << "비정상";
        QTest::newRow("N with a blank") << "0103"
                                        << "비정상";
        QTest::newRow("empty") << "0104"
                               << "비정상";
        QTest::newRow("NULL") << "0105"
                              << "비정상";
    }
    // Only the exact text "N" counts as 정상. Lowercase "n", "N " with a trailing blank, an empty
    // text and NULL all show 비정상.
    void memory() {
        QFETCH(QString, atcId);
        QFETCH(QString, shown);
        TfrmRemoteCtrl w;
        const data d = Record(atcId);
        w.LoadCtrlResult(&d, 18);
        QCOMPARE(Label(w, "lblMemChkSts")->text(), shown);
    }

    void threshold_data() {
        QTest::addColumn<QString>("atcId");
        QTest::addColumn<bool>("high");
        QTest::newRow("1 high") << "0101" << true;
        QTest::newRow("0 low") << "0102" << false;
        QTest::newRow("2 low") << "0103" << false;
        QTest::newRow("NULL low") << "0104" << false;
        QTest::newRow("empty text low") << "0107" << false;
    }
    // Clearing code 10 unchecks both options. The load then checks High only for THRESHOLD 1; 0,
    // 2, NULL and an empty text all check Low.
    void threshold() {
        QFETCH(QString, atcId);
        QFETCH(bool, high);
        TfrmRemoteCtrl w;
        w.ClearCtrlResult(10);
        QVERIFY(!Radio(w, "rdoLow")->isChecked() && !Radio(w, "rdoHigh")->isChecked());
        const data d = Record(atcId);
        w.LoadCtrlResult(&d, 10);
        QCOMPARE(Radio(w, "rdoHigh")->isChecked(), high);
        QCOMPARE(Radio(w, "rdoLow")->isChecked(), !high);
    }

    void version_data() {
        QTest::addColumn<QString>("atcId");
        QTest::addColumn<QString>("ver");
        QTest::addColumn<QString>("date");
        QTest::newRow("20040615") << "0101"
                                  << "Version : V1.2"
                                  << "제조일자 : 2004/06/15";
        QTest::newRow("2004") << "0102"
                              << "Version : V1.2"
                              << "제조일자 : 2004//";
        QTest::newRow("NULL values") << "0103"
                                     << "Version : "
                                     << "제조일자 : //";
        // 0999 has no ATC_INFO row, so the query returns nothing and the labels keep only their
        // prefixes.
        QTest::newRow("no such controller: empty values") << "0999"
                                                          << "Version : "
                                                          << "제조일자 : //";
    }
    // The date text is cut into year, month and day joined by '/': "20040615" gives 2004/06/15 and
    // "2004" gives "2004//". A NULL or a missing controller leaves both values empty.
    void version() {
        QFETCH(QString, atcId);
        QFETCH(QString, ver);
        QFETCH(QString, date);
        TfrmRemoteCtrl w;
        const data d = Record(atcId);
        w.ClearCtrlResult(21);
        w.LoadAtcVersion(&d, 21);
        QCOMPARE(Label(w, "lblVer")->text(), ver);
        QCOMPARE(Label(w, "lblManuDate")->text(), date);
    }

    // Runs the echo command end to end against two stored replies. 0101's reply has blanks around
    // "loop test" yet still counts as 정상, while the edit takes the reply exactly as stored. 0102's
    // shorter "loop" is 비정상 and replaces the typed text.
    void echoVerdictEndToEnd() {
        TSleepRecorder waits;
        TfrmRemoteCtrl w;
        TCommandFixture::Select(w.Tree(), "0101");  // its reply reads " loop test "
        {
            TMessageRecorder boxes;
            PressAndWait(w, "btnEchoReq", boxes);
        }
        QCOMPARE(Label(w, "lblLoopbackResult")->text(), QStringLiteral("정상"));
        QCOMPARE(Echo(w)->text(), QStringLiteral(" loop test "));  // untrimmed
        TCommandFixture::Select(w.Tree(), "0102");                 // its reply reads "loop"
        Echo(w)->setText("loop test");
        {
            TMessageRecorder boxes;
            PressAndWait(w, "btnEchoReq", boxes);
        }
        QCOMPARE(Label(w, "lblLoopbackResult")->text(), QStringLiteral("비정상"));
        QCOMPARE(Echo(w)->text(), QStringLiteral("loop"));
    }

    // The verdict compares the echo with the bytes that went out, not with the whole text typed.
    // A null stored text: the stand-in server's own echo; else the echo the database is given.
    void echoVerdictAgainstWhatWasSent_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("sent");  // frame bytes 3-12
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("verdict");
        const auto B = TCommandFixture::Bytes;
        // The ten bytes that go out for "a한글테스트", whose tenth byte is half of a double-byte
        // character.
        const QByteArray cut = B({0x61, 0xC7, 0xD1, 0xB1, 0xDB, 0xC5, 0xD7, 0xBD, 0xBA, 0xC6});
        QTest::newRow("short text, echoed")
            << "loop test" << QByteArray("loop test").append('\0') << QString() << "loop test"
            << "정상";
        QTest::newRow("long text, its ten bytes echoed")
            << "ABCDEFGHIJKLMNOP" << QByteArray("ABCDEFGHIJ") << QString() << "ABCDEFGHIJ"
            << "정상";
        // The stand-in, as any text column, keeps no half of the cut character.
        QTest::newRow("cut inside a double-byte character, echoed")
            << "a한글테스트" << cut << QString() << "a한글테스"
            << "정상";
        // Equal length but one differing byte is enough for 비정상.
        QTest::newRow("one byte differs")
            << "ABCDEFGHIJKLMNOP" << QByteArray("ABCDEFGHIJ") << "ABCDEFGHIK"
            << "ABCDEFGHIK"
            << "비정상";
        // An echo longer than the ten bytes sent is 비정상, even though it equals the whole typed
        // text.
        QTest::newRow("more than was sent: the whole long text")
            << "ABCDEFGHIJKLMNOP" << QByteArray("ABCDEFGHIJ") << "ABCDEFGHIJKLMNOP"
            << "ABCDEFGHIJKLMNOP"
            << "비정상";
        QTest::newRow("more than was sent: the cut character whole")
            << "a한글테스트" << cut << "a한글테스트"
            << "a한글테스트"
            << "비정상";
        // Missing a whole character compared with what was sent is 비정상, unlike the half character
        // the cut row drops.
        QTest::newRow("a whole character short") << "a한글테스트" << cut << "a한글테"
                                                 << "a한글테"
                                                 << "비정상";
    }
    void echoVerdictAgainstWhatWasSent() {
        QFETCH(QString, typed);
        QFETCH(QByteArray, sent);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QFETCH(QString, verdict);
        const TTempDatabase& db = fx->db;
        // The hook runs for each frame the server receives and does nothing for a refused one. db
        // is captured by reference, which holds because fx lives for the whole test run. stored is
        // captured by copy. init() removes the hook again.
        fx->server.SetOnFrame([&db, stored](const TReceivedFrame& request, bool accepted) {
            if (!accepted) return;
            WriteDemoAnswers(db.Path(), request.frame);
            if (!stored.isNull())
                db.Exec(QStringLiteral("UPDATE OVD_MAGM_HIST_INFO SET ECHO = %1 WHERE ATC_ID = "
                                       "'0120' AND MAGM_RESP_TIME = (SELECT MAX(MAGM_RESP_TIME) "
                                       "FROM OVD_MAGM_HIST_INFO WHERE ATC_ID = '0120')")
                            .arg(SqlLiteral(stored)));
        });
        TSleepRecorder waits;
        TMessageRecorder boxes;
        TfrmRemoteCtrl w;
        TCommandFixture::Select(w.Tree(), "0120");
        Echo(w)->setText(typed);
        PressAndWait(w, "btnEchoReq", boxes);
        // 0120 gives the header 1, 20, then 19 for echo, then the ten bytes the row says were
        // sent.
        QCOMPARE(fx->server.Frames()[0].frame, TCommandFixture::Bytes({1, 20, 19}) + sent);
        QCOMPARE(Echo(w)->text(), shown);
        QCOMPARE(Label(w, "lblLoopbackResult")->text(), verdict);
    }

    // A window's own buttons take no click while its command is pending; another window's do.
    void otherWindowsRoutineRunsAfterTheWaitAndItsOneRead() {
        TMessageRecorder boxes;
        TShortWaits waits;
        TfrmRemoteCtrl w, other;
        TCommandFixture::Select(w.Tree(), "0101");
        TCommandFixture::Select(other.Tree(), "0101");
        TStatementTrace trace(dmOracle->vdsConnection);
        QList<TBoxMoment> seen;
        NoteEachBox(boxes, seen, waits, trace, AtcVersionSql("0101"),
                    [&] { return Label(w, "lblVer")->text(); });
        QTest::mouseClick(Button(w, "btnVer"), Qt::LeftButton);
        QTest::mouseClick(Button(other, "btnMemChk"), Qt::LeftButton);
        // Both commands' waits must end, up to 5 s, before the order of boxes and reads is
        // checked.
        QTRY_COMPARE_WITH_TIMEOUT(waits.ended, 2, 5000);
        QCOMPARE(boxes.messages,
                 QStringList({"제어기 버전 요청 success", "메모리 검사 요청 success"}));
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen[0].shown,
                 QStringLiteral("Version"));  // the box before the wait and the read
        QVERIFY(!seen[1].inWait);
        QCOMPARE(seen[1].waitsEnded, 1);
        QCOMPARE(seen[1].reads, 1);
        QCOMPARE(seen[1].shown, QStringLiteral("Version : V1.2"));
        QCOMPARE(trace.Count(AtcVersionSql("0101")), 1);
        QCOMPARE(trace.Count(CtrlResultSql("0101")), 1);
        QCOMPARE(Label(w, "lblMemChkSts")->text(), QStringLiteral("정상"));
    }

    // 0110 has no reply row, so each command empties its controls and the read-back finds nothing
    // to load. All four controls must still be empty afterwards.
    void noReplyRowLeavesTheEmptiedControlsEmpty() {
        TSleepRecorder waits;
        TfrmRemoteCtrl w;
        TCommandFixture::Select(w.Tree(), "0110");
        for (const char* b : {"btnThreshold", "btnLeapTime", "btnMemChk", "btnEchoReq"}) {
            TMessageRecorder boxes;
            PressAndWait(w, b, boxes);
        }
        QVERIFY(!Radio(w, "rdoLow")->isChecked() && !Radio(w, "rdoHigh")->isChecked());
        QVERIFY(Label(w, "lblDisconTime")->text().isEmpty());
        QVERIFY(Label(w, "lblMemChkSts")->text().isEmpty());
        QVERIFY(Echo(w)->text().isEmpty());
        QVERIFY(Label(w, "lblLoopbackResult")->text().isEmpty());
    }

    // After an accepted threshold whose answer is not stored, neither option is checked: the next
    // press sends nothing until the operator has chosen one.
    void thresholdWithNeitherOptionSendsNothing() {
        TSleepRecorder waits;
        TfrmRemoteCtrl w;
        QPushButton* button = Button(w, "btnThreshold");
        w.ClearCtrlResult(10);
        const int connections = fx->server.ConnectionCount();
        TMessageRecorder boxes;
        bool enabledWhileShown = true;
        boxes.whileOpen = [&](const QString&) { enabledWhileShown = button->isEnabled(); };
        // The controller is asked for first.
        PressAndWait(w, "btnThreshold", boxes);
        QCOMPARE(boxes.messages, QStringList({"제어기를 선택하세요"}));
        TCommandFixture::Select(w.Tree(), "0110");
        // The count argument makes the helper wait for the second box, since boxes keeps all
        // messages.
        PressAndWait(w, "btnThreshold", boxes, 2);
        QCOMPARE(boxes.messages[1], QStringLiteral("Low 또는 High Threshold를 선택하세요"));
        QVERIFY(!enabledWhileShown);
        QTRY_VERIFY(button->isEnabled());
        // No new connection and no wait prove that nothing was sent while neither option was
        // chosen.
        QCOMPARE(fx->server.ConnectionCount(), connections);
        QVERIFY(waits.waits.isEmpty());
        // Chosen, it goes out as always.
        Radio(w, "rdoHigh")->setChecked(true);
        PressAndWait(w, "btnThreshold", boxes, 3);
        QCOMPARE(boxes.messages[2], QStringLiteral("루프검지기 Threshold 설정 success"));
        QCOMPARE(fx->server.Frames().size(), size_t(1));
        // 0110 gives 1, 10; then 10 for threshold and 1 for High.
        QCOMPARE(fx->server.Frames()[0].frame, TCommandFixture::Bytes({1, 10, 10, 1}));
    }

    // Clicking reset and closing the window at once must leave the server with no frame and the
    // operator with no message.
    void closingWithinTheWaitRunsNothing() {
        TMessageRecorder boxes;
        auto* w = new TfrmRemoteCtrl;
        TCommandFixture::Select(w->Tree(), "0101");
        QTest::mouseClick(Button(*w, "btnSWReset"), Qt::LeftButton);
        w->close();  // frees the window, whose last socket is the initial 0: nothing to close
        // The work thread goes once its wait has ended and the routine has been dropped.
        QTRY_COMPARE_WITH_TIMEOUT(TWorkThread::LiveCount(), 0, 5000);
        QVERIFY(boxes.messages.isEmpty());
        QCOMPARE(fx->server.Frames().size(), size_t(0));
    }
};

VDS_TEST_MAIN(tst_RemoteCtrl)
#include "tst_RemoteCtrl.moc"
