// The description panel of the current code, its related codes and units.
#include "core/ui/ZanMain.h"

#include "browse/ui/TextViewForm.h"
#include "details/DescriptionRows.h"

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QTableWidget>

namespace zedo {

namespace {

bool isPdtr(int classifierIndex) {
    return classifierIndex == classifier::OkP || classifierIndex == classifier::OkD;
}

// The ОКПДТР panel shows one row at a time: the handbook issue or category while
// descriptions are on, the related ОКЗ code while they are off.
// Returns the grid's new height.
int showSingleRow(QTableWidget* grid, QSplitter* splitter, int shown) {
    grid->show();
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowHidden(r, r != shown);
    const int height = grid->verticalHeader()->defaultSectionSize() + 2 * grid->frameWidth();
    const int at = splitter->indexOf(grid);
    QList<int> sizes = splitter->sizes();
    if (at < 0 || at + 1 >= sizes.size())
        return height;
    // What the grid gives up or takes goes to the part below it.
    sizes[at + 1] = std::max(0, sizes[at + 1] + sizes[at] - height);
    sizes[at] = height;
    splitter->setSizes(sizes);
    return height;
}

} // namespace

void TZanForm::FillDescriptionPanel() {
    // A window the report view hid for a while still counts as open.
    const auto shown = [this](int n) {
        return TextViews[n] && (TextViews[n]->isVisible() || TextWindowOpened[n]);
    };
    bool windowShown = false;
    for (int n = 1; n <= 4; ++n)
        windowShown = windowShown || shown(n);
    // An ОКПДТР panel stays on screen with descriptions off (it shows the ОКЗ row
    // then), so it follows the current code as well.
    if (MVE->isChecked() || !StringGrid2->isHidden() || windowShown) {
        const DescriptionRows rows(m_session.ClassifierIndex);
        for (int r = 0; r < rows.rowCount() && r < StringGrid2->rowCount(); ++r) {
            const QString text = m_session.ADOQuery1.isEmpty()
                                     ? QString()
                                     : rows.text(r, m_session.ADOQuery1, m_session.textQuery);
            StringGrid2->setItem(r, 1, new QTableWidgetItem(text));
        }
    }
    // The open text windows follow the current code.
    if (shown(0))
        ShowLevelText(CurrentLevelRow);
    for (int n = 1; n <= 4; ++n) {
        if (shown(n))
            ShowDescriptionText(n);
    }
}

void TZanForm::ShowAdditionalUnits() {
    const QString units = m_session.ADOQuery1.isEmpty()
                              ? QString()
                              : DescriptionRows(m_session.ClassifierIndex)
                                    .additionalUnits(m_session.ADOQuery1, m_session.unitsQuery);
    // Not a wait text: painted with the rest of the window after the key.
    StatusPanels[2]->setText(units);
}

void TZanForm::MVEClick() {
    if (MVE->isChecked()) {
        MVE->setChecked(false);
        if (isPdtr(m_session.ClassifierIndex)) {
            m_grid2Height = showSingleRow(StringGrid2, RxSplitter3, 1);
            FillDescriptionPanel();
        } else {
            StringGrid2->hide();
        }
        return;
    }
    MVE->setChecked(true);
    // The splitter keeps the grid directly under the level grid.
    StringGrid2->show();
    if (isPdtr(m_session.ClassifierIndex))
        m_grid2Height = showSingleRow(StringGrid2, RxSplitter3, 0);
    FillDescriptionPanel();
}

} // namespace zedo
