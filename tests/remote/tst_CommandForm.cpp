// The command windows at an operator's keyboard and mouse: where the focus is while a command
// routine runs and after it, that keys typed meanwhile change no value and start no command, that
// one deliberate press or click sends one command and none is lost, and that an exchange with a
// silent server keeps the windows painted while input is dropped.

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidgetItemIterator>

#include "CommandFixture.h"
#include "InfoReq.h"
#include "MdiWindows.h"
#include "ParamSet.h"
#include "RemoteCtrl.h"
#include "WorkThread.h"

namespace {
enum TPress { Mouse, Space, Enter };
enum TOutcome { Accepted, Refused, Unreachable, NoController, NotANumber };

QString Fixture() {
    // A threshold answer: a threshold command leaves an option checked for the next one.
    QString sql = BaseRows() + ControllerRows("0312", 312) +
                  "INSERT INTO OVD_MAGM_HIST_INFO (ATC_ID, MAGM_RESP_TIME, THRESHOLD) VALUES "
                  "('0312', '2026-12-08 10:00:00', 0);";
    for (const auto& [index, value] :
         {std::pair<int, const char*>{3, "30"}, {4, "005010"}, {12, "250"}})
        sql += QStringLiteral(
                   "INSERT INTO ATC_PARA_HIST_INFO (ATC_ID, PARA_INDX, MAGM_TIME, PARA%1_VALU) "
                   "VALUES ('0312', %2, '2026-12-01 00:00:00', '%3');")
                   .arg(index, 3, 10, QLatin1Char('0'))
                   .arg(index)
                   .arg(QString::fromLatin1(value));
    return sql;
}

// Everything an operator's key could change in a window: edits, boxes, radio buttons, ticks.
QStringList Values(QWidget* form) {
    QStringList values;
    for (QLineEdit* e : form->findChildren<QLineEdit*>())
        values << e->objectName() + '=' + e->text();
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>())
        if (b->isCheckable()) values << b->objectName() + (b->isChecked() ? "=1" : "=0");
    for (QTreeWidget* tree : form->findChildren<QTreeWidget*>())
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if ((*it)->checkState(0) != Qt::Unchecked) values << "ticked " + (*it)->text(0);
    return values;
}

QString Name(const QObject* o) {
    return o ? QString::fromLatin1(o->metaObject()->className()) + ' ' + o->objectName()
             : QStringLiteral("nothing");
}

bool TakesKeys(const QWidget* w) {
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractButton*>(w) ||
           qobject_cast<const QTreeWidget*>(w);
}

const std::pair<Qt::Key, const char*> kPressKeys[] = {
    {Qt::Key_Return, "Return"}, {Qt::Key_Enter, "Enter"}, {Qt::Key_Space, "Space"}};

struct TButtonCase {
    const char* window;
    const char* button;
    const char* badEdit;    // an edit its routine converts: a text there that is no number
    bool waitsAfterItsBox;  // reads the answer back after a wait
};
const TButtonCase kButtons[] = {
    {"param", "btnLoopUp", nullptr, true},
    {"param", "btnLoopDn", nullptr, false},
    {"param", "btnSpdUp", nullptr, true},
    {"param", "btnSpdDn", nullptr, false},
    {"param", "btnTraVolColTermUp", nullptr, true},
    {"param", "btnTraVolColTermDn", "edTraCollTerm", false},
    {"param", "btnCarRespTimeDefUp", nullptr, true},
    {"param", "btnCarRespTimeDefDn", "edCarNoExist", false},
    {"param", "btnSpdCatUp", nullptr, true},
    {"param", "btnSpdCatDn", "edCatT07", false},
    {"param", "btnCarLenUp", nullptr, true},
    {"param", "btnCarLenDn", "edCarCatT02", false},
    {"param", "btnTraVolUpLimitUp", nullptr, true},
    {"param", "btnTraVolUpLimitDn", "edTraVolUpLimit", false},
    {"param", "btnCarSpdUpLimitUp", nullptr, true},
    {"param", "btnCarSpdUpLimitDn", "edVelUpLimit", false},
    {"param", "btnCarLenUpLimitUp", nullptr, true},
    {"param", "btnCarLenUpLimitDn", "edCarLenUpLimit", false},
    {"remote", "btnSWReset", nullptr, false},
    {"remote", "btnHWInit", nullptr, false},
    {"remote", "btnThreshold", nullptr, true},
    {"remote", "btnVer", nullptr, true},
    {"remote", "btnLeapTime", nullptr, true},
    {"remote", "btnMemChk", nullptr, true},
    {"remote", "btnEchoReq", nullptr, true},
    {"accu", "btnInfoReq", nullptr, true},
};

// The desktop's double-click time, for as long as it lives.
class TDoubleClickTime {
public:
    explicit TDoubleClickTime(int milliseconds) : m_previous(QApplication::doubleClickInterval()) {
        QApplication::setDoubleClickInterval(milliseconds);
    }
    ~TDoubleClickTime() { QApplication::setDoubleClickInterval(m_previous); }
    Q_DISABLE_COPY(TDoubleClickTime)

private:
    int m_previous;
};

// An operator's hand on the real message boxes: each box that opens is read, then closed by
// close, once.
class TBoxHand {
public:
    explicit TBoxHand(std::function<void(QWindow* box)> close) {
        QObject::connect(&m_timer, &QTimer::timeout, [this, close = std::move(close)] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == m_last || !box->isVisible() || QApplication::activeWindow() != box)
                return;
            m_last = box;
            shown << box->text();
            close(box->windowHandle());
        });
        m_timer.start(10);
    }
    QStringList shown;

private:
    QTimer m_timer;
    QPointer<QMessageBox> m_last;
};
}  // namespace

class tst_CommandForm : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TCommandFixture> fx;

    QWindow* Window() const { return fx->form->windowHandle(); }

    // A fresh window of the kind, as the active child of the main window.
    TCommandForm* Open(const QString& kind) {
        TCommandForm* form = kind == "param"    ? static_cast<TCommandForm*>(new TfrmParamSet())
                             : kind == "remote" ? static_cast<TCommandForm*>(new TfrmRemoteCtrl())
                                                : static_cast<TCommandForm*>(new TfrmInfoReq());
        AddMdiChild(fx->form->MdiArea(), form)->showMaximized();
        return form;
    }
    // A fresh window of the kind with the fixture's controller ticked and every group filled.
    TCommandForm* OpenReady(const QString& kind) {
        TCommandForm* form = Open(kind);
        TCommandFixture::Select(form->Tree(), "0312");
        if (kind == "param") FillEveryGroup(*form);
        return form;
    }
    void Close(QPointer<TCommandForm> form) {
        CloseFormWindow(form);
        QVERIFY(QTest::qWaitFor([&form] { return form.isNull(); }, 5000));
    }
    static bool WorkThreadsReleased() {
        return QTest::qWaitFor([] { return TWorkThread::LiveCount() == 0; }, 5000);
    }
    // A fresh window of the kind with the fixture's controller ticked, and one command sent from
    // button by key: its routine has shown its box and ended, and the focus is back on the button.
    void SendOneByKey(const QString& window, const QString& button, int key,
                      const QStringList& boxes, QPointer<TCommandForm>& form) {
        form = OpenReady(window);
        auto* pressed = form->findChild<QPushButton*>(button);
        pressed->setFocus();
        m_keys.Click(Window(), key);
        ExpectCommands(1, boxes);
        // Active again once a real box has gone, as a window manager makes it (TBoxHand asks).
        fx->form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx->form.get()));
        QCOMPARE(QApplication::focusWidget(), pressed);
    }

    // Once every work thread is released: the commands the server received, each with its box.
    void ExpectCommands(int n, const QStringList& boxes) {
        QVERIFY(WorkThreadsReleased());
        QCOMPARE(int(fx->server.Frames().size()), n);
        QCOMPARE(boxes.size(), n);
    }

    TKeyboard m_keys;
    // A key held down after its press went to another window (the box).
    void HoldAfterItsPressWentElsewhere(int key) {
        QWidget elsewhere;
        elsewhere.winId();  // a window of its own, not shown: the activation stays
        m_keys.Hold(elsewhere.windowHandle(), Window(), key);
    }

    // The keys that act if they reach a control: focus moves, a press, a digit, and a menu of
    // the main window by its mnemonic.
    void TypeEveryActingKey() {
        QTest::keyClick(Window(), Qt::Key_Tab);
        QTest::keyClick(Window(), Qt::Key_Backtab, Qt::ShiftModifier);
        QTest::keyClick(Window(), Qt::Key_Return);
        QTest::keyClick(Window(), Qt::Key_Space);
        QTest::keyClick(Window(), Qt::Key_7);
        QTest::keyClick(Window(), Qt::Key_C, Qt::AltModifier);
    }
    void Press(QPushButton* button, int press) {
        if (press == Mouse) {
            MouseClick(button);
            return;
        }
        button->setFocus();
        QVERIFY(button->hasFocus());
        QTest::keyClick(Window(), press == Space ? Qt::Key_Space : Qt::Key_Return);
    }

private slots:
    void initTestCase() {
        fx = std::make_unique<TCommandFixture>(Fixture());
        // The keys typed between a click and its routine need the whole interval, also under a
        // sanitizer's slow event loop.
        SetWorkIntervalHook({});
        fx->form->show();
        QVERIFY(QTest::qWaitForWindowActive(fx->form.get()));
    }
    void cleanupTestCase() { fx.reset(); }
    void init() {
        fx->server.ClearFrames();
        fx->server.SetDefaultStatus(TStandInServer::kAccepted);
        fx->server.SetMisbehaviour(TMisbehaviour::None);
    }

    void focusAroundACommand_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("press");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("badEdit");
        const char* presses[] = {"mouse", "Space", "Enter"};
        const char* outcomes[] = {"accepted", "refused", "server unreachable",
                                  "no controller ticked"};
        // Every button once; the presses and outcomes turn over so that each pair of them occurs.
        int i = 0;
        for (const TButtonCase& c : kButtons) {
            const int press = i % 3, outcome = i % 4;
            QTest::addRow("%s by %s, %s", c.button, presses[press], outcomes[outcome])
                << c.window << c.button << press << outcome << QString();
            ++i;
        }
        for (const TButtonCase& c : kButtons) {
            if (!c.badEdit) continue;
            const int press = i++ % 3;
            QTest::addRow("%s by %s, '1x' in %s", c.button, presses[press], c.badEdit)
                << c.window << c.button << press << int(NotANumber)
                << QString::fromLatin1(c.badEdit);
        }
    }
    void focusAroundACommand() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(int, press);
        QFETCH(int, outcome);
        QFETCH(QString, badEdit);
        QPointer<TCommandForm> form = Open(window);
        QCOMPARE(FormOf(fx->form->MdiArea()->activeSubWindow()), form.data());
        if (outcome != NoController) TCommandFixture::Select(form->Tree(), "0312");
        if (window == "param") FillEveryGroup(*form);
        if (outcome == Refused) fx->server.SetDefaultStatus("100000000000");
        if (outcome == Unreachable) fx->server.SetMisbehaviour(TMisbehaviour::Refuse);
        if (outcome == NotANumber) form->findChild<QLineEdit*>(badEdit)->setText("1x");
        auto* pressed = form->findChild<QPushButton*>(button);

        // At each moment of the routine: where the focus is, and what keys typed then do.
        QStringList problems;
        const auto typeNow = [&](const QString& moment) {
            // Once keys have done harm, more would only start more commands.
            if (!form || !problems.isEmpty()) return;
            QWidget* focus = QApplication::focusWidget();
            if (focus && form->isAncestorOf(focus) && TakesKeys(focus))
                problems << moment + ": the focus is on " + focus->objectName();
            const QStringList before = Values(form);
            {
                // The key clicks process events: no routine starts between them, so what
                // happens is the keys' doing, also on a slow machine.
                TCommandSection typing;
                TypeEveryActingKey();
            }
            if (QWidget* menu = QApplication::activePopupWidget()) {
                problems << moment + ": a key opened " + menu->metaObject()->className();
                menu->close();
            }
            if (QApplication::focusWidget() != focus)
                problems << moment + ": a key moved the focus to " +
                                Name(QApplication::focusWidget());
            if (Values(form) != before) problems << moment + ": typed keys changed a value";
        };
        TMessageRecorder boxes;
        boxes.whileOpen = [&](const QString& text) { typeNow("box " + text); };
        const TSleepHook previousSleep =
            SetSleepHook([&](int ms) { typeNow(QStringLiteral("%1 ms wait").arg(ms)); });
        const bool runsLater = window != "accu";
        Press(pressed, press);
        if (runsLater) typeNow("before the routine runs");
        QTRY_COMPARE_WITH_TIMEOUT(TWorkThread::LiveCount(), 0, 5000);
        SetSleepHook(previousSleep);

        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("; ")));
        // The routine ran once: its bytes, its box; nothing else started.
        const bool sent = outcome == Accepted || outcome == Refused;
        QCOMPARE(int(fx->server.Frames().size()), sent ? 1 : 0);
        QCOMPARE(boxes.messages.size(), outcome == NotANumber ? 0 : 1);
        QTRY_COMPARE(QApplication::focusWidget(), pressed);
        const QStringList after = Values(form);
        QTest::keyClick(Window(), Qt::Key_7);
        QCOMPARE(Values(form), after);
        Close(form);
    }

    // An operator closes the box with a key and holds it: its repeats and its release reach the
    // button the focus went back to. Only the deliberate press sends.
    void heldKeyAfterTheBoxSendsNothingMore_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("key");
        for (const TButtonCase& c : kButtons)
            for (const auto& [key, name] : kPressKeys)
                QTest::addRow("%s, %s held on its box", c.button, name)
                    << c.window << c.button << int(key);
    }
    void heldKeyAfterTheBoxSendsNothingMore() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(int, key);
        TShortIntervals fast;
        TSleepRecorder waits;
        TMessageRecorder boxes;
        QPointer<TCommandForm> form;
        SendOneByKey(window, button, key, boxes.messages, form);
        if (QTest::currentTestFailed()) return;

        HoldAfterItsPressWentElsewhere(key);
        ExpectCommands(1, boxes.messages);
        Close(form);
    }

    // A press right after a real box closed by a key is the operator's next command: on another
    // button at once, or on the same one once the command's wait after its box has ended. Only
    // the key that closed the box, pressed again on the same button within the double-click time
    // of its press, belongs to the box; after that time the same press sends.
    void pressRightAfterABox_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("then");  // the button pressed next
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("sends");
        const int count = int(std::size(kButtons));
        for (int b = 0; b < count; ++b) {
            const TButtonCase& c = kButtons[b];
            const auto& [key, name] = kPressKeys[b % 3];
            const TButtonCase& next = kButtons[(b + 1) % count];
            if (qstrcmp(next.window, c.window) == 0)
                QTest::addRow("%s, then %s at once, by %s", c.button, next.button, name)
                    << QString(c.window) << QString(c.button) << QString(next.button) << int(key)
                    << true;
            if (c.waitsAfterItsBox)
                QTest::addRow("%s again by %s once its wait has ended", c.button, name)
                    << QString(c.window) << QString(c.button) << QString(c.button) << int(key)
                    << true;
        }
        for (const auto& [window, button] :
             {std::pair<const char*, const char*>{"param", "btnLoopDn"},
              {"remote", "btnSWReset"},
              {"accu", "btnInfoReq"}})
            for (const auto& [key, name] : kPressKeys)
                QTest::addRow("%s, %s that closed its box again at once", button, name)
                    << QString(window) << QString(button) << QString(button) << int(key) << false;
    }
    void pressRightAfterABox() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QString, then);
        QFETCH(int, key);
        QFETCH(bool, sends);
        TShortIntervals fast;
        TShortWaits waits(20);  // real, and longer than the double-click time below
        // The press after a wait comes past the double-click time; any other comes within it,
        // however slow the machine.
        const TDoubleClickTime doubleClick(then == button && sends ? 30 : 60000);
        // Once the box has gone, the window manager activates the main window again.
        TBoxHand hand([this, key](QWindow* box) {
            m_keys.Click(box, key);
            fx->form->activateWindow();
        });
        QPointer<TCommandForm> form;
        SendOneByKey(window, button, key, hand.shown, form);
        if (QTest::currentTestFailed()) return;

        // An upload empties its group where nothing is stored: the operator types anew.
        if (window == "param") FillEveryGroup(*form);
        form->findChild<QPushButton*>(then)->setFocus();
        m_keys.Click(Window(), key);
        ExpectCommands(sends ? 2 : 1, hand.shown);
        if (!sends) {
            m_keys.Stamp(QApplication::doubleClickInterval());
            m_keys.Click(Window(), key);
            ExpectCommands(2, hand.shown);
        }
        Close(form);
    }

    // A double-click is one press, and the second of two quick clicks lands while the first one's
    // command waits or runs: one command, one box. A click once it has ended sends again.
    void doubleClickSendsOneCommand_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("doubleClick");
        for (const TButtonCase& c : kButtons)
            QTest::addRow("%s, double-click", c.button)
                << QString(c.window) << QString(c.button) << true;
        // One of each window's ways to run a command, and the echo, which no routine disables.
        for (const auto& [window, button] :
             {std::pair<const char*, const char*>{"param", "btnLoopDn"},
              {"remote", "btnSWReset"},
              {"remote", "btnEchoReq"},
              {"accu", "btnInfoReq"}})
            QTest::addRow("%s, two quick clicks", button)
                << QString(window) << QString(button) << false;
    }
    void doubleClickSendsOneCommand() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(bool, doubleClick);
        TShortIntervals fast;
        TSleepRecorder waits;
        TMessageRecorder boxes;
        QPointer<TCommandForm> form = OpenReady(window);
        auto* pressed = form->findChild<QPushButton*>(button);
        const auto clicks = [pressed, doubleClick] {
            if (doubleClick) {
                MouseDoubleClick(pressed);
            } else {
                MouseClick(pressed);
                MouseClick(pressed);
            }
        };
        // The accumulated-traffic window runs its command in the click: the second click lands
        // while it runs.
        const bool inTheClick = window == "accu";
        bool secondGiven = false;
        boxes.whileOpen = [&](const QString&) {
            if (inTheClick && !secondGiven) {
                secondGiven = true;
                MouseClick(pressed);
            }
        };
        if (inTheClick) {
            MouseClick(pressed);
        } else {
            // No routine starts before the second click has been given, however slow the machine.
            TCommandSection clicking;
            clicks();
        }
        ExpectCommands(1, boxes.messages);

        MouseClick(pressed);
        ExpectCommands(2, boxes.messages);
        Close(form);
    }

    // A click that sends nothing moves nothing: the second click of a double-click, or a click on
    // another command button while the first one's command waits, leaves the focus where it
    // was, so it is back on the pressed button once the command has ended, as after one click.
    // Then the box's double press sends nothing more and a digit changes no value.
    void clickThatSendsNothingMovesNoFocus_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("then");  // clicked while the command waits; empty: double-click
        const int count = int(std::size(kButtons));
        for (const TButtonCase& c : kButtons)
            QTest::addRow("%s, double-click", c.button)
                << QString(c.window) << QString(c.button) << QString();
        // The accumulated-traffic window has one command, which runs in its click.
        for (int b = 0; b < count; ++b) {
            const TButtonCase& c = kButtons[b];
            const TButtonCase& next = kButtons[(b + 1) % count];
            if (qstrcmp(next.window, c.window) == 0 && qstrcmp(c.window, "accu") != 0)
                QTest::addRow("%s, then %s while it waits", c.button, next.button)
                    << QString(c.window) << QString(c.button) << QString(next.button);
        }
    }
    void clickThatSendsNothingMovesNoFocus() {
        QFETCH(QString, window);
        QFETCH(QString, button);
        QFETCH(QString, then);
        TShortIntervals fast;
        TSleepRecorder waits;
        TBoxHand hand([this](QWindow* box) {
            m_keys.Click(box, Qt::Key_Return);
            fx->form->activateWindow();
        });
        QPointer<TCommandForm> form = OpenReady(window);
        auto* pressed = form->findChild<QPushButton*>(button);
        {
            // No routine starts before the second click has been given, however slow the machine.
            TCommandSection clicking;
            if (then.isEmpty()) {
                MouseDoubleClick(pressed);
            } else {
                MouseClick(pressed);
                MouseClick(form->findChild<QPushButton*>(then));
            }
        }
        ExpectCommands(1, hand.shown);
        QVERIFY(QTest::qWaitForWindowActive(fx->form.get()));

        // The closing key again within the double-click time, however slow the machine.
        const TDoubleClickTime doubleClick(60000);
        const QStringList values = Values(form);
        m_keys.Click(Window(), Qt::Key_Return);
        m_keys.Click(Window(), Qt::Key_7);
        ExpectCommands(1, hand.shown);
        QCOMPARE(Values(form), values);
        QCOMPARE(Name(QApplication::focusWidget()), Name(pressed));
        Close(form);
    }

    // The close button: a held key closes the window only by a press there, never by its
    // repeats or by a release alone.
    void closeButtonTakesOnlyADeliberatePress_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("key");
        for (const char* window : {"param", "remote", "accu"})
            for (const auto& [key, name] : kPressKeys)
                QTest::addRow("%s, %s", window, name) << QString(window) << int(key);
    }
    void closeButtonTakesOnlyADeliberatePress() {
        QFETCH(QString, window);
        QFETCH(int, key);
        QPointer<TCommandForm> form = Open(window);
        form->findChild<QPushButton*>("btnClose")->setFocus();
        HoldAfterItsPressWentElsewhere(key);
        QCoreApplication::processEvents();
        QVERIFY(form && form->isVisible());
        QTest::keyClick(Window(), Qt::Key(key));
        QTRY_VERIFY(form.isNull());
    }

    // A real box takes the activation and gives it back when Enter closes it; the focus follows.
    void realMessageBoxHandsTheFocusBack() {
        TSleepRecorder waits;
        QPointer<TCommandForm> form = Open("remote");
        TCommandFixture::Select(form->Tree(), "0312");
        auto* pressed = form->findChild<QPushButton*>("btnHWInit");
        QStringList shown;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || QApplication::activeWindow() != box) return;
            shown << box->text();
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });
        closer.start(20);
        Press(pressed, Space);
        QTRY_COMPARE_WITH_TIMEOUT(shown, QStringList({"H/W INIT success"}), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(TWorkThread::LiveCount(), 0, 5000);
        // What the window manager does once the box has gone; the offscreen platform has none.
        fx->form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx->form.get()));
        QCOMPARE(QApplication::focusWidget(), pressed);
        Close(form);
    }

    // The operator went to another window while the routine ran: the focus stays where they put it.
    void focusStaysWhereTheOperatorPutItMeanwhile() {
        TMessageRecorder boxes;
        TSleepRecorder waits;
        QPointer<TCommandForm> remote = Open("remote");
        TCommandFixture::Select(remote->Tree(), "0312");
        auto* edit = remote->findChild<QLineEdit*>("edEchoMsg");
        QPointer<TCommandForm> other = Open("param");
        QMdiSubWindow* remoteSub = nullptr;
        for (QMdiSubWindow* sub : fx->form->MdiArea()->subWindowList())
            if (FormOf(sub) == remote) remoteSub = sub;
        fx->form->MdiArea()->setActiveSubWindow(remoteSub);
        MouseClick(remote->findChild<QPushButton*>("btnVer"));
        // Inside the same window, by mouse.
        MouseClick(edit);
        QTRY_COMPARE_WITH_TIMEOUT(TWorkThread::LiveCount(), 0, 5000);
        QCOMPARE(boxes.messages.size(), 1);
        QCOMPARE(QApplication::focusWidget(), edit);
        // Another child window.
        MouseClick(remote->findChild<QPushButton*>("btnVer"));
        fx->form->MdiArea()->activateNextSubWindow();
        QWidget* elsewhere = QApplication::focusWidget();
        QVERIFY(elsewhere && !remote->isAncestorOf(elsewhere));
        QTRY_COMPARE_WITH_TIMEOUT(TWorkThread::LiveCount(), 0, 5000);
        QCOMPARE(boxes.messages.size(), 2);
        QCOMPARE(FormOf(fx->form->MdiArea()->activeSubWindow()), other.data());
        QCOMPARE(QApplication::focusWidget(), elsewhere);
        Close(remote);
        Close(other);
    }

    // A silent server holds the exchange for its whole time limit: the windows are painted under
    // a busy cursor, and a click or keys given meanwhile act neither then nor afterwards.
    void silentServerKeepsTheWindowPaintedAndDropsInput() {
        SetLinkSettings({"127.0.0.1", fx->server.Port(), 2000, 400});
        fx->server.SetMisbehaviour(TMisbehaviour::Silent);
        TMessageRecorder boxes;
        TSleepRecorder waits;
        QPointer<TCommandForm> form = Open("remote");
        TCommandFixture::Select(form->Tree(), "0312");
        auto* edit = form->findChild<QLineEdit*>("edEchoMsg");
        const QString echo = edit->text();
        int paints = 0, paintsInWait = -1;
        bool busy = false, inputGiven = false, focusMovedInWait = false;
        struct TPaints : QObject {
            int& count;
            explicit TPaints(int& c) : count(c) {}
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint) ++count;
                return false;
            }
        } counter(paints);
        form->installEventFilter(&counter);
        // Once the request is in, the server keeps still and the exchange waits on its status:
        // a repaint is asked for and input given; a later tick inside the wait counts the paints.
        QTimer probe;
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (fx->server.Frames().empty() || paintsInWait >= 0) return;
            if (!inputGiven) {
                inputGiven = true;
                paints = 0;
                form->update();
                QWidget* focus = QApplication::focusWidget();
                MouseClick(form->findChild<QPushButton*>("btnHWInit"));
                focusMovedInWait = QApplication::focusWidget() != focus;
                edit->setFocus();
                QTest::keyClicks(edit, "xyz");
                return;
            }
            busy = QGuiApplication::overrideCursor() &&
                   QGuiApplication::overrideCursor()->shape() == Qt::WaitCursor;
            paintsInWait = paints;
        });
        probe.start(50);
        MouseClick(form->findChild<QPushButton*>("btnSWReset"));
        QTRY_COMPARE_WITH_TIMEOUT(boxes.messages, QStringList({"S/W RESET fail "}), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(TWorkThread::LiveCount(), 0, 5000);
        probe.stop();
        QVERIFY(inputGiven);
        QVERIFY(!focusMovedInWait);
        QVERIFY(busy);
        QVERIFY2(paintsInWait > 0, qPrintable(QString::number(paintsInWait)));
        QVERIFY(boxes.messages.size() == 1);
        QCOMPARE(edit->text(), echo);
        QCOMPARE(int(fx->server.Frames().size()), 1);  // no H/W INIT
        form->removeEventFilter(&counter);
        Close(form);
        SetLinkSettings({"127.0.0.1", fx->server.Port(), 2000, 2000});
    }
};

VDS_TEST_MAIN(tst_CommandForm)
#include "tst_CommandForm.moc"
