// The debug log window and the launch-argument getters.

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include "DebugFrm.h"
#include "LaunchArgs.h"
#include "TestSupport.h"

class tst_DebugFrm : public QObject {
    Q_OBJECT
private slots:
    void createdHiddenWithItsLayout() {
        // Made with new and freed by hand, to check the state it has before it is ever shown.
        auto* w = new TfrmDebug;
        QVERIFY(!w->isVisible());
        QCOMPARE(w->windowTitle(), QStringLiteral("디버그 창"));
        QVERIFY(w->findChild<QPlainTextEdit*>(QStringLiteral("Memo1")));
        QCOMPARE(w->findChild<QPushButton*>(QStringLiteral("btnClose"))->text(),
                 QStringLiteral("Close"));
        delete w;
    }

    void setDebugTextReplaces() {
        TfrmDebug w;
        w.SetDebugText(QStringLiteral("SELECT 1"));
        // A second SetDebugText replaces the first text instead of adding to it.
        w.SetDebugText(QStringLiteral("SELECT AXLE_ID FROM AXLE_INFO"));
        QCOMPARE(w.MemoText(), QStringLiteral("SELECT AXLE_ID FROM AXLE_INFO"));
        QVERIFY(!w.isVisible());
        // AddLine adds the text as a new line after the memo's text.
        w.AddLine(QStringLiteral("second"));
        QCOMPARE(w.MemoText(), QStringLiteral("SELECT AXLE_ID FROM AXLE_INFO\nsecond"));
    }

    // The memo gets a hidden window's text when the window is shown, also read past its getters.
    void hiddenTextAppearsWhenShown() {
        TfrmDebug w;
        w.SetDebugText(QStringLiteral("SELECT AXLE_ID FROM AXLE_INFO"));
        auto* memo = w.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
        // Text set while the window was hidden must be in the memo once the window is exposed.
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(memo->toPlainText(), QStringLiteral("SELECT AXLE_ID FROM AXLE_INFO"));
        w.SetDebugText(QStringLiteral("SELECT 2"));
        QCOMPARE(memo->toPlainText(), QStringLiteral("SELECT 2"));
    }

    void closeButtonFreesTheWindow() {
        QPointer<TfrmDebug> w = new TfrmDebug;
        // Registers the window as the global one, so the check after the close sees frmDebug
        // cleared.
        SetFrmDebug(w);
        w->show();
        QTest::mouseClick(w->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
        // The window frees itself after the click; QTRY_VERIFY waits for that deletion.
        QTRY_VERIFY(w.isNull());
        QVERIFY(frmDebug() == nullptr);
    }

    // Keys as the platform sends them: the memo is one stop, and the keyboard alone closes the
    // window.
    void tabInTheMemoGoesOnToClose() {
        QPointer<TfrmDebug> w = new TfrmDebug;
        w->SetDebugText(QStringLiteral("SELECT 1"));
        QCOMPARE(FocusAfterKeys(w->Memo1(), {Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Tab}),
                 QStringList({"btnClose", "Memo1", "btnClose"}));
        // Tab moved the focus rather than going into the memo as a character.
        QCOMPARE(w->MemoText(), QStringLiteral("SELECT 1"));
        // After the last Tab, btnClose has the focus, so Space presses it and the window frees
        // itself.
        QTest::keyClick(w->windowHandle(), Qt::Key_Space);
        QTRY_VERIFY(w.isNull());
    }

    void gettersReadArgumentsOneToThree() {
        // A null owner gives an empty text, and so does an owner with no arguments.
        QCOMPARE(GetDbUser(nullptr), QString());
        TLaunchArgsOwner owner;
        QCOMPARE(GetDbName(&owner), QString());
        // The first three entries are the user, the password and the database; the fourth and
        // fifth are not read by these getters.
        owner.LaunchArgs = {QStringLiteral("user"), QStringLiteral("pw"), QStringLiteral("db"),
                            QStringLiteral("4"), QStringLiteral("5")};
        QCOMPARE(GetDbUser(&owner), QStringLiteral("user"));
        QCOMPARE(GetDbPassword(&owner), QStringLiteral("pw"));
        QCOMPARE(GetDbName(&owner), QStringLiteral("db"));
    }
};

VDS_TEST_MAIN(tst_DebugFrm)
#include "tst_DebugFrm.moc"
