// The quick searches of the main window.
#include "core/ui/ZanMain.h"

#include "platform/Platform.h"
#include "platform/ui/DialogPlatform.h"
#include "search/CodeSearch.h"
#include "search/ui/SearchCode.h"
#include "search/ui/ZanFindContext.h"

#include <QLabel>

namespace zedo {

namespace {

void showContextSearch(TZanForm& form, const QString& caption, bool wholeClassifier) {
    TContextFinding* dialog = form.ContextFinding;
    if (!dialog)
        return;
    dialog->setWindowTitle(caption);
    const bool undoWasAvailable = form.work().undoAvailable();
    form.work().CollectCodeSets();
    // Opening the dialog is no change of the list to undo.
    if (!undoWasAvailable)
        form.work().setUndoAvailable(false);
    dialog->WholeClassifier = wholeClassifier;
    dialog->FormActivate();
    dialogPlatform().runModal(dialog);
}

} // namespace

void TZanForm::createSearch() {
    m_search = std::make_unique<CodeSearch>(*m_work, *ADOQuery2, ClassifierIndex);
    m_search->askText = [this](const QString& caption, const QString& label, QString& typed) {
        TSearch dialog(this);
        dialog.setWindowTitle(caption);
        dialog.Label1->setText(label);
        if (dialogPlatform().runModal(&dialog) != QDialog::Accepted)
            return false;
        typed = dialog.typedText();
        return true;
    };
    // The dialog's own query: ADOQuery8 belongs to the additional units.
    ContextFinding = new TContextFinding(
        *m_work, *newQuery(&ADOConnection1), ClassifierIndex,
        [this](const CodeSet& unmarked, const CodeSet& marked, int codeCount, int markedCount) {
            SaveCodeList(unmarked, marked, codeCount, markedCount);
        },
        this);
}

void TZanForm::MFindClick() {
    if (m_search)
        m_search->MFindClick();
}
void TZanForm::MContextClick() {
    if (m_search)
        m_search->MContextClick();
}
void TZanForm::MGNFindClick() {
    if (m_search)
        m_search->FindInNames(true);
}
void TZanForm::MGNIFindClick() {
    if (m_search)
        m_search->FindInNames(false);
}
void TZanForm::MFContClick() {
    if (m_search)
        m_search->MFContClick();
}
void TZanForm::MSearchClick() {
    showContextSearch(*this, QStringLiteral("Контекстный поиск"), true);
}
void TZanForm::MSearchCClick() {
    showContextSearch(*this, QStringLiteral("Поиск в найденном"), false);
}
void TZanForm::ResetSearch() {
    if (m_search)
        m_search->ResetSearch();
}

} // namespace zedo
