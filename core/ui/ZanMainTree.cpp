// The hierarchy tree of the classifier.
#include "core/ui/ZanMain.h"

#include <QAction>
#include <QGroupBox>

namespace zedo {

void TZanForm::MTreeViewClick() {
    MTreeView->setChecked(!MTreeView->isChecked());
    GBTree->setVisible(MTreeView->isChecked());
}

} // namespace zedo
