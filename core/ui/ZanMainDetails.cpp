// The description panel of the current code, its related codes and units.
#include "core/ui/ZanMain.h"

#include <QAction>
#include <QTableWidget>

namespace zedo {

void TZanForm::MVEClick() {
    MVE->setChecked(!MVE->isChecked());
    StringGrid2->setVisible(MVE->isChecked());
}

} // namespace zedo
