#include "catalogue/CommentedEntry.h"

#include "catalogue/CatalogueStore.h"
#include "catalogue/ListFile.h"
#include "platform/Platform.h"

namespace zedo {

void CommentedEntry::setFile(const QString& fullName) {
    const CatalogueEntry parts = CatalogueEntry::fromFileName(fullName);
    EntryFile = fullName;
    EntryName = parts.Name;
    EntryPath = parts.Path;
    EntryExt = parts.Ext;
}

CommentedEntry::Outcome CommentedEntry::AppendReestr(const QString& comment, const QString& table,
                                                     CatalogueStore& catalogue,
                                                     const QDateTime& moment) const {
    if (EntryType == CatalogueEntry::ListType && !writeListFile(comment, table, moment))
        return Outcome::NotWritten;
    CatalogueEntry entry;
    entry.Keyword = table;
    entry.Name = EntryName;
    entry.Ext = EntryExt;
    entry.Path = EntryPath;
    entry.stamp(moment);
    entry.Comment = comment.trimmed();
    entry.CodeNum = EntryCodeCount;
    entry.SelCodeNum = EntryMarkedCount;
    entry.Type = EntryType;
    return catalogue.registerEntry(entry) ? Outcome::Saved : Outcome::NotRegistered;
}

bool CommentedEntry::writeListFile(const QString& comment, const QString& table,
                                   const QDateTime& moment) const {
    // A list file is Windows-1251: a character it cannot hold would come back as
    // something else, so the comment is refused before anything is written.
    if (!ListFile::canHold(comment)) {
        platform().message(QStringLiteral("В комментарии есть знаки, которые нельзя записать в "
                                          "файл списка: %1\nИзмените комментарий.")
                               .arg(ListFile::unwritableCharacters(comment)));
        return false;
    }
    ListFile::Values values;
    values.Base = table;
    values.Date = CatalogueEntry::dateText(moment.date());
    values.Comment = comment;
    values.Unselect = UnselectText;
    values.Select = SelectText;
    QString error;
    if (!ListFile::write(EntryFile, values, &error)) {
        platform().error(QStringLiteral("Список не записан в файл %1:\n%2").arg(EntryFile, error));
        return false;
    }
    return true;
}

} // namespace zedo
