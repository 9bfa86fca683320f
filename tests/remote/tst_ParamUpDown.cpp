// The parameter window's 18 UP and DN routines against the stand-in server.

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

#include "CommandFixture.h"
#include "DemoAnswers.h"
#include "ParamSet.h"
#include "StatementTrace.h"
#include "WorkThread.h"

namespace {
using TWork = void (TfrmParamSet::*)();
// Exercises the parameter window's upload (UP) and download (DN) routines against the server the
// fixture runs. kGroups lists nine parameter groups with their buttons, message text and routine
// pointers, so loops over it cover all 18 routines. kByteEdits lists the edits whose value goes
// out as one byte, each with its place in the group's frame. Fixture stores values for controller
// 0312's groups 3 and 12, which the window loads on selection. One fixture serves every test, so
// init clears frames, statuses, misbehaviour and any frame hook; tests then select a controller,
// set edits, press a button and check boxes, frames, waits and button states.
struct TGroupCase {
    int index;
    const char* up;
    const char* dn;
    const char* text;
    // True where the DN button is held disabled while its result box is open; UP buttons in this
    // table are always held, as buttonsHeldOnlyWhereTheTableSays checks.
    bool dnDisabled;
    // Member pointers to the routines themselves, which demoParametersRoundTrip calls directly
    // without going through the buttons.
    TWork upWork;
    TWork dnWork;
};
using T = TfrmParamSet;
// Nine groups, with indexes 1 to 6 and 12 to 14; counting UP and DN separately gives the 18
// routines and the 36 presses of everyRoutineAcceptedAndRefused.
const TGroupCase kGroups[] = {
    {1, "btnLoopUp", "btnLoopDn", "루프검지기 설정", false, &T::LoopUpWork, &T::LoopDnWork},
    {2, "btnSpdUp", "btnSpdDn", "속도루프 설정", false, &T::SpdUpWork, &T::SpdDnWork},
    {3, "btnTraVolColTermUp", "btnTraVolColTermDn", "교통량 수집 주기", true,
     &T::TraVolColTermUpWork, &T::TraVolColTermDnWork},
    {4, "btnCarRespTimeDefUp", "btnCarRespTimeDefDn", "차량 감응시간 정의", true,
     &T::CarRespTimeDefUpWork, &T::CarRespTimeDefDnWork},
    {5, "btnSpdCatUp", "btnSpdCatDn", "속도 카테고리 분류", false, &T::SpdCatUpWork,
     &T::SpdCatDnWork},
    {6, "btnCarLenUp", "btnCarLenDn", "차량길이 카테고리 분류", true, &T::CarLenUpWork,
     &T::CarLenDnWork},
    {12, "btnTraVolUpLimitUp", "btnTraVolUpLimitDn", "교통량 상한치 설정", true,
     &T::TraVolUpLimitUpWork, &T::TraVolUpLimitDnWork},
    {13, "btnCarSpdUpLimitUp", "btnCarSpdUpLimitDn", "차량속도 상한치 설정", true,
     &T::CarSpdUpLimitUpWork, &T::CarSpdUpLimitDnWork},
    {14, "btnCarLenUpLimitUp", "btnCarLenUpLimitDn", "차량길이 상한치 설정", true,
     &T::CarLenUpLimitUpWork, &T::CarLenUpLimitDnWork},
};

// The edits whose value goes out as one byte: offset is its byte among the group's bytes.
struct TByteEdit {
    int index;
    const char* dn;
    const char* edit;
    // Number of data bytes in the group's DN frame; byteValues builds its expected frame from that
    // many bytes.
    int bytes;
    int offset;
    const char* what;  // how a refusal names it
    // Unit written both after the value and after the range in a refusal message.
    const char* unit;
};
// Indexes 4 and 5 appear more than once, so a refused byte is tested at both ends and in the
// middle of a multi-byte group (offsets 0, 6 and 11 of 12).
const TByteEdit kByteEdits[] = {
    {3, "btnTraVolColTermDn", "edTraCollTerm", 1, 0, "교통량 수집 주기", "초"},
    {4, "btnCarRespTimeDefDn", "edCarExist", 2, 0, "차량 존재시 Pulse 개수", "개"},
    {4, "btnCarRespTimeDefDn", "edCarNoExist", 2, 1, "차량 미존재시 Pulse 개수", "개"},
    {5, "btnSpdCatDn", "edCatT01", 12, 0, "속도 분류 #1 상한", "Km/h"},
    {5, "btnSpdCatDn", "edCatT07", 12, 6, "속도 분류 #7 상한", "Km/h"},
    {5, "btnSpdCatDn", "edCatT12", 12, 11, "속도 분류 #12 상한", "Km/h"},
    {12, "btnTraVolUpLimitDn", "edTraVolUpLimit", 1, 0, "교통량 상한치", "대"},
    {13, "btnCarSpdUpLimitDn", "edVelUpLimit", 1, 0, "차량속도 상한치", "Km/h"},
    {14, "btnCarLenUpLimitDn", "edCarLenUpLimit", 1, 0, "차량길이 상한치", "cm"},
};

// 0312 and 0101 can both be selected; only 0312 has stored history, with group 3 holding 30 and
// group 12 holding 250, the values the window shows once it loads.
QString Fixture() {
    QString sql = BaseRows() + ControllerRows("0312", 312) + ControllerRows("0101", 101);
    sql += QStringLiteral(
        "INSERT INTO ATC_PARA_HIST_INFO (ATC_ID, PARA_INDX, MAGM_TIME, PARA003_VALU) VALUES "
        "('0312', 3, '2026-12-01 00:00:00', '30');"
        "INSERT INTO ATC_PARA_HIST_INFO (ATC_ID, PARA_INDX, MAGM_TIME, PARA012_VALU) VALUES "
        "('0312', 12, '2026-12-01 00:00:00', '250');");
    return sql;
}
}  // namespace

class tst_ParamUpDown : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TCommandFixture> fx;

    // Looks the edit up by object name and sets its text directly, with no key events.
    static void Set(QWidget& w, const char* edit, const QString& text) {
        w.findChild<QLineEdit*>(edit)->setText(text);
    }
    // Every controller the tree lists, once.
    static QStringList ControllerIds(TControllerTree& tree) {
        QStringList ids;
        for (PVirtualNode n : TCommandFixture::Leaves(tree)) ids << TCommandFixture::AtcId(tree, n);
        // removeDuplicates keeps the first occurrence of each id, so a controller reached from
        // several leaves is visited once.
        ids.removeDuplicates();
        return ids;
    }
    // What the groups show: each edit's text and each check box's state, by name.
    static QStringList Shown(QWidget& w) {
        // Both snapshots in demoParametersRoundTrip come from the same window, so their entries
        // line up in the same order and can be compared as lists.
        QStringList shown;
        for (QLineEdit* e : w.findChildren<QLineEdit*>())
            shown << e->objectName() + "=" + e->text();
        for (QCheckBox* c : w.findChildren<QCheckBox*>())
            shown << c->objectName() + "=" + (c->isChecked() ? "1" : "0");
        return shown;
    }
    // On any count other than one, returns a marker such as "count 2" instead of a frame, so the
    // comparison fails and its output shows how many frames came.
    QByteArray OnlyFrame() {
        const auto frames = fx->server.Frames();
        return frames.size() == 1 ? frames[0].frame
                                  : QByteArray("count " + QByteArray::number(int(frames.size())));
    }

private slots:
    void initTestCase() {
        UseWriterAccount();  // the demo's answers are written into the database
        fx = std::make_unique<TCommandFixture>(Fixture());
    }
    void cleanupTestCase() { fx.reset(); }
    // ClearStatuses and SetOnFrame(nullptr) undo per-test statuses and the frame hooks that
    // demoParametersRoundTrip and acceptedUploadReloadsItsGroupAfterTheWait install.
    void init() {
        fx->server.ClearFrames();
        fx->server.ClearStatuses();
        fx->server.SetDefaultStatus(TStandInServer::kAccepted);
        fx->server.SetMisbehaviour(TMisbehaviour::None);
        fx->server.SetOnFrame(nullptr);
    }

    void uploadOfIndex12() {
        TMessageRecorder boxes;
        TSleepRecorder waits;
        TfrmParamSet w;
        TCommandFixture::Select(w.Tree(), "0312");
        PressAndWait(w, "btnTraVolUpLimitUp", boxes);
        // An UP frame is four bytes ending in the group index, 12 here; the DN frames in
        // downloadFrames have 14 as their third byte and carry data after the index.
        QCOMPARE(OnlyFrame(), TCommandFixture::Bytes({0x03, 0x0C, 0x0F, 0x0C}));
        QCOMPARE(fx->server.Frames()[0].lengthField, TCommandFixture::LengthField(4));
    }

    void downloadFrames_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("ticks");  // check boxes to tick
        QTest::addColumn<QStringList>("edits");  // name=text pairs
        QTest::addColumn<QByteArray>("frame");
        const auto B = TCommandFixture::Bytes;
        // Loops are packed eight to a byte from the high bit: loop 1 is bit 7 of the first data
        // byte (0x80), loop 9 is bit 7 of the second, and loop 32 is bit 0 of the fourth.
        QTest::newRow("index 1, loops 1, 9, 32")
            << "btnLoopDn" << QStringList({"chkLoop01", "chkLoop09", "chkLoop32"}) << QStringList()
            << B({3, 12, 14, 1, 0x80, 0x80, 0x00, 0x01});
        QTest::newRow("index 1, no loop")
            << "btnLoopDn" << QStringList() << QStringList() << B({3, 12, 14, 1, 0, 0, 0, 0});
        // Group 2 uses one byte per loop instead: 32 data bytes follow the four leading ones, so
        // loop 1 sits at byte 4 and loop 32 at byte 35.
        QByteArray spd = B({3, 12, 14, 2}) + QByteArray(32, 0);
        spd[4] = 1;
        spd[35] = 1;
        QTest::newRow("index 2, loops 1 and 32: 36 bytes")
            << "btnSpdDn" << QStringList({"chkSpd01", "chkSpd32"}) << QStringList() << spd;
        // Upper bound k goes to byte 3 + k. The loop fills bytes 4 to 15 with 1 to 12, then bounds
        // 1 and 12 are set to 10 and 120 to match the edits built below.
        QByteArray cat = B({3, 12, 14, 5}) + QByteArray(12, 0);
        for (int k = 1; k <= 12; ++k) cat[3 + k] = char(k);
        cat[4] = 0x0A;
        cat[15] = char(120);
        QStringList catEdits;
        for (int k = 1; k <= 12; ++k)
            catEdits << QString::asprintf("edCatT%02d=%d", k, k == 1 ? 10 : k == 12 ? 120 : k);
        catEdits << "edCatF03="
                 << "edCatF05=abc";  // lower bounds are not sent
        QTest::newRow("index 5, 10 and 120") << "btnSpdCatDn" << QStringList() << catEdits << cat;
        QTest::newRow("index 4, 3 and 5")
            << "btnCarRespTimeDefDn" << QStringList()
            << QStringList({"edCarExist=3", "edCarNoExist=5"}) << B({3, 12, 14, 4, 3, 5});
        QTest::newRow("index 3") << "btnTraVolColTermDn" << QStringList()
                                 << QStringList({"edTraCollTerm=30"}) << B({3, 12, 14, 3, 30});
        QTest::newRow("index 12") << "btnTraVolUpLimitDn" << QStringList()
                                  << QStringList({"edTraVolUpLimit=250"})
                                  << B({3, 12, 14, 12, 250});
        QTest::newRow("index 13, 255")
            << "btnCarSpdUpLimitDn" << QStringList() << QStringList({"edVelUpLimit=255"})
            << B({3, 12, 14, 13, 0xFF});
        QTest::newRow("index 14") << "btnCarLenUpLimitDn" << QStringList()
                                  << QStringList({"edCarLenUpLimit=180"})
                                  << B({3, 12, 14, 14, 180});
        // Lengths go out in 10 cm units: 550 becomes 55, 900 becomes 90 and 2550 becomes 255,
        // while the lower-bound edit holding x is not sent.
        QTest::newRow("index 6, upper bounds in 10 cm steps")
            << "btnCarLenDn" << QStringList()
            << QStringList(
                   {"edCarCatT01=550", "edCarCatT02=900", "edCarCatT03=2550", "edCarCatF01=x"})
            << B({3, 12, 14, 6, 55, 90, 255});
    }
    void downloadFrames() {
        QFETCH(QString, button);
        QFETCH(QStringList, ticks);
        QFETCH(QStringList, edits);
        QFETCH(QByteArray, frame);
        TMessageRecorder boxes;
        TfrmParamSet w;
        TCommandFixture::Select(w.Tree(), "0312");
        // Boxes are ticked and edits set after selection, because selecting a controller loads its
        // stored values into the groups.
        for (const QString& t : ticks) w.findChild<QCheckBox*>(t)->setChecked(true);
        for (const QString& e : edits) Set(w, qPrintable(e.section('=', 0, 0)), e.section('=', 1));
        PressAndWait(w, qPrintable(button), boxes);
        QCOMPARE(OnlyFrame(), frame);
        // The length field must match the whole frame, for example 36 for group 2.
        QCOMPARE(fx->server.Frames()[0].lengthField, TCommandFixture::LengthField(frame.size()));
        QVERIFY(boxes.messages.first().endsWith(" DOWNLOAD success"));
        // The client closes its connection after reading the status, and the window's socket
        // handle goes back to -1.
        QVERIFY(fx->server.WaitForClosedByClient(1, 2000));  // released after the status
        QCOMPARE(w.nSocket, -1);
    }

    void everyRoutineAcceptedAndRefused() {
        TSleepRecorder waits;
        fx->intervals.asked.clear();
        TfrmParamSet w;
        TCommandFixture::Select(w.Tree(), "0312");
        for (const TGroupCase& g : kGroups) {
            for (bool up : {true, false}) {
                const char* button = up ? g.up : g.dn;
                const QString kind = up ? " UPLOAD" : " DOWNLOAD";
                // Every group is refilled before each press, so each DN starts from the same valid
                // values.
                FillEveryGroup(w);
                fx->server.SetDefaultStatus(TStandInServer::kAccepted);
                {
                    TMessageRecorder boxes;
                    PressAndWait(w, button, boxes);
                    QCOMPARE(boxes.messages.first(), QString::fromUtf8(g.text) + kind + " success");
                }
                FillEveryGroup(w);
                // Any status other than the accepted one yields the fail message; a one-character
                // status is used here.
                fx->server.SetDefaultStatus("1");
                {
                    TMessageRecorder boxes;
                    PressAndWait(w, button, boxes);
                    // Group 5's DN fail message is not built from its table text: it has two
                    // spaces before DOWNLOAD. Every fail message ends in a space.
                    const QString fail = (g.index == 5 && !up)
                                             ? QStringLiteral("속도 카테고리 분류  DOWNLOAD fail ")
                                             : QString::fromUtf8(g.text) + kind + " fail ";
                    QCOMPARE(boxes.messages.first(), fail);
                }
                QVERIFY(Button(w, button)->isEnabled());
            }
        }
        // Every button asked for the 200 ms its work thread waits (the tests shorten it).
        QCOMPARE(fx->intervals.asked, QVector<int>(36, 200));
        QCOMPARE(waits.waits.size(), 9);  // one wait per accepted upload
        // Each of those nine waits asks for 1000 ms; refused uploads and all downloads do not
        // wait.
        QVERIFY(
            std::all_of(waits.waits.begin(), waits.waits.end(), [](int ms) { return ms == 1000; }));
    }

    void buttonsHeldOnlyWhereTheTableSays() {
        TSleepRecorder waits;
        TfrmParamSet w;
        TCommandFixture::Select(w.Tree(), "0312");
        for (const TGroupCase& g : kGroups) {
            for (bool up : {true, false}) {
                const char* button = up ? g.up : g.dn;
                FillEveryGroup(w);
                TMessageRecorder boxes;
                bool enabledWhileShown = false;
                boxes.whileOpen = [&](const QString&) {
                    enabledWhileShown = Button(w, button)->isEnabled();
                };
                PressAndWait(w, button, boxes);
                // UP buttons are disabled while their box is open, and DN buttons only where
                // dnDisabled is true.
                QCOMPARE(enabledWhileShown, !up && !g.dnDisabled);
                // Every button is enabled again once its box is dismissed.
                QVERIFY(Button(w, button)->isEnabled());
            }
        }
    }

    void noControllerTicked() {
        // Without a ticked controller no connection may be opened; the count is compared only
        // after all 18 presses.
        const int connections = fx->server.ConnectionCount();
        TfrmParamSet w;
        for (const TGroupCase& g : kGroups) {
            for (const char* button : {g.up, g.dn}) {
                TMessageRecorder boxes;
                PressAndWait(w, button, boxes);
                QCOMPARE(boxes.messages.first(), QStringLiteral("제어기를 선택하세요"));
                QVERIFY(Button(w, button)->isEnabled());
            }
        }
        QCOMPARE(fx->server.ConnectionCount(), connections);
    }

    void serverDown() {
        fx->server.SetMisbehaviour(TMisbehaviour::Refuse);
        TfrmParamSet w;
        TCommandFixture::Select(w.Tree(), "0312");
        FillEveryGroup(w);
        // One UP, one one-byte DN and the 36-byte DN: each shows the connection failure and gets
        // its button back.
        for (const char* button : {"btnLoopUp", "btnCarLenUpLimitDn", "btnSpdDn"}) {
            TMessageRecorder boxes;
            PressAndWait(w, button, boxes);
            QCOMPARE(boxes.messages.first(), QStringLiteral("서버연결 실패"));
            QVERIFY(Button(w, button)->isEnabled());
        }
    }

    void editsThatAreNoNumberSendNothing_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("edit");
        QTest::addColumn<QString>("text");
        QTest::newRow("index 3 empty") << "btnTraVolColTermDn"
                                       << "edTraCollTerm"
                                       << "";
        QTest::newRow("index 4 letters") << "btnCarRespTimeDefDn"
                                         << "edCarNoExist"
                                         << "5a";
        QTest::newRow("index 5 one empty upper bound") << "btnSpdCatDn"
                                                       << "edCatT07"
                                                       << "";
        // 4294967296 is 2^32, one past the largest unsigned 32-bit value.
        QTest::newRow("index 12 outside 32 bits") << "btnTraVolUpLimitDn"
                                                  << "edTraVolUpLimit"
                                                  << "4294967296";
        QTest::newRow("index 13 blank") << "btnCarSpdUpLimitDn"
                                        << "edVelUpLimit"
                                        << " ";
        QTest::newRow("index 6 empty") << "btnCarLenDn"
                                       << "edCarCatT02"
                                       << "";
    }
    void editsThatAreNoNumberSendNothing() {
        QFETCH(QString, button);
        QFETCH(QString, edit);
        QFETCH(QString, text);
        TMessageRecorder boxes;
        TfrmParamSet w;
        TCommandFixture::Select(w.Tree(), "0312");
        FillEveryGroup(w);
        Set(w, qPrintable(edit), text);
        QTest::mouseClick(Button(w, qPrintable(button)), Qt::LeftButton);
        // No box appears for these inputs, so the end of the routine is taken from the work-thread
        // count reaching zero.
        QTRY_COMPARE_WITH_TIMEOUT(TWorkThread::LiveCount(), 0, 5000);  // the routine has ended
        QVERIFY(boxes.messages.isEmpty());
        QCOMPARE(fx->server.Frames().size(), size_t(0));
        QVERIFY(Button(w, qPrintable(button))->isEnabled());
        // The rejected text is left in the edit as it was typed.
        QCOMPARE(w.findChild<QLineEdit*>(edit)->text(), text);
        QVERIFY(fx->server.WaitForClosedByClient(1, 2000));  // the connection made is released
    }

    // A value goes out as one byte or not at all: 0 and 255 as they are; one a byte cannot carry
    // is refused, never cut to its low 8 bits, and one category out of twelve refuses the group.
    void byteValues_data() {
        QTest::addColumn<int>("edit");
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("sent");
        // Each of the nine edits gets two rows that must go out and four that must be refused, 54
        // rows in all; a row's int is the edit's position in kByteEdits.
        for (int i = 0; i < int(std::size(kByteEdits)); ++i) {
            const TByteEdit& e = kByteEdits[i];
            for (const char* v : {"0", "255"})
                QTest::addRow("index %d %s: %s goes out", e.index, e.edit, v) << i << v << true;
            // Cut to their low 8 bits these would become 0, 44, 8 and 255, all plausible bytes, so
            // only a refusal with no frame tells that nothing was cut.
            for (const char* v : {"256", "300", "1800", "-1"})
                QTest::addRow("index %d %s: %s refused", e.index, e.edit, v) << i << v << false;
        }
    }
    void byteValues() {
        QFETCH(int, edit);
        QFETCH(QString, value);
        QFETCH(bool, sent);
        const TByteEdit& e = kByteEdits[edit];
        TMessageRecorder boxes;
        TfrmParamSet w;
        TCommandFixture::Select(w.Tree(), "0312");
        FillEveryGroup(w);
        Set(w, e.edit, value);
        QTest::mouseClick(Button(w, e.dn), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(TWorkThread::LiveCount(), 0, 5000);  // the routine has ended
        if (sent) {
            // Every other byte of the group is expected to be 10, as FillEveryGroup is expected to
            // leave it; only the byte at the edit's offset carries the value under test.
            QByteArray frame =
                TCommandFixture::Bytes({3, 12, 14, e.index}) + QByteArray(e.bytes, 10);
            frame[kFrameData + e.offset] = char(value.toInt());
            QCOMPARE(OnlyFrame(), frame);
            QCOMPARE(boxes.messages.size(), 1);
            QVERIFY(boxes.messages.first().endsWith(" DOWNLOAD success"));
        } else {
            const QString unit = QString::fromUtf8(e.unit);
            // The refusal names the value with its unit, then the range 0 ~ 255 in the same unit;
            // for edVelUpLimit and 256 the unit is Km/h in both places.
            QCOMPARE(boxes.messages,
                     QStringList(QString::fromUtf8(e.what) + " " + value + " " + unit +
                                 "는 보낼 수 없습니다 (0 ~ 255 " + unit + ")"));
            QCOMPARE(fx->server.Frames().size(), size_t(0));
        }
        QVERIFY(Button(w, e.dn)->isEnabled());
        // In both cases the edit keeps the value as typed.
        QCOMPARE(w.findChild<QLineEdit*>(e.edit)->text(), value);
    }

    // Every demo controller's stored parameters go out as shown and come back unchanged: a DN
    // of each group as loaded, then its UP, answered as the stand-in server answers in the demo.
    void demoParametersRoundTrip() {
        TTempDatabase demo;
        demo.Load(DemoData());
        fx->UseDatabase(demo.Path());
        // The scope guard switches back to the working database even when a check fails and the
        // test returns early.
        const auto back = qScopeGuard([this] { fx->UseDatabase(fx->db.Path()); });
        const QString path = demo.Path();
        // For each accepted frame, WriteDemoAnswers writes into the demo database, and the reload
        // after each UP then reads what was written.
        fx->server.SetOnFrame([path](const TReceivedFrame& request, bool accepted) {
            if (accepted) WriteDemoAnswers(path, request.frame);
        });
        TSleepRecorder waits;
        TfrmParamSet w;
        int withParameters = 0;
        for (const QString& id : ControllerIds(w.Tree())) {
            TCommandFixture::Select(w.Tree(), id);
            if (w.findChild<QLineEdit*>("edTraCollTerm")->text().isEmpty())
                continue;  // nothing stored, nothing to send
            const QStringList shown = Shown(w);
            ++withParameters;
            // The routines themselves: the buttons' way to them is tested above.
            for (const TGroupCase& g : kGroups) {
                // DN first sends what the group shows, then UP loads the stored values back into
                // the group; each call must give exactly one success box.
                for (TWork work : {g.dnWork, g.upWork}) {
                    TMessageRecorder boxes;
                    (w.*work)();
                    QCOMPARE(boxes.messages.size(), 1);
                    QVERIFY2(boxes.messages.first().endsWith(" success"),
                             qPrintable(id + ": " + boxes.messages.first()));
                }
            }
            // After all nine groups, every edit and check box must read as before, so nothing was
            // lost or changed on the way out and back.
            QCOMPARE(Shown(w), shown);
        }
        // Fails the test if no demo controller had stored parameters, since the loop would then
        // have checked nothing.
        QVERIFY(withParameters > 0);
    }

    void lengthBoundsTheControllerCannotTake_data() {
        QTest::addColumn<QString>("value");
        // 555 is not a multiple of 10, 2560 would be 256 units (one more than a byte holds), and
        // -10 is below 0.
        QTest::newRow("not in 10 cm steps") << "555";
        QTest::newRow("above 2550 cm") << "2560";
        QTest::newRow("negative") << "-10";
    }
    void lengthBoundsTheControllerCannotTake() {
        QFETCH(QString, value);
        TMessageRecorder boxes;
        TfrmParamSet w;
        TCommandFixture::Select(w.Tree(), "0312");
        FillEveryGroup(w);
        Set(w, "edCarCatT02", value);
        PressAndWait(w, "btnCarLenDn", boxes);
        // The message names category #2 with the 0 ~ 2550 cm range and the 10 cm step.
        QCOMPARE(boxes.messages, QStringList("차종 분류 #2 상한 " + value +
                                             " cm는 보낼 수 없습니다 (0 ~ 2550 cm, 10 cm 단위)"));
        QCOMPARE(fx->server.Frames().size(), size_t(0));
        QVERIFY(Button(w, "btnCarLenDn")->isEnabled());
    }

    void acceptedUploadReloadsItsGroupAfterTheWait() {
        TSleepRecorder waits;
        TfrmParamSet w;
        TCommandFixture::Select(w.Tree(), "0312");
        QCOMPARE(w.findChild<QLineEdit*>("edTraCollTerm")->text(), QStringLiteral("30"));
        Set(w, "edTraVolUpLimit", "typed");  // another group's unsent edit survives
        // The controller's answer arrives in the database while the window waits.
        const TTempDatabase& db = fx->db;
        // The hook writes a newer group 3 row holding 60 when the frame arrives, so the reload
        // after the wait has a newer value to read.
        fx->server.SetOnFrame([&db](const TReceivedFrame&, bool) {
            db.Exec(
                "INSERT INTO ATC_PARA_HIST_INFO (ATC_ID, PARA_INDX, MAGM_TIME, PARA003_VALU) "
                "VALUES ('0312', 3, '2026-12-09 00:00:00', '60');");
        });
        TMessageRecorder boxes;
        QString duringBox;
        boxes.whileOpen = [&](const QString&) {
            duringBox = w.findChild<QLineEdit*>("edTraCollTerm")->text();
        };
        PressAndWait(w, "btnTraVolColTermUp", boxes);
        QCOMPARE(duringBox, QStringLiteral("30"));  // the box comes first
        QCOMPARE(waits.waits, QVector<int>({1000}));
        // After the 1000 ms wait the group reloads and shows the newest stored value, 60; the
        // other group's typed text is untouched, so only the pressed group reloads.
        QCOMPARE(w.findChild<QLineEdit*>("edTraCollTerm")->text(), QStringLiteral("60"));
        QCOMPARE(w.findChild<QLineEdit*>("edTraVolUpLimit")->text(), QStringLiteral("typed"));
    }

    // Another window's press within the first one's wait: its routine waits its turn.
    void otherWindowsPressRunsAfterTheFirstWaitAndItsOneRead() {
        TMessageRecorder boxes;
        TShortWaits waits;
        TfrmParamSet w, other;
        TCommandFixture::Select(w.Tree(), "0312");
        TCommandFixture::Select(other.Tree(), "0312");
        // Counts executions of group 12's read statement, so each box can record how many reloads
        // have run by then.
        TStatementTrace trace(dmOracle->vdsConnection);
        const QString read = ParamGroupSql("0312", 12);
        QList<TBoxMoment> seen;
        NoteEachBox(boxes, seen, waits, trace, read,
                    [&] { return w.findChild<QLineEdit*>("edTraVolUpLimit")->text(); });
        Set(w, "edTraVolUpLimit", "999");  // typed, not sent
        QTest::mouseClick(Button(w, "btnTraVolUpLimitUp"), Qt::LeftButton);
        QTest::mouseClick(Button(other, "btnTraVolUpLimitUp"), Qt::LeftButton);
        // Both routines have finished their waits.
        QTRY_COMPARE_WITH_TIMEOUT(waits.ended, 2, 5000);
        QCOMPARE(boxes.messages,
                 QStringList(2, QStringLiteral("교통량 상한치 설정 UPLOAD success")));
        QCOMPARE(waits.waits, QVector<int>({1000, 1000}));
        QCOMPARE(seen.size(), 2);
        // The first box before its wait, nothing read yet.
        QVERIFY(!seen[0].inWait);
        QCOMPARE(seen[0].waitsEnded, 0);
        QCOMPARE(seen[0].reads, 0);
        // Before any reload, the first window still shows its typed 999.
        QCOMPARE(seen[0].shown, QStringLiteral("999"));
        // The second routine only once the first has waited and read, once.
        QVERIFY(!seen[1].inWait);
        QCOMPARE(seen[1].waitsEnded, 1);
        QCOMPARE(seen[1].reads, 1);
        // By the time the second box appears, the first window's reload has replaced 999 with the
        // stored 250.
        QCOMPARE(seen[1].shown, QStringLiteral("250"));
        // Two reads in all, one per accepted UP, and two frames, one per press.
        QCOMPARE(trace.Count(read), 2);
        QCOMPARE(fx->server.Frames().size(), size_t(2));
    }

    void inputDuringTheWaitIsDropped() {
        TMessageRecorder boxes;
        TShortWaits waits;
        TfrmParamSet w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        TCommandFixture::Select(w.Tree(), "0312");
        Set(w, "edVelUpLimit", "120");
        // Runs inside the request's wait: a DN click and two typed digits, both of which must be
        // dropped.
        waits.duringWait = [&] {
            QTest::mouseClick(Button(w, "btnLoopDn"), Qt::LeftButton);
            w.findChild<QLineEdit*>("edVelUpLimit")->setFocus();
            QTest::keyClicks(w.findChild<QLineEdit*>("edVelUpLimit"), "77");
        };
        PressAndWait(w, "btnTraVolUpLimitUp", boxes);
        QTRY_COMPARE_WITH_TIMEOUT(waits.ended, 1, 5000);
        // A click held back would have started a routine before the last thread goes.
        QTRY_COMPARE_WITH_TIMEOUT(TWorkThread::LiveCount(), 0, 5000);
        // The typed 77 never reached the edit, and the reload set group 12 to its stored 250.
        QCOMPARE(w.findChild<QLineEdit*>("edVelUpLimit")->text(), QStringLiteral("120"));
        QCOMPARE(w.findChild<QLineEdit*>("edTraVolUpLimit")->text(), QStringLiteral("250"));
        // Only the UP's box and frame exist, so the DN click made during the wait started nothing.
        QCOMPARE(boxes.messages.size(), 1);
        QCOMPARE(fx->server.Frames().size(), size_t(1));
    }

    void refusedUploadLeavesTheGroup() {
        TSleepRecorder waits;
        TfrmParamSet w;
        TCommandFixture::Select(w.Tree(), "0312");
        Set(w, "edTraVolUpLimit", "typed");
        // Status 9 is refused, so there is no wait and no reload, and the typed text stays.
        fx->server.SetDefaultStatus("9");
        TMessageRecorder boxes;
        PressAndWait(w, "btnTraVolUpLimitUp", boxes);
        QCOMPARE(w.findChild<QLineEdit*>("edTraVolUpLimit")->text(), QStringLiteral("typed"));
        QVERIFY(waits.waits.isEmpty());
    }

    void tickBetweenClickAndRunSendsToTheNewController() {
        TMessageRecorder boxes;
        TfrmParamSet w;
        TCommandFixture::Select(w.Tree(), "0312");
        QTest::mouseClick(Button(w, "btnLoopDn"), Qt::LeftButton);
        // The controller changes after the click but before the routine runs; the frame's first
        // two bytes must match 0101, so the routine reads the selection when it runs, not when it
        // is clicked.
        TCommandFixture::Select(w.Tree(), "0101");
        QTRY_COMPARE_WITH_TIMEOUT(boxes.messages.size(), 1, 5000);
        QCOMPARE(OnlyFrame().left(2), TCommandFixture::Bytes({1, 1}));
    }

    void closingWithinTheWaitRunsNothing() {
        TMessageRecorder boxes;
        const int connections = fx->server.ConnectionCount();
        // Two windows on the heap, each pressed and then closed while the routines are still
        // pending.
        auto* w = new TfrmParamSet;
        auto* other = new TfrmParamSet;
        TCommandFixture::Select(w->Tree(), "0312");
        TCommandFixture::Select(other->Tree(), "0312");
        QTest::mouseClick(Button(*w, "btnLoopUp"), Qt::LeftButton);
        QTest::mouseClick(Button(*other, "btnLoopDn"), Qt::LeftButton);
        w->close();
        other->close();
        // Both threads go once their waits have ended and their routines have been dropped.
        QTRY_COMPARE_WITH_TIMEOUT(TWorkThread::LiveCount(), 0, 5000);
        QVERIFY(boxes.messages.isEmpty());
        // No box and no extra connection, so the closed windows' routines never reached the
        // server.
        QCOMPARE(fx->server.ConnectionCount(), connections);
    }
};

VDS_TEST_MAIN(tst_ParamUpDown)
#include "tst_ParamUpDown.moc"
