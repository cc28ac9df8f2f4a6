// The quick searches of the main window.
#include "core/ui/ZanMain.h"

#include "core/ErrorLog.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/ui/DialogPlatform.h"
#include "search/CodeSearch.h"
#include "search/WordFormsSetting.h"
#include "search/ui/SearchCode.h"
#include "search/ui/ZanFindContext.h"

#include <QCheckBox>
#include <QLabel>

namespace zedo {

namespace {

// The choice is a convenience: when it cannot be written the search goes on, and
// the choice holds until the program ends.
void rememberWordForms(SettingsStore& settings, const QString& table, bool before, bool now) {
    // An unchanged choice means the user left the box as it was, so nothing is written and no
    // error can be logged.
    if (before == now)
        return;
    QString error;
    // A failed write only adds the error text to the error log; nothing is thrown, and the search
    // that asked goes on.
    if (!WordFormsSetting::store(settings, table, now, &error))
        ErrorLog::append(QStringLiteral("Не удалось сохранить настройки:\n%1").arg(error));
}

} // namespace

void TZanForm::showContextSearch(const QString& caption, bool wholeClassifier) {
    if (!ContextFinding)
        return;
    ContextFinding->setWindowTitle(caption);
    // CollectCodeSets may make undo available, so the flag is read first and only an undo that was
    // off is switched back off; an undo that was already available stays.
    const bool undoWasAvailable = m_work->undoAvailable();
    m_work->CollectCodeSets();
    // Opening the dialog is no change of the list to undo.
    if (!undoWasAvailable)
        m_work->setUndoAvailable(false);
    // MSearchClick passes true ("Контекстный поиск"); MSearchCClick passes false ("Поиск в
    // найденном").
    ContextFinding->WholeClassifier = wholeClassifier;
    // The box starts from the choice stored for this classifier table; this loaded value is what
    // the choice is compared against after the dialog closes.
    const bool wordForms = WordFormsSetting::load(*m_settings, m_session.ClassifierTable);
    ContextFinding->WordForms->setChecked(wordForms);
    ContextFinding->FormActivate();
    dialogPlatform().runModal(ContextFinding);
    // The box is read only after runModal returns, so the stored choice is the one the dialog was
    // closed with.
    rememberWordForms(*m_settings, m_session.ClassifierTable, wordForms,
                      ContextFinding->WordForms->isChecked());
}

void TZanForm::createSearch() {
    // Every menu handler below forwards to m_search only when it exists, so a click before
    // createSearch does nothing.
    m_search =
        std::make_unique<CodeSearch>(*m_work, m_session.probeQuery, m_session.ClassifierIndex);
    // Returns false without touching `typed` when the dialog is not accepted; a fresh TSearch is
    // built on each call.
    m_search->askText = [this](const QString& caption, const QString& label, QString& typed) {
        TSearch dialog(this);
        dialog.setWindowTitle(caption);
        dialog.Label1->setText(label);
        if (dialogPlatform().runModal(&dialog) != QDialog::Accepted)
            return false;
        typed = dialog.typedText();
        return true;
    };
    m_search->askNames = [this](const QString& caption, const QString& label, QString& typed,
                                bool& wordForms) {
        TSearch dialog(this);
        dialog.setWindowTitle(caption);
        dialog.Label1->setText(label);
        const QString table = m_session.ClassifierTable;
        // The remembered choice is read again on every call, so a change made in the context
        // dialog is offered here too.
        const bool remembered = WordFormsSetting::load(*m_settings, table);
        dialog.offerWordForms(remembered);
        // A cancelled dialog stores nothing and leaves both `typed` and `wordForms` as they were.
        if (dialogPlatform().runModal(&dialog) != QDialog::Accepted)
            return false;
        typed = dialog.typedText();
        wordForms = dialog.wordForms();
        rememberWordForms(*m_settings, table, remembered, wordForms);
        return true;
    };
    // StatusPanels[2] has a fixed width, so the tooltip keeps a note that is too long for it
    // readable.
    m_search->tellSearched = [this](const QString& note) {
        setStatusText(2, note);
        StatusPanels[2]->setToolTip(note);
    };
    // The context dialog works on the working list with its own context query; its callback passes
    // both code sets and both counts straight to SaveCodeList.
    ContextFinding = new TContextFinding(
        *m_work, m_session.contextQuery, m_session.ClassifierIndex,
        [this](const CodeSet& unmarked, const CodeSet& marked, int codeCount, int markedCount) {
            SaveCodeList(unmarked, marked, codeCount, markedCount);
        },
        this);
    ContextFinding->setNamesIndex(m_namesIndex.get());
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
    showContextSearch(QStringLiteral("Контекстный поиск"), true);
}
void TZanForm::MSearchCClick() {
    showContextSearch(QStringLiteral("Поиск в найденном"), false);
}
void TZanForm::ResetSearch() {
    if (m_search)
        m_search->ResetSearch();
}

} // namespace zedo
