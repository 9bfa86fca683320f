/*
 * Implements the parameter window, which has nine parameter groups, each with an index and an UP
 * and a DN button. Ticking a controller clears every group and reloads each one from its stored
 * row. UP asks the controller to upload one group; once that is accepted, it waits and reloads
 * just that group. DN encodes the group's fields into the outgoing frame through a payload writer.
 * A typed value that one byte cannot carry throws EValueRefused from inside the writer, and
 * DownloadWork catches it and shows the refusal instead of a result. Stored values of the wrong
 * length or with non-digits are reported rather than shown.
 */
#include "ParamSet.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

#include "Application.h"
#include "ButtonHold.h"
#include "Check.h"
#include "CommandExchange.h"
#include "Convert.h"
#include "Link.h"
#include "OracleDM.h"
#include "Text.h"
#include "UiHooks.h"
#include "ui_ParamSet.h"

using namespace Qt::StringLiterals;

namespace {
// Fills the number into a name pattern; for example, "chkLoop%02d" with 3 gives "chkLoop03".
QString Name(const char* pattern, int k) {
    return QString::asprintf(pattern, k);
}

// The stored length of each fixed-width parameter text.
int ExpectedLength(int paraIndex) {
    switch (paraIndex) {
        case 1:
        case 2:
            return 32;
        case 4:
            return 6;
        case 5:
            return 36;
        case 6:
            return 12;
        default:
            return -1;
    }
}
constexpr int kUploadWaitMs = 1000;

// A typed value the controller cannot take; the operator is told, nothing is sent.
class EValueRefused : public std::runtime_error {
public:
    explicit EValueRefused(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// The byte a typed value goes out as: the value in steps of step, refused when a byte cannot
// carry it, never cut to fit. what and unit name the value in the refusal.
unsigned char ByteValue(const QString& text, const QString& what, const QString& unit,
                        int step = 1) {
    const int value = StrToInt(text);
    // With step 10, the range is 0 to 2550 in multiples of 10: 1230 goes out as 123, while 1235
    // and 2560 are refused.
    if (value < 0 || value > 255 * step || value % step != 0) {
        QString range = QStringLiteral("0 ~ %1 %2").arg(255 * step).arg(unit);
        if (step != 1) range += QStringLiteral(", %1 %2 단위").arg(step).arg(unit);
        // In the message, %3 is filled with the unit and %4 with the range text built above.
        throw EValueRefused(QStringLiteral("%1 %2 %3는 보낼 수 없습니다 (%4)")
                                .arg(what)
                                .arg(value)
                                .arg(unit, range));
    }
    // The division is exact, because the test above has refused any remainder.
    return static_cast<unsigned char>(value / step);
}

// How a refusal names the value of a single-value group, and its unit.
struct TValueName {
    QString what;
    QString unit;
};
// The default case covers 14, and any other index as well.
TValueName ValueName(int paraIndex) {
    switch (paraIndex) {
        case 3:
            return {QStringLiteral("교통량 수집 주기"), QStringLiteral("초")};
        case 12:
            return {QStringLiteral("교통량 상한치"), QStringLiteral("대")};
        case 13:
            return {QStringLiteral("차량속도 상한치"), QStringLiteral("Km/h")};
        default:
            return {QStringLiteral("차량길이 상한치"), QStringLiteral("cm")};
    }
}

// Only these indexes have a decoder in DecodeParam; rows with any other PARA_INDX are passed over.
bool Decodable(int paraIndex) {
    return (paraIndex >= 1 && paraIndex <= 6) || (paraIndex >= 12 && paraIndex <= 14);
}
}  // namespace

struct TfrmParamSet::TGroup {
    int index;
    QPushButton* up;
    QPushButton* dn;
    // True for groups 3, 4, 6 and 12 to 14; for the rest, DownloadWork holds no button.
    bool dnDisabled;  // the DN button is held disabled during its exchange
    QString text;     // the group's name in the result messages
};

TfrmParamSet::TfrmParamSet(QWidget* owner) : TCommandForm(owner), ui(new Ui::TfrmParamSet) {
    ui->setupUi(this);
    m_groups = {
        {1, ui->btnLoopUp, ui->btnLoopDn, false, u"루프검지기 설정"_s},
        {2, ui->btnSpdUp, ui->btnSpdDn, false, u"속도루프 설정"_s},
        {3, ui->btnTraVolColTermUp, ui->btnTraVolColTermDn, true, u"교통량 수집 주기"_s},
        {4, ui->btnCarRespTimeDefUp, ui->btnCarRespTimeDefDn, true, u"차량 감응시간 정의"_s},
        {5, ui->btnSpdCatUp, ui->btnSpdCatDn, false, u"속도 카테고리 분류"_s},
        {6, ui->btnCarLenUp, ui->btnCarLenDn, true, u"차량길이 카테고리 분류"_s},
        {12, ui->btnTraVolUpLimitUp, ui->btnTraVolUpLimitDn, true, u"교통량 상한치 설정"_s},
        {13, ui->btnCarSpdUpLimitUp, ui->btnCarSpdUpLimitDn, true, u"차량속도 상한치 설정"_s},
        {14, ui->btnCarLenUpLimitUp, ui->btnCarLenUpLimitDn, true, u"차량길이 상한치 설정"_s},
    };
    SetUpCommandForm(ui->LeafTree,
                     TDetailStrip{ui->lblAxisNo, ui->lblCtlNo, ui->lblDetDir, ui->lblLoopDetCnt},
                     ui->btnClose);
    Tree().OnSelected = [this](const ::data* pData) { LoadAllParamGroups(pData); };
    ConnectButtons();
    FormCreate();
}

void TfrmParamSet::ConnectButtons() {
    using T = TfrmParamSet;
    const struct {
        int index;
        void (T::*up)();
        void (T::*dn)();
    } handlers[] = {
        {1, &T::btnLoopUpClick, &T::btnLoopDnClick},
        {2, &T::btnSpdUpClick, &T::btnSpdDnClick},
        {3, &T::btnTraVolColTermUpClick, &T::btnTraVolColTermDnClick},
        {4, &T::btnCarRespTimeDefUpClick, &T::btnCarRespTimeDefDnClick},
        {5, &T::btnSpdCatUpClick, &T::btnSpdCatDnClick},
        {6, &T::btnCarLenUpClick, &T::btnCarLenDnClick},
        {12, &T::btnTraVolUpLimitUpClick, &T::btnTraVolUpLimitDnClick},
        {13, &T::btnCarSpdUpLimitUpClick, &T::btnCarSpdUpLimitDnClick},
        {14, &T::btnCarLenUpLimitUpClick, &T::btnCarLenUpLimitDnClick},
    };
    // Up and Dn look each index up in m_groups, so every index in this table must also be in that
    // list, or Group throws.
    for (const auto& h : handlers)
        ConnectHandlers(this, &QAbstractButton::clicked,
                        {{Up(h.index), h.up}, {Dn(h.index), h.dn}});
}

QPushButton* TfrmParamSet::Up(int paraIndex) const {
    return Group(paraIndex).up;
}

QPushButton* TfrmParamSet::Dn(int paraIndex) const {
    return Group(paraIndex).dn;
}

// A linear search over the nine groups; an index with no group throws TCheckError.
const TfrmParamSet::TGroup& TfrmParamSet::Group(int paraIndex) const {
    for (const TGroup& g : m_groups)
        if (g.index == paraIndex) return g;
    throw TCheckError("known parameter index", __FILE__, __LINE__);
}

void TfrmParamSet::UploadWork(int paraIndex) {
    const TGroup& g = Group(paraIndex);
    // Holds the group's UP button for the whole routine, including the wait and the reload.
    TButtonHold hold(g.up);
    const auto result = ExchangeWithSelected(pCurSel(), nSocket, opUpload, paraIndex);
    if (!result) return;
    if (*result != TExchangeResult::Accepted) {
        ShowMessage(g.text + QStringLiteral(" UPLOAD fail "));
        return;
    }
    ShowMessage(g.text + QStringLiteral(" UPLOAD success"));
    // After the wait, only this group is cleared and then reloaded, so a group with no stored row
    // ends up empty.
    Sleep(kUploadWaitMs);
    ClearParamGroup(static_cast<unsigned>(paraIndex));
    LoadParamGroup(pCurSel(), paraIndex);
}

void TfrmParamSet::DownloadWork(int paraIndex) {
    const TGroup& g = Group(paraIndex);
    // Passing nullptr holds no button, so the DN buttons of groups 1, 2 and 5 are not held.
    TButtonHold hold(g.dnDisabled ? g.dn : nullptr);
    std::optional<TExchangeResult> result;
    try {
        // The writer runs inside the exchange, so a refusal thrown while encoding comes out of
        // this call.
        result = ExchangeWithSelected(
            pCurSel(), nSocket, opDownload, paraIndex,
            [this, paraIndex](unsigned char* frame) { WriteDownloadData(paraIndex, frame); });
    } catch (const EValueRefused& e) {
        ShowMessage(QString::fromStdString(e.what()));
        return;
    }
    if (!result) return;
    if (*result != TExchangeResult::Accepted) {
        // This group's failure text has always carried two blanks before DOWNLOAD.
        ShowMessage(paraIndex == 5 ? QStringLiteral("속도 카테고리 분류  DOWNLOAD fail ")
                                   : g.text + QStringLiteral(" DOWNLOAD fail "));
        return;
    }
    ShowMessage(g.text + QStringLiteral(" DOWNLOAD success"));
}

void TfrmParamSet::WriteDownloadData(int paraIndex, unsigned char* frame) {
    switch (paraIndex) {
        case 1: {
            // The loop number is in the name; loop 1 goes to the top bit of byte 4.
            int flags[32] = {};
            // "chkLoop" is seven characters long, so mid(7, 2) is the loop number and flags[n - 1]
            // is its slot.
            for (QObject* child : ui->grpLoop->children())
                if (auto* box = qobject_cast<QCheckBox*>(child); box && box->isChecked())
                    flags[StrToInt(box->objectName().mid(7, 2)) - 1] = 1;
            // Data byte b takes loops 8b+1 to 8b+8, the first at position 7 and the last at
            // position 0; for example, loop 10 is flags[9] and goes to position 6 of the second
            // data byte.
            for (int j = kFrameData; j <= kFrameData + 3; ++j)
                for (int m = 7; m >= 0; --m)
                    set_frame_bits(frame, j, 7 - m, 1,
                                   static_cast<unsigned>(flags[8 * (j - kFrameData) + m]));
            return;
        }
        case 2: {
            int flags[32] = {};
            // "chkSpd" is six characters, so the loop number is read at mid(6, 2).
            for (QObject* child : ui->grpSpd->children())
                if (auto* box = qobject_cast<QCheckBox*>(child); box && box->isChecked())
                    flags[StrToInt(box->objectName().mid(6, 2)) - 1] = 1;
            // Speed loops go out as one byte per loop, 0 or 1, in 32 consecutive bytes.
            for (int k = 0; k < 32; ++k)
                frame[kFrameData + k] = static_cast<unsigned char>(flags[k]);
            return;
        }
        case 3:
        case 12:
        case 13:
        case 14: {
            const TValueName name = ValueName(paraIndex);
            // Each single-value group sends one byte in steps of 1, so 0 to 255 in its unit.
            frame[kFrameData] = ByteValue(ValueEdit(paraIndex)->text(), name.what, name.unit);
            return;
        }
        case 4:
            // The first byte is the pulse count with a vehicle present, the second the count with
            // none.
            frame[kFrameData] =
                ByteValue(ui->edCarExist->text(), QStringLiteral("차량 존재시 Pulse 개수"),
                          QStringLiteral("개"));
            frame[kFrameData + 1] =
                ByteValue(ui->edCarNoExist->text(), QStringLiteral("차량 미존재시 Pulse 개수"),
                          QStringLiteral("개"));
            return;
        case 5: {
            // A category a byte cannot carry refuses the whole group: nothing of it is sent.
            unsigned char values[12] = {};
            for (QObject* child : ui->grpSpdCat->children()) {
                auto* ed = qobject_cast<QLineEdit*>(child);
                // Only the upper-bound edits (edCatTnn, with "T" at position 5) are sent; lower
                // bounds are not, since decoding sets each one from the previous upper bound.
                if (!ed || ed->objectName().mid(5, 1) != QLatin1String("T")) continue;
                const int k = StrToInt(ed->objectName().mid(6, 2));
                // The number in the edit's name picks the slot, so the order in which children are
                // visited does not matter.
                values[k - 1] = ByteValue(ed->text(), QStringLiteral("속도 분류 #%1 상한").arg(k),
                                          QStringLiteral("Km/h"));
            }
            // The frame is written only after all twelve values have passed ByteValue.
            std::copy(values, values + 12, frame + kFrameData);
            return;
        }
        case 6:
            // Length bounds are kept in cm up to four digits; a byte carries them in 10 cm steps.
            for (int k = 1; k <= 3; ++k) {
                // This edit is found by name anywhere in the window, not among one group's
                // children as in case 5.
                QLineEdit* ed = findChild<QLineEdit*>(Name("edCarCatT%02d", k));
                frame[kFrameData + k - 1] =
                    ByteValue(ed->text(), QStringLiteral("차종 분류 #%1 상한").arg(k),
                              QStringLiteral("cm"), kLengthStepCm);
            }
            return;
        default:
            return;
    }
}

TfrmParamSet::~TfrmParamSet() = default;

void TfrmParamSet::UntickAll(QGroupBox* group) {
    for (QObject* child : group->children())
        if (auto* box = qobject_cast<QCheckBox*>(child)) box->setChecked(false);
}

void TfrmParamSet::TickCheckBox(QGroupBox* group, const QString& name) {
    for (QObject* child : group->children())
        if (auto* box = qobject_cast<QCheckBox*>(child); box && box->objectName() == name)
            box->setChecked(true);
}

void TfrmParamSet::SetChildText(QGroupBox* group, const QString& name, const QString& text) {
    for (QObject* child : group->children())
        if (auto* ed = qobject_cast<QLineEdit*>(child); ed && ed->objectName() == name)
            ed->setText(text);
}

QLineEdit* TfrmParamSet::ValueEdit(int paraIndex) const {
    switch (paraIndex) {
        case 3:
            return ui->edTraCollTerm;
        case 12:
            return ui->edTraVolUpLimit;
        case 13:
            return ui->edVelUpLimit;
        default:
            return ui->edCarLenUpLimit;
    }
}

TfrmParamSet::TCategories TfrmParamSet::Categories(int paraIndex) const {
    if (paraIndex == 5) return {ui->grpSpdCat, "edCatF%02d", "edCatT%02d", 12, 3};
    return {ui->grpCarLen, "edCarCatF%02d", "edCarCatT%02d", 3, 4};
}

void TfrmParamSet::ClearAllParamGroups() {
    // The order differs from LoadAllParamGroups, but the same nine groups are cleared.
    for (unsigned index : {1u, 2u, 5u, 6u, 14u, 12u, 13u, 3u, 4u}) ClearParamGroup(index);
}

void TfrmParamSet::ClearParamGroup(unsigned paraIndex) {
    switch (paraIndex) {
        case 1:
            UntickAll(ui->grpLoop);
            break;
        case 2:
            UntickAll(ui->grpSpd);
            break;
        case 3:
        case 12:
        case 13:
        case 14:
            ValueEdit(paraIndex)->clear();
            break;
        case 4:
            ui->edCarExist->clear();
            ui->edCarNoExist->clear();
            break;
        case 5:
        case 6: {
            const TCategories c = Categories(paraIndex);
            // Clears the lower and upper edits 1 to count of the group; SetChildText does nothing
            // when no child has the given name.
            for (int k = 1; k <= c.count; ++k) {
                SetChildText(c.group, Name(c.from, k), QString());
                SetChildText(c.group, Name(c.to, k), QString());
            }
            break;
        }
        default:
            break;
    }
}

void TfrmParamSet::LoadAllParamGroups(const ::data* pData) {
    // Every group is cleared before any is loaded, so a group whose query returns no row does not
    // keep the previous controller's values.
    ClearAllParamGroups();
    for (int index : {1, 2, 3, 4, 5, 6, 12, 13, 14}) LoadParamGroup(pData, index);
}

void TfrmParamSet::LoadParamGroup(const ::data* pSelData, int paraIndex) {
    VDS_CHECK(pSelData != NULL);
    const QString strID = pSelData->strATC_ID;
    VDS_CHECK(!strID.isEmpty());

    QStringList problems;
    RunQuery(dmOracle->dsQuery, ParamGroupSql(strID, paraIndex), TLogOn::Kept,
             [&](const TSQLClientDataSet& row) {
                 // The row's own PARA_INDX, not paraIndex, picks the decoder and the value column;
                 // for example, 12 reads PARA012_VALU.
                 const int index = row.FieldByName(QStringLiteral("PARA_INDX")).AsInteger();
                 if (!Decodable(index)) return;
                 const QString column = QString::asprintf("PARA%03d_VALU", index);
                 QString problem;
                 // Problems are collected over all rows and reported together in one message after
                 // the query.
                 if (!DecodeParam(index, row.FieldByName(column).AsString(), &problem))
                     problems << problem;
             });
    // A damaged stored value must not pass for the controller's setting: say which one.
    if (!problems.isEmpty())
        ShowMessage(QStringLiteral("제어기 %1 파라미터 %2의 저장 값을 읽을 수 없습니다: %3")
                        .arg(strID)
                        .arg(paraIndex)
                        .arg(problems.join(QStringLiteral(", "))));
}

bool TfrmParamSet::DecodeParam(int paraIndex, const QString& v, QString* problem) {
    const int expected = ExpectedLength(paraIndex);
    // For example, a 31-character loop value is reported with its length and the expected 32, and
    // nothing of it is shown.
    if (expected >= 0 && v.size() != expected) {
        *problem = QStringLiteral("길이 %1 (%2자여야 함)").arg(v.size()).arg(expected);
        return false;
    }
    switch (paraIndex) {
        case 1:
        case 2: {
            // Every character must be a digit before any box is ticked, so a bad value ticks
            // nothing at all.
            for (const QChar c : v) {
                if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                    *problem = QStringLiteral("숫자가 아닌 문자 '%1'").arg(c);
                    return false;
                }
            }
            QGroupBox* group = paraIndex == 1 ? ui->grpLoop : ui->grpSpd;
            const char* pattern = paraIndex == 1 ? "chkLoop%02d" : "chkSpd%02d";
            for (int k = 1; k <= 32; ++k)
                if (v.at(k - 1) == QLatin1Char('1')) TickCheckBox(group, Name(pattern, k));
            return true;
        }
        case 3:
        case 12:
        case 13:
        case 14:
            // Shown exactly as stored, with no length or digit check.
            ValueEdit(paraIndex)->setText(v);
            return true;
        case 4:
            // The first three characters are the count with a vehicle present, the next three the
            // count with none.
            ui->edCarExist->setText(v.mid(0, 3));
            ui->edCarNoExist->setText(v.mid(3, 3));
            return true;
        case 5:
        case 6: {
            // Each upper bound is also the next category's lower one; the first starts at 0.
            const TCategories c = Categories(paraIndex);
            SetChildText(c.group, Name(c.from, 1), QStringLiteral("0"));
            // For example, speed values start "030060": T01 and F02 get "030", T02 and F03 get
            // "060"; F01 was already set to "0".
            for (int k = 1; k <= c.count; ++k) {
                const QString field = v.mid(c.width * (k - 1), c.width);
                SetChildText(c.group, Name(c.to, k), field);
                SetChildText(c.group, Name(c.from, k + 1), field);
            }
            return true;
        }
        default:
            return true;
    }
}
