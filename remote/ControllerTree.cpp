/*
 * Builds and drives the controller tree of a command window. The tree has a fixed root with two
 * branches, one group node per row of the axis or survey-point query, and controller leaves under
 * each group that start as copies of their group's record. Ticking a leaf unticks every other
 * node, keeps a trimmed copy of the leaf's record as the selection, and fills the detail strip
 * from further queries. ExchangeWithSelected is the entry point the command routines call: it
 * shows its own message and returns nothing when no controller is ticked or the connection fails.
 * Rows that the skipped-row filter drops are collected during the build and reported once at its
 * end.
 */
#include "ControllerTree.h"

#include "Application.h"
#include "Check.h"
#include "DebugFrm.h"
#include "OracleDM.h"
#include "Text.h"
#include "UiHooks.h"

// Because the prompt is shown here, callers only need to test the result.
bool ControllerSelected(const data* pCurSel) {
    if (!pCurSel) ShowMessage(QStringLiteral("제어기를 선택하세요"));
    return pCurSel != nullptr;
}

std::optional<TExchangeResult> ExchangeWithSelected(const data* pCurSel, int& nSocket, int opcode,
                                                    int index, const TPayloadWriter& payload) {
    if (!ControllerSelected(pCurSel)) return std::nullopt;
    const QString strAtcId = pCurSel->strATC_ID;
    // A ticked controller is expected to carry an ATC id; an empty one fails the check before any
    // exchange is attempted.
    VDS_CHECK(strAtcId != "");
    // nSocket is the caller's own field, passed through by reference to the exchange.
    const TExchangeResult result = RunCommandExchange(nSocket, strAtcId, opcode, index, payload);
    // Only a failed connection is worded here; every other result, accepted or not, goes back to
    // the caller, which words its own success or failure message.
    if (result == TExchangeResult::ConnectFailed) {
        ShowMessage(QStringLiteral("서버연결 실패"));
        return std::nullopt;
    }
    return result;
}

namespace {
// Reads a column, looked up by its Latin-1 name, as text.
QString Field(const TSQLClientDataSet& ds, const char* name) {
    return ds.FieldByName(QString::fromLatin1(name)).AsString();
}
}  // namespace

// Only leaves later get a check type, but check support has to be on for the tree as a whole; both
// callbacks capture this instance.
TControllerTree::TControllerTree(TVirtualStringTree* leafTree, const TDetailStrip& strip)
    : m_tree(leafTree), m_strip(strip) {
    m_tree->SetCheckSupport(true);
    m_tree->OnGetText = [this](PVirtualNode node) { return LeafTreeGetText(node); };
    m_tree->OnChecked = [this](PVirtualNode node) { LeafTreeChecked(node); };
}

void TControllerTree::Build() {
    // A database error stops the build at the step it reached, and the nodes added up to that
    // point stay in the tree.
    try {
        InitControllerTree();
        LoadAxisNodes();
        LoadResrNodes();
        ExpandControllerTree();
    } catch (const std::exception& e) {
        ReportException(e);
    }
    // Runs after the try block whether or not it threw, so rows skipped before an error are still
    // named.
    m_skipped.Report();
}

PVirtualNode TControllerTree::AddRecord(PVirtualNode parent, std::unique_ptr<data> record) {
    return m_tree->AddChild(parent, std::move(record));
}

void TControllerTree::InitControllerTree() {
    // The tree is cleared first, so a second build does not add its nodes next to the old ones;
    // the fixed nodes carry only a name and get no check box.
    m_tree->Clear();
    auto fixed = [](const char* name) {
        auto r = std::make_unique<data>();
        r->strName = QString::fromUtf8(name);
        return r;
    };
    pRootNode = AddRecord(nullptr, fixed("교통량 수집 제어기"));
    pAxisBranch = AddRecord(pRootNode, fixed("축별"));
    pResrBranch = AddRecord(pRootNode, fixed("조사지점군별"));
}

void TControllerTree::LoadAxisNodes() {
    // Axis groups go under pAxisBranch with strID "1": AXLE_ID is stored in strParentID and
    // AXLE_NAME in strAXLE_NAME, and each group's controllers load right after its node is added.
    LoadGroupNodes(dmOracle->dsAxis, AxisListSql(), pAxisBranch, QStringLiteral("1"),
                   {"AXLE_ID", &data::strParentID}, {"AXLE_NAME", &data::strAXLE_NAME},
                   [this](const QString& id, PVirtualNode node) {
                       // Both branches load controllers of equipment type "2".
                       LoadAxisControllers(QStringLiteral("2"), id, node);
                   });
}

void TControllerTree::LoadAxisControllers(const QString& equpType, const QString& axleId,
                                          PVirtualNode axisNode) {
    LoadControllers(dmOracle->dsQuery, AxisControllersSql(equpType, axleId), axisNode);
}

void TControllerTree::LoadResrNodes() {
    // Survey-point groups go under pResrBranch with strID "2", which is the value
    // ShowControllerInfo later branches on.
    LoadGroupNodes(dmOracle->dsPoint, ResrListSql(), pResrBranch, QStringLiteral("2"),
                   {"RESR_SPOT_ID", &data::strRESR_SPOT_ID}, {"RESR_NAME", &data::strRESR_NAME},
                   [this](const QString& id, PVirtualNode node) {
                       LoadResrControllers(QStringLiteral("2"), id, node);
                   });
}

void TControllerTree::LoadGroupNodes(
    TSQLClientDataSet& ds, const QString& sql, PVirtualNode branch, const QString& branchId,
    const TColumnField& id, const TColumnField& name,
    const std::function<void(const QString&, PVirtualNode)>& loadControllers) {
    RunQuery(ds, sql, TLogOn::ForTheQuery, [&](const TSQLClientDataSet& row) {
        // Both values are read before the skip test, so a rejected row adds no node and no
        // controllers.
        const TSkippedRows::TRow values = {{id.first, Field(row, id.first)},
                                           {name.first, Field(row, name.first)}};
        if (m_skipped.Skip(values)) return;
        auto r = std::make_unique<data>();
        r->strID = branchId;
        (*r).*(id.second) = Trim(values[0].second);
        (*r).*(name.second) = Trim(values[1].second);
        // The group's display text is its name field, already trimmed.
        r->strName = (*r).*(name.second);
        // The id is read before the move, because r is empty once AddRecord has taken the record.
        const QString groupId = (*r).*(id.second);
        PVirtualNode node = AddRecord(branch, std::move(r));
        // The controllers load inside this row callback, on their own dataset (dsQuery or
        // dsQuery2) rather than the one this loop is walking.
        loadControllers(groupId, node);
    });
}

void TControllerTree::LoadResrControllers(const QString& equpType, const QString& resrSpotId,
                                          PVirtualNode groupNode) {
    LoadControllers(dmOracle->dsQuery2, ResrControllersSql(equpType, resrSpotId), groupNode);
}

void TControllerTree::LoadControllers(TSQLClientDataSet& ds, const QString& sql,
                                      PVirtualNode parentNode) {
    // The columns a controller query may select, and the record field each goes into.
    static const TColumnField kColumns[] = {{"LINK_ID", &data::strLINK_ID},
                                            {"SPOT_ID", &data::strSPOT_ID},
                                            {"SPOT_NAME", &data::strSPOT_NAME},
                                            {"ATC_ID", &data::strATC_ID}};
    // Each leaf starts as a copy of this group record, so it inherits the group's strID and group
    // fields; for example, an axis leaf keeps strID "1" and strAXLE_NAME.
    const data& parent = *m_tree->GetNodeDataAs<data>(parentNode);
    auto* debug = new TfrmDebug();  // hidden, kept until exit with the statement it ran
    debug->SetDebugText(sql);
    std::vector<TColumnField> fields;
    RunQuery(ds, sql, TLogOn::ForTheQuery, [&](const TSQLClientDataSet& row) {
        // The column list is settled on the first row, from the columns the query actually selects
        // and in kColumns order; a query that returns no rows never fills it.
        if (fields.empty())
            for (const TColumnField& c : kColumns)
                if (row.FieldNames().contains(QLatin1String(c.first))) fields.push_back(c);
        // Values are pushed in the same order as fields, so values[i] belongs to fields[i] in the
        // loop below.
        TSkippedRows::TRow values;
        for (const auto& [name, member] : fields) values.push_back({name, Field(row, name)});
        if (m_skipped.Skip(values)) return;
        auto r = std::make_unique<data>(parent);
        for (size_t i = 0; i < fields.size(); ++i)
            (*r).*(fields[i].second) = Trim(values[i].second);
        // If the query does not select SPOT_NAME, the leaf shows the strSPOT_NAME copied from its
        // group.
        r->strName = r->strSPOT_NAME;
        PVirtualNode leaf = AddRecord(parentNode, std::move(r));
        // Only controller leaves get check boxes, so only controllers can be ticked.
        m_tree->SetCheckType(leaf, ctCheckBox);
        m_tree->SetCheckState(leaf, csUncheckedNormal);
    });
}

void TControllerTree::ExpandControllerTree() {
    m_tree->FullExpand(pRootNode);
}

// A node without a record shows empty text.
QString TControllerTree::LeafTreeGetText(PVirtualNode node) const {
    const data* r = m_tree->GetNodeDataAs<data>(node);
    return r ? r->strName : QString();
}

// Recurses depth-first, so every descendant of node is unticked, not just its children.
void TControllerTree::UncheckChildren(PVirtualNode node) {
    for (PVirtualNode child = m_tree->GetFirstChild(node); child;
         child = m_tree->GetNextSibling(child)) {
        m_tree->SetCheckState(child, csUncheckedNormal);
        UncheckChildren(child);
    }
}

void TControllerTree::LeafTreeChecked(PVirtualNode node) {
    // Single selection: the whole tree is unticked first and this node is ticked afterwards,
    // because the untick pass would otherwise clear node too.
    UncheckChildren(pRootNode);
    m_tree->Repaint();
    m_tree->SetCheckState(node, csCheckedNormal);
    const data* pData = m_tree->GetNodeDataAs<data>(node);
    // The selection is a copy, so it survives a rebuild of the tree; strParentID and strSpare are
    // cleared in the copy only.
    auto copy = std::make_unique<data>(*pData);
    copy->strParentID.clear();
    copy->strSpare.clear();
    m_curSel = std::move(copy);
    // The detail strip and OnSelected receive the tree's own record, not the trimmed copy.
    ShowControllerInfo(pData);
    if (OnSelected) OnSelected(pData);
}

void TControllerTree::ShowControllerInfo(const data* pSelData) {
    // All four labels are emptied first, so nothing from the previously ticked controller stays on
    // screen.
    m_strip.lblAxisNo->clear();
    m_strip.lblCtlNo->clear();
    m_strip.lblDetDir->clear();
    m_strip.lblLoopDetCnt->clear();
    VDS_CHECK(pSelData != NULL);
    // Any strID other than "1" or "2" gives another number (0 for text that is not a number), and
    // then neither label is filled.
    const int branch = pSelData->strID.toInt();
    if (branch == 1) {
        m_strip.lblAxisNo->setText(pSelData->strAXLE_NAME);
        // Neither controller query selects the number; the axis-and-number query has it.
        m_strip.lblCtlNo->setText(ReadAxisAndCtlNo(pSelData->strATC_ID).second);
    } else if (branch == 2) {
        // Survey-point leaves carry no axis name of their own, so both labels come from the
        // axis-and-number query.
        ShowAxisAndCtlNo(pSelData->strATC_ID);
    }
    // One statement each, so inflow is read before outflow whatever order the compiler picks.
    const QString inflow = GetOvdCount(pSelData->strATC_ID, 1);
    const QString outflow = GetOvdCount(pSelData->strATC_ID, 2);
    m_strip.lblDetDir->setText(QStringLiteral("유입 : ") + inflow + QStringLiteral(", 유출 : ") +
                               outflow);
    m_strip.lblLoopDetCnt->setText(GetLoopDetCount(pSelData->strATC_ID));
}

QString TControllerTree::ReadCount(const QString& sql) {
    // Every count is read from the column OVD_CNT, so the loop-detector count query must name its
    // count that way too.
    return FirstRowValue(dmOracle->dsQuery, sql, TLogOn::Kept, QStringLiteral("OVD_CNT"));
}

QString TControllerTree::GetOvdCount(const QString& atcId, int ioflType) {
    return ReadCount(OvdCountSql(atcId, ioflType));
}

QString TControllerTree::GetLoopDetCount(const QString& atcId) {
    return ReadCount(LoopDetCountSql(atcId));
}

std::pair<QString, QString> TControllerTree::ReadAxisAndCtlNo(const QString& atcId) {
    std::pair<QString, QString> result;
    bool first = true;
    RunQuery(dmOracle->dsQuery, AxisAndCtlNoSql(atcId), TLogOn::Kept,
             [&](const TSQLClientDataSet& row) {
                 // Only the first row is used; if there are no rows, both strings stay empty.
                 if (first) result = {Field(row, "AXLE_NAME1"), Field(row, "ATC_NUM1")};
                 first = false;
             });
    return result;
}

void TControllerTree::ShowAxisAndCtlNo(const QString& atcId) {
    const auto [axis, number] = ReadAxisAndCtlNo(atcId);
    m_strip.lblAxisNo->setText(axis);
    m_strip.lblCtlNo->setText(number);
}
