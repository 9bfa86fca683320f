/*
 * Sends remote commands to the controller ticked in the window's tree and, for most of them, shows
 * the controller's answer read back from the database. Each click handler passes its routine to
 * StartCommand. The routine calls RunCommand, which keeps the button held for the exchange and
 * reports success or failure. When the command is accepted, RunCommand runs a follow-up built by
 * ReadBack: it waits, clears the matching widgets with ClearCtrlResult, then refills them through
 * LoadAtcVersion or LoadCtrlResult. The echo request keeps the bytes it sent in m_echoSent, so
 * LoadCtrlResult can judge the reply against them.
 */
#include "RemoteCtrl.h"

#include "Application.h"
#include "ButtonHold.h"
#include "Check.h"
#include "Link.h"
#include "OracleDM.h"
#include "Text.h"
#include "UiHooks.h"
#include "ui_RemoteCtrl.h"

namespace {
// How long a read-back waits before querying for the controller's answer, in milliseconds.
constexpr int kAnswerWaitMs = 1000;

// An auto-exclusive radio button in Qt ignores setChecked(false) on itself, so exclusivity is
// switched off around the uncheck and then restored.
void UncheckBoth(QRadioButton* a, QRadioButton* b) {
    for (QRadioButton* r : {a, b}) {
        r->setAutoExclusive(false);
        r->setChecked(false);
        r->setAutoExclusive(true);
    }
}
}  // namespace

TfrmRemoteCtrl::TfrmRemoteCtrl(QWidget* owner) : TCommandForm(owner), ui(new Ui::TfrmRemoteCtrl) {
    // setupUi must run first: the shared form setup and ConnectButtons both use widgets it
    // creates.
    ui->setupUi(this);
    SetUpCommandForm(ui->LeafTree,
                     TDetailStrip{ui->lblAxisNo, ui->lblCtlNo, ui->lblDetDir, ui->lblLoopDetCnt},
                     ui->btnClose);
    ConnectButtons();
    FormCreate();
}

TfrmRemoteCtrl::~TfrmRemoteCtrl() = default;

void TfrmRemoteCtrl::ConnectButtons() {
    // Each pair ties one button's clicked signal to its handler on this form.
    ConnectHandlers(this, &QAbstractButton::clicked,
                    {{ui->btnSWReset, &TfrmRemoteCtrl::btnSWResetClick},
                     {ui->btnHWInit, &TfrmRemoteCtrl::btnHWInitClick},
                     {ui->btnThreshold, &TfrmRemoteCtrl::btnThresholdClick},
                     {ui->btnVer, &TfrmRemoteCtrl::btnVerClick},
                     {ui->btnLeapTime, &TfrmRemoteCtrl::btnLeapTimeClick},
                     {ui->btnMemChk, &TfrmRemoteCtrl::btnMemChkClick},
                     {ui->btnEchoReq, &TfrmRemoteCtrl::btnEchoReqClick}});
}

// Each button only starts its routine; the routine runs 200 ms later on the main thread, and not
// at all once this window is gone.
void TfrmRemoteCtrl::btnSWResetClick() {
    StartCommand(ui->btnSWReset, [this] { SWResetWork(); });
}
void TfrmRemoteCtrl::btnHWInitClick() {
    StartCommand(ui->btnHWInit, [this] { HWInitWork(); });
}
void TfrmRemoteCtrl::btnThresholdClick() {
    StartCommand(ui->btnThreshold, [this] { ThresholdWork(); });
}
void TfrmRemoteCtrl::btnVerClick() {
    StartCommand(ui->btnVer, [this] { VerWork(); });
}
void TfrmRemoteCtrl::btnLeapTimeClick() {
    StartCommand(ui->btnLeapTime, [this] { LeapTimeWork(); });
}
void TfrmRemoteCtrl::btnMemChkClick() {
    StartCommand(ui->btnMemChk, [this] { MemChkWork(); });
}
void TfrmRemoteCtrl::btnEchoReqClick() {
    StartCommand(ui->btnEchoReq, [this] { EchoReqWork(); });
}

void TfrmRemoteCtrl::RunCommand(QPushButton* disabled, int opcode, int option,
                                const TPayloadWriter& payload, const QString& text,
                                const std::function<void()>& afterAccepted) {
    // The hold lasts until return, so the follow-up run by afterAccepted also runs while it is in
    // force.
    TButtonHold hold(disabled);
    const auto result = ExchangeWithSelected(pCurSel(), nSocket, opcode, option, payload);
    // An empty result ends the command with no message from here.
    if (!result) return;
    // Any outcome other than Accepted counts as failure.
    if (*result != TExchangeResult::Accepted) {
        ShowMessage(text + QStringLiteral(" fail "));
        return;
    }
    ShowMessage(text + QStringLiteral(" success"));
    if (afterAccepted) afterAccepted();
}

std::function<void()> TfrmRemoteCtrl::ReadBack(int opcode) {
    // The opcode is captured by value, so the follow-up reads back the command it was built for.
    // Clearing comes before loading: if the query returns no row, the widgets stay empty instead
    // of showing an earlier answer. The version answer lives elsewhere and has its own loader.
    return [this, opcode] {
        Sleep(kAnswerWaitMs);
        ClearCtrlResult(opcode);
        if (opcode == opVersion)
            LoadAtcVersion(pCurSel(), opcode);
        else
            LoadCtrlResult(pCurSel(), opcode);
    };
}

void TfrmRemoteCtrl::SWResetWork() {
    // Reset and init have no read-back, so the success or failure message is all the operator
    // sees.
    RunCommand(ui->btnSWReset, opSWReset, 0, {}, QStringLiteral("S/W RESET"), {});
}

void TfrmRemoteCtrl::HWInitWork() {
    RunCommand(ui->btnHWInit, opHWInit, 0, {}, QStringLiteral("H/W INIT"), {});
}

void TfrmRemoteCtrl::ThresholdWork() {
    // Neither is checked after an accepted threshold whose answer is not stored yet: High would
    // go out without the operator's choice.
    if (!ui->rdoLow->isChecked() && !ui->rdoHigh->isChecked()) {
        // The hold only covers the message box. With no controller selected, the routine returns
        // without a word.
        TButtonHold hold(ui->btnThreshold);
        if (ControllerSelected(pCurSel()))
            ShowMessage(QStringLiteral("Low 또는 High Threshold를 선택하세요"));
        return;
    }
    // The option is read when the routine runs, not at the click.
    const int option = ui->rdoLow->isChecked() ? 0 : 1;
    // Low is sent as option 0 and High as 1. LoadCtrlResult maps a stored THRESHOLD of 1 back to
    // High in the same way.
    RunCommand(ui->btnThreshold, opThreshold, option, {},
               QStringLiteral("루프검지기 Threshold 설정"), ReadBack(opThreshold));
}

void TfrmRemoteCtrl::VerWork() {
    RunCommand(ui->btnVer, opVersion, 0, {}, QStringLiteral("제어기 버전 요청"),
               ReadBack(opVersion));
}

void TfrmRemoteCtrl::LeapTimeWork() {
    RunCommand(ui->btnLeapTime, opLeapTime, 0, {}, QStringLiteral("통신단절 경과시간 요청"),
               ReadBack(opLeapTime));
}

void TfrmRemoteCtrl::MemChkWork() {
    RunCommand(ui->btnMemChk, opMemChk, 0, {}, QStringLiteral("메모리 검사 요청"),
               ReadBack(opMemChk));
}

void TfrmRemoteCtrl::EchoReqWork() {
    // The writer runs while the frame is being built. m_echoSent is therefore set from the text
    // the frame actually carries, and it keeps those bytes until the next echo request.
    const TPayloadWriter payload = [this](unsigned char* frame) {
        // Cut after the 10th byte, even inside a double-byte character, as the controller takes it.
        m_echoSent = ToCp949(ui->edEchoMsg->text()).left(kEchoBytes);
        std::copy(m_echoSent.begin(), m_echoSent.end(), frame + kFrameIndex);
    };
    // No button is passed, so nothing is held during the echo exchange.
    RunCommand(nullptr, opEcho, 0, payload, QStringLiteral("Echo 메시지 요청"), ReadBack(opEcho));
}

void TfrmRemoteCtrl::ClearCtrlResult(int opcode) {
    // Only the widgets of the given opcode are cleared. Reset and init, which have no read-back,
    // fall through to default. For the echo, the edit box it was typed in is cleared too; the
    // read-back then fills it with the reply.
    switch (opcode) {
        case opThreshold:
            UncheckBoth(ui->rdoLow, ui->rdoHigh);
            break;
        case opLeapTime:
            ui->lblDisconTime->clear();
            break;
        case opMemChk:
            ui->lblMemChkSts->clear();
            break;
        case opEcho:
            ui->edEchoMsg->clear();
            ui->lblLoopbackResult->clear();
            break;
        case opVersion:
            ui->lblVer->clear();
            ui->lblManuDate->clear();
            break;
        default:
            break;
    }
}

void TfrmRemoteCtrl::LoadAtcVersion(const ::data* pSelData, int /*opcode*/) {
    // Both checks guard the query: it needs a selected controller with an ID.
    VDS_CHECK(pSelData != NULL);
    const QString strID = pSelData->strATC_ID;
    VDS_CHECK(strID != "");
    QString version, date;
    int rows = 0;
    RunQuery(dmOracle->dsQuery, AtcVersionSql(strID), TLogOn::Kept,
             [&](const TSQLClientDataSet& row) {
                 // Every row is counted, but only the first is read; the count decides below
                 // whether anything is shown.
                 if (++rows > 1) return;
                 version = row.FieldByName(QStringLiteral("ATC_VER")).AsString();
                 date = row.FieldByName(QStringLiteral("ATC_CRTE_DATE")).AsString();
             });
    // A controller deleted since the tree was built, or listed twice, has no one version to show.
    if (rows != 1) version = date = QString();
    ui->lblVer->setText(QStringLiteral("Version : %1").arg(version));
    // The date is cut at fixed positions: an eight-character value is split into characters 1–4,
    // 5–6 and 7–8. When no single row was found, the date is empty and the label shows only its
    // separators.
    ui->lblManuDate->setText(
        QStringLiteral("제조일자 : %1/%2/%3").arg(date.mid(0, 4), date.mid(4, 2), date.mid(6, 2)));
}

void TfrmRemoteCtrl::LoadCtrlResult(const ::data* pSelData, int opcode) {
    VDS_CHECK(pSelData != NULL);
    const QString strID = pSelData->strATC_ID;
    VDS_CHECK(strID != "");
    int hours = 0, minutes = 0, seconds = 0;
    // The callback runs once for each row, so with several rows the last one decides what the
    // widgets show. With no row, the widgets keep what ClearCtrlResult left.
    RunQuery(
        dmOracle->dsQuery, CtrlResultSql(strID), TLogOn::Kept, [&](const TSQLClientDataSet& ds) {
            switch (opcode) {
                case opThreshold:
                    // A stored 1 selects High; every other value selects Low.
                    if (ds.FieldByName(QStringLiteral("THRESHOLD")).AsInteger() == 1)
                        ui->rdoHigh->setChecked(true);
                    else
                        ui->rdoLow->setChecked(true);
                    break;
                case opLeapTime: {
                    const int s = ds.FieldByName(QStringLiteral("ONLINE_STATUS")).AsInteger();
                    // The seconds are split into hours, minutes and seconds: 3725 gives 3725/3600
                    // = 1 hour, (3725%3600)/60 = 2 minutes and 3725%60 = 5 seconds, shown as 1, 02
                    // and 05. A value of zero or less leaves all three at 0.
                    if (s > 0) {
                        hours = s / 3600;
                        minutes = (s % 3600) / 60;
                        seconds = s % 60;
                    }
                    ui->lblDisconTime->setText(
                        QString::asprintf("%d시간 %02d분 %02d초", hours, minutes, seconds));
                    break;
                }
                case opMemChk:
                    // Only the value "N" is reported as the first verdict; anything else, empty
                    // included, gets the second.
                    ui->lblMemChkSts->setText(ds.FieldByName(QStringLiteral("MEMORY")).AsString() ==
                                                      QLatin1String("N")
                                                  ? QStringLiteral("정상")
                                                  : QStringLiteral("비정상"));
                    break;
                case opEcho: {
                    const QString echo = ds.FieldByName(QStringLiteral("ECHO")).AsString();
                    // The echo is judged against what went out, in the code page it went out
                    // in. It comes back through a text column, which cannot hold the half of a
                    // character the cut may have left at the end.
                    const bool faithful =
                        Trim(ToCp949(echo)) == Trim(WholeCp949Characters(m_echoSent));
                    ui->lblLoopbackResult->setText(faithful ? QStringLiteral("정상")
                                                            : QStringLiteral("비정상"));
                    // The reply itself replaces the sent text in the edit box, so the operator can
                    // compare the two by eye.
                    ui->edEchoMsg->setText(echo);
                    break;
                }
                default:
                    break;
            }
        });
}
