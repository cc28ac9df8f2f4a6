// "Загрузить" and "Каталог отчетов": the catalogue window of the main window.
#include "core/ui/ZanMainCatalogue.h"

#include "catalogue/ui/CatList.h"
#include "core/ui/HelpWindow.h"
#include "core/ui/ZanMain.h"
#include "platform/Platform.h"
#include "platform/ui/CommandBoundary.h"
#include "platform/ui/DialogPlatform.h"
#include "search/CodeSearch.h"

namespace zedo {

void createCatalogueWindow(TZanForm& form) {
    auto* window = new TListCatalog(form.catalogue(), form.work(), &form);
    window->openReport = [&form](const QString& path) { return form.OpenReportFile(path); };
    window->hideTextWindows = [&form] { form.ShowTextWindows(false); };
    window->openHelp = [&form](int topic) {
        if (!form.HelpWindow)
            form.HelpWindow = new THelpWindow();
        const QString path = THelpWindow::topicPath(form.HelpFile, topic);
        if (!form.HelpWindow->openFile(path))
            platform().message(QStringLiteral("Файл справки не найден:\n%1").arg(path));
    };
    window->rememberSearchText = [&form](const QString& text) { form.search().SearchText = text; };
    form.ListCatalog = window;
}

namespace {

void showCatalogue(TZanForm& form, const QString& caption, bool lists) {
    TListCatalog* window = form.ListCatalog;
    window->CatalogueKeyword = form.ClassifierTable;
    window->setWindowTitle(caption);
    window->ListMode = lists;
    window->FormActivate();
    dialogPlatform().runModal(window);
}

} // namespace

void TZanForm::MLLoadClick() {
    if (!ListCatalog)
        return;
    runCommand([&] {
        // Opening the catalogue is no change of the list to undo; loading saves its own.
        const bool undoWasAvailable = m_work->undoAvailable();
        m_work->CollectCodeSets();
        if (!undoWasAvailable)
            m_work->setUndoAvailable(false);
        showCatalogue(*this, QStringLiteral("Каталог списков"), true);
    });
}

void TZanForm::MReportCatalogClick() {
    if (!ListCatalog)
        return;
    runCommand([&] { showCatalogue(*this, QStringLiteral("Каталог отчетов"), false); });
}

} // namespace zedo
