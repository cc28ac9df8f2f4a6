// "Загрузить" and "Каталог отчетов": the catalogue window of the main window.
#include "catalogue/ui/CatList.h"
#include "core/ui/ZanMain.h"
#include "platform/Platform.h"
#include "platform/ui/CommandBoundary.h"
#include "platform/ui/DialogPlatform.h"
#include "search/CodeSearch.h"

#include <QLabel>
#include <memory>

namespace zedo {

void TZanForm::createCatalogueWindow() {
    auto* window = new TListCatalog(catalogue(), work(), this);
    window->openReport = [this](const QString& path) { return OpenReportFile(path); };
    window->hideTextWindows = [this] { ShowTextWindows(false); };
    window->openHelp = [this](int topic) { openHelpTopic(topic); };
    window->rememberSearchText = [this](const QString& text) { search().SearchText = text; };
    ListCatalog = window;
    watchCatalogueWaits();
}

// A save or deletion waiting for another program's write to the catalogue file says
// so, as long work does, and the status comes back when it goes on.
void TZanForm::watchCatalogueWaits() {
    auto before = std::make_shared<QString>();
    m_session.ADOConnection2.setWaitNotice([this, before](bool waiting) {
        if (waiting) {
            *before = statusText(2);
            setStatusText(2, QStringLiteral("Каталог занят. Ждите..."));
            platform().beginWait();
        } else {
            platform().endWait();
            // The save goes on without the event loop: the wait text goes at once.
            setStatusText(2, *before);
            StatusPanels[2]->repaint();
        }
    });
}

void TZanForm::showCatalogue(const QString& caption, bool lists) {
    ListCatalog->CatalogueKeyword = m_session.ClassifierTable;
    ListCatalog->setWindowTitle(caption);
    ListCatalog->ListMode = lists;
    ListCatalog->FormActivate();
    dialogPlatform().runModal(ListCatalog);
}

void TZanForm::MLLoadClick() {
    if (!ListCatalog)
        return;
    runCommand([&] {
        // Opening the catalogue is no change of the list to undo; loading saves its own.
        const bool undoWasAvailable = m_work->undoAvailable();
        m_work->CollectCodeSets();
        if (!undoWasAvailable)
            m_work->setUndoAvailable(false);
        showCatalogue(QStringLiteral("Каталог списков"), true);
    });
}

void TZanForm::MReportCatalogClick() {
    if (!ListCatalog)
        return;
    runCommand([&] { showCatalogue(QStringLiteral("Каталог отчетов"), false); });
}

} // namespace zedo
