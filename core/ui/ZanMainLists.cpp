// Saving the working list to a list file with its catalogue entry.
#include "core/ui/ZanMain.h"

#include "catalogue/CatalogueEntry.h"
#include "catalogue/ui/Commentary.h"
#include "platform/Platform.h"
#include "platform/ui/DialogPlatform.h"
#include "worklist/CodeSet.h"

#include <QFileInfo>

namespace zedo {

void TZanForm::MLSaveClick() {
    m_work->CollectCodeSets();
    SaveCodeList(m_work->UnmarkedCodes(), m_work->MarkedCodes(), m_session.ADOQuery1.recordCount(),
                 m_work->MarkedCount);
}

void TZanForm::SaveCodeList(const CodeSet& unmarked, const CodeSet& marked, int codeCount,
                            int markedCount) {
    const QString file =
        platform().saveFileName(QStringLiteral("Запись списка на диск"), listStartFolder(),
                                QStringLiteral("*.lst (*.lst)"), QStringLiteral("lst"));
    if (file.isEmpty())
        return;
    // Nothing is created before the comment is given: closing the comment dialog
    // leaves the folder as it was.
    TComment comment(catalogue(), m_session.ClassifierTable, this);
    comment.Entry.setFile(file);
    comment.Entry.EntryType = CatalogueEntry::ListType;
    comment.Entry.UnselectText = unmarked.literal();
    comment.Entry.SelectText = marked.literal();
    comment.Entry.EntryCodeCount = codeCount;
    comment.Entry.EntryMarkedCount = markedCount;
    dialogPlatform().runModal(&comment);
}

QString TZanForm::listStartFolder() const {
    return QFileInfo(m_session.DatabasePath).absolutePath();
}

} // namespace zedo
