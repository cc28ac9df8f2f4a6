// Commands of the subsystems still to come. Each does nothing until its subsystem
// arrives; none pretends to have worked.
#include "core/ui/ZanMain.h"

namespace zedo {

void TZanForm::MReportFormClick() {}
void TZanForm::MReportCatalogClick() {}
void TZanForm::MLLoadClick() {}
void TZanForm::MReturnClick() {}
void TZanForm::MWordClick() {}
void TZanForm::MRSaveClick() {}
void TZanForm::TBPrintClick() {}
void TZanForm::TBClipClick() {}

} // namespace zedo
