// "Загрузить" and "Каталог отчетов": the catalogue window of the main window.
#include "catalogue/ui/CatList.h"
#include "core/ui/ZanMain.h"
#include "platform/ui/CommandBoundary.h"
#include "platform/ui/DialogPlatform.h"
#include "search/CodeSearch.h"

namespace zedo {

void TZanForm::createCatalogueWindow() {
    auto* window = new TListCatalog(catalogue(), work(), this);
    window->openReport = [this](const QString& path) { return OpenReportFile(path); };
    window->hideTextWindows = [this] { ShowTextWindows(false); };
    window->openHelp = [this](int topic) { openHelpTopic(topic); };
    window->rememberSearchText = [this](const QString& text) { search().SearchText = text; };
    ListCatalog = window;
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
