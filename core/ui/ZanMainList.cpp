// Commands on the working list: levels, marks, undo and the top level.
#include "core/ui/ZanMain.h"

#include "details/NamesPanelModel.h"
#include "worklist/Expansion.h"
#include "worklist/WorkingListModel.h"

#include <QAction>
#include <QTableView>

namespace zedo {

// Each level and mark command below is passed unchanged to m_work; the form adds no checks of its
// own.
void TZanForm::OpenTopLevel() {
    m_work->OpenTopLevel();
}
void TZanForm::GoNextLevel() {
    m_work->GoNextLevel();
}
void TZanForm::GoPriorLevel() {
    m_work->GoPriorLevel();
}
void TZanForm::ToggleMark(bool advance) {
    m_work->ToggleMark(advance);
}
void TZanForm::MarkRange() {
    m_work->MarkRange();
}
void TZanForm::TBSelectClick() {
    m_work->MarkAll();
}
void TZanForm::TBUnselectClick() {
    m_work->UnmarkAll();
}
void TZanForm::TBReverseClick() {
    m_work->InvertMarks();
}

// The menu items reuse the toolbar handlers, so the menu and the toolbar run the same path.
void TZanForm::MASelClick() {
    TBSelectClick();
}
void TZanForm::MNSelClick() {
    TBUnselectClick();
}
void TZanForm::MISelClick() {
    TBReverseClick();
}
void TZanForm::MGDownClick() {
    GoNextLevel();
}
void TZanForm::MGUpClick() {
    GoPriorLevel();
}
// The top command goes to m_work's MGTopClick, not to OpenTopLevel as the form's own top-level
// command does.
void TZanForm::MGTopClick() {
    m_work->MGTopClick();
}

void TZanForm::MUndoClick() {
    // Ctrl+Z reaches here only while the command is enabled.
    if (!MUndo->isEnabled())
        return;
    m_work->MUndoClick();
    // After an undo the form drops its remembered tree choice.
    forgetTreeChoice();
}

void TZanForm::RxDBGrid1CellClick() {
    m_work->CellClick();
}

void TZanForm::DeleteCurrentCode() {
    // Del belongs to the grid: elsewhere it does nothing.
    if (RxDBGrid1->hasFocus())
        m_work->DeleteCurrentCode();
}
// The menu delete goes through the same focus check, so it acts only while the grid has focus.
void TZanForm::MDelClick() {
    DeleteCurrentCode();
}
void TZanForm::MSDelClick() {
    m_work->DeleteMarkedCodes();
}
void TZanForm::MUDelClick() {
    m_work->DeleteUnmarkedCodes();
}

// The three expand commands differ only in direction and in the last flag: marking and unmarking
// pass true, the codes variant passes false.
void TZanForm::MAllDownSelClick() {
    ExpandDown(*m_work, m_session.ClassifierIndex, ExpandDirection::Marking, true);
}
void TZanForm::MAllDownUnClick() {
    ExpandDown(*m_work, m_session.ClassifierIndex, ExpandDirection::Unmarking, true);
}
void TZanForm::MAllDownCodesClick() {
    ExpandDown(*m_work, m_session.ClassifierIndex, ExpandDirection::Marking, false);
    // After expanding codes, the list moves back to its first record.
    m_session.ADOQuery1.first();
}

void TZanForm::RemoveNameLines(const QString& code) {
    NamesPanel->removeCodes({code});
    // Quick mode shows only a window of codes starting at the current one, so it is rebuilt; the
    // full panel keeps its lines and just scrolls to the current code.
    if (m_session.NamesQuickMode)
        FillNamesPanel();
    else
        ScrollNamesPanel(m_work->currentCode());
    setStatusText(0, QStringLiteral("Кодов: %1").arg(m_session.ADOQuery1.recordCount()));
}

void TZanForm::setUndoCommandEnabled(bool enabled) {
    MUndo->setEnabled(enabled);
}

void TZanForm::marksChanged() {
    DataSource1->marksChanged();
}

void TZanForm::focusGrid() {
    RxDBGrid1->setFocus();
}

} // namespace zedo
