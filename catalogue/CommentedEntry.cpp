/*
 * Saves one list or report under the user's comment. For a list, AppendReestr first checks that
 * the file may be replaced and keeps its old bytes. It then writes the new list file and registers
 * the catalogue entry. If the catalogue refuses, the change goes to the refused callback, and a
 * list's file is restored or removed so that file and entry agree. A report gets only the
 * catalogue step. The name fields, filled by setFile or set directly, feed both steps.
 */
#include "catalogue/CommentedEntry.h"

#include "catalogue/CatalogueStore.h"
#include "catalogue/ListFile.h"
#include "core/ErrorLog.h"
#include "platform/Platform.h"
#include "platform/SafeFileWriter.h"

#include <QFile>
#include <QFileInfo>

namespace zedo {

void CommentedEntry::setFile(const QString& fullName) {
    // Example: "/d/x.lst" gives Path "/d", Name "x" and Ext "lst".
    const CatalogueEntry parts = CatalogueEntry::fromFileName(fullName);
    EntryFile = fullName;
    EntryName = parts.Name;
    EntryPath = parts.Path;
    EntryExt = parts.Ext;
}

CommentedEntry::Outcome CommentedEntry::AppendReestr(const QString& comment, const QString& table,
                                                     CatalogueStore& catalogue,
                                                     const QDateTime& moment) const {
    const bool list = EntryType == CatalogueEntry::ListType;
    if (list && !mayReplaceFile())
        return Outcome::NotWritten;
    // The file as it was, to be put back should the catalogue refuse the entry.
    std::optional<QByteArray> old;
    // The old file is read before anything is written: if it cannot be read, it could not be
    // restored, so the save stops here.
    if (list && QFileInfo::exists(EntryFile)) {
        QFile file(EntryFile);
        if (!file.open(QIODevice::ReadOnly)) {
            platform().error(QStringLiteral("Список не записан в файл %1:\nфайл не удалось "
                                            "прочитать")
                                 .arg(EntryFile));
            return Outcome::NotWritten;
        }
        old = file.readAll();
    }
    if (list && !writeListFile(comment, table, moment))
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
    // The catalogue changes only after the file is on disk, so a refusal can still be undone by
    // restoring the file.
    const CatalogueChange change = catalogue.registerEntry(entry);
    if (change)
        return Outcome::Saved;
    if (refused)
        refused(change);
    // A report file is not written here, so there is nothing to restore.
    if (!list)
        return Outcome::NotRegistered;
    // When no file existed before, old is empty and putBackFile removes the newly written one.
    putBackFile(old);
    return Outcome::NotWritten;
}

bool CommentedEntry::mayReplaceFile() const {
    // A missing file may always be written. An existing one needs both QFileInfo's writable flag
    // and the owner write bit; otherwise the user is asked.
    const QFileInfo file(EntryFile);
    // Its write permissions count even for whoever may write anything.
    if (!file.exists() || (file.isWritable() && (file.permissions() & QFileDevice::WriteOwner)))
        return true;
    // The user protected the file: only they can say that it may go.
    return platform().confirm(
        QStringLiteral("Файл %1 защищен от записи.\nЗаменить его?").arg(EntryFile));
}

void CommentedEntry::putBackFile(const std::optional<QByteArray>& old) const {
    QString error;
    // Only SafeFileWriter::writeFile fills error. After a failed QFile::remove it stays empty, and
    // the log text below substitutes its own wording.
    const bool back =
        old ? SafeFileWriter::writeFile(EntryFile, *old, &error) : QFile::remove(EntryFile);
    if (back) {
        platform().message(
            QStringLiteral("Список не записан: файл %1 оставлен как был.").arg(EntryFile));
        return;
    }
    // If the restore fails, the log keeps the reason and the user is told that the new file stays
    // while the catalogue keeps the previous entry.
    ErrorLog::append(
        QStringLiteral("%1: не удалось вернуть прежний файл списка: %2")
            .arg(EntryFile, error.isEmpty() ? QStringLiteral("файл не удален") : error));
    platform().error(
        QStringLiteral("Файл %1 записан, но в каталоге осталась прежняя запись.").arg(EntryFile));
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
    // The list file records only the date, while the catalogue entry also gets the time.
    values.Date = CatalogueEntry::dateText(moment.date());
    values.Comment = comment;
    values.Unselect = UnselectText;
    values.Select = SelectText;
    QString error;
    // On failure the user sees ListFile::write's reason, and AppendReestr returns NotWritten
    // without touching the catalogue.
    if (!ListFile::write(EntryFile, values, &error)) {
        platform().error(QStringLiteral("Список не записан в файл %1:\n%2").arg(EntryFile, error));
        return false;
    }
    return true;
}

} // namespace zedo
