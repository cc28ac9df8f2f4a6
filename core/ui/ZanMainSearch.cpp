// The quick searches of the main window.
#include "core/ui/ZanMain.h"

#include "platform/Platform.h"
#include "platform/ui/DialogPlatform.h"
#include "search/CodeSearch.h"
#include "search/ui/SearchCode.h"

#include <QLabel>

namespace zedo {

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
void TZanForm::ResetSearch() {
    if (m_search)
        m_search->ResetSearch();
}

} // namespace zedo
