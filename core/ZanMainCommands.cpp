// Commands of the subsystems that build on the main window. Each does nothing
// until its subsystem arrives; none pretends to have worked.
#include "core/ZanMain.h"

#include "platform/Platform.h"

namespace zedo {

// Resets the working list to the top level. The marked count goes back to zero on screen, and
// ADOQuery1 is refilled with the rows whose NUM_UR is 1, sorted by K_O_D. The code count is not
// shown here; FillNamesPanel updates it.
void TZanForm::OpenTopLevel() {
    MarkedCount = 0;
    ShowMarkedCount();
    ADOQuery1->close();
    ADOQuery1->clear();
    // The table name comes from the fixed classifier table only.
    ADOQuery1->addLine(QStringLiteral("SELECT * FROM ") + ClassifierTable +
                       QStringLiteral(" WHERE NUM_UR = 1"));
    ADOQuery1->addLine(QStringLiteral(" ORDER BY K_O_D"));
    ADOQuery1->open();
}

void TZanForm::FillNamesPanel() {
    // Reads recordCount of ADOQuery1, so it has to run after the query has been opened.
    ShowCodeCount();
}
void TZanForm::ScrollNamesPanel(const QString&) {}
void TZanForm::ShowCurrentCode() {}

void TZanForm::GoNextLevel() {}
void TZanForm::GoPriorLevel() {}
void TZanForm::ToggleMark(bool) {}
void TZanForm::MarkRange() {}
void TZanForm::ResetSearch() {}
void TZanForm::DeleteCurrentCode() {}

void TZanForm::MFindClick() {}
void TZanForm::MContextClick() {}
void TZanForm::MGNFindClick() {}
void TZanForm::MGNIFindClick() {}
void TZanForm::MFContClick() {}
void TZanForm::MSearchClick() {}
void TZanForm::MSearchCClick() {}
// The menu command forwards to DeleteCurrentCode, so the menu and any other caller go through the
// same routine.
void TZanForm::MDelClick() {
    DeleteCurrentCode();
}
void TZanForm::MSDelClick() {}
void TZanForm::MUDelClick() {}
void TZanForm::MASelClick() {}
void TZanForm::MNSelClick() {}
void TZanForm::MISelClick() {}
// The level menu commands forward to GoNextLevel and GoPriorLevel.
void TZanForm::MGDownClick() {
    GoNextLevel();
}
void TZanForm::MGUpClick() {
    GoPriorLevel();
}
void TZanForm::MGTopClick() {}
void TZanForm::MAllDownSelClick() {}
void TZanForm::MAllDownUnClick() {}
void TZanForm::MAllDownCodesClick() {}
void TZanForm::MUndoClick() {}
void TZanForm::MReportFormClick() {}
void TZanForm::MReportCatalogClick() {}
void TZanForm::MLSaveClick() {}
void TZanForm::MLLoadClick() {}
void TZanForm::MReturnClick() {}
void TZanForm::MWordClick() {}
void TZanForm::MRSaveClick() {}
void TZanForm::TBPrintClick() {}
void TZanForm::TBClipClick() {}

} // namespace zedo
