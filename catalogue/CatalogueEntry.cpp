/*
 * Converts catalogue entries to and from their ten text columns and their full file names. It also
 * stamps the creation date and time in the catalogue's text formats. fields and fromFields use the
 * same column order, so a row written by fields reads back as the same entry. Counts that are not
 * numbers read back as 0.
 */
#include "catalogue/CatalogueEntry.h"

namespace zedo {

QStringList CatalogueEntry::fields() const {
    return {Keyword,
            Name,
            Ext,
            Path,
            CreateDate,
            CreateTime,
            Comment,
            QString::number(CodeNum),
            QString::number(SelCodeNum),
            Type};
}

CatalogueEntry CatalogueEntry::fromFields(const QStringList& row) {
    CatalogueEntry e;
    // QStringList::value gives an empty string past the end, so a short row leaves the missing
    // fields empty and the counts 0.
    e.Keyword = row.value(0);
    e.Name = row.value(1);
    e.Ext = row.value(2);
    e.Path = row.value(3);
    e.CreateDate = row.value(4);
    e.CreateTime = row.value(5);
    e.Comment = row.value(6);
    e.CodeNum = row.value(7).toInt();
    e.SelCodeNum = row.value(8).toInt();
    e.Type = row.value(9);
    return e;
}

QString CatalogueEntry::fullFileName() const {
    QString name = Path;
    if (!name.endsWith(u'/'))
        name += u'/';
    name += Name;
    // A file saved without an extension is found under its own name, not "name.".
    if (!Ext.isEmpty())
        name += u'.' + Ext;
    return name;
}

CatalogueEntry CatalogueEntry::fromFileName(const QString& fullName) {
    CatalogueEntry entry;
    // Example: in "/a/b.c/list" the last dot lies in the folder, before nameStart, so Name is
    // "list", Ext is empty and Path is "/a/b.c".
    const qsizetype slash = fullName.lastIndexOf(u'/');
    const qsizetype dot = fullName.lastIndexOf(u'.');
    const qsizetype nameStart = slash + 1;
    // With no slash, slash is -1 and nameStart is 0, so Path stays empty and the whole string is
    // the name.
    entry.Path = slash >= 0 ? fullName.left(slash) : QString();
    // Only a dot within the file name itself starts the extension.
    if (dot >= nameStart) {
        // A leading dot, as in "/x/.cfg", gives an empty Name and Ext "cfg".
        entry.Name = fullName.mid(nameStart, dot - nameStart);
        entry.Ext = fullName.mid(dot + 1);
    } else {
        entry.Name = fullName.mid(nameStart);
    }
    return entry;
}

void CatalogueEntry::stamp(const QDateTime& moment) {
    CreateDate = dateText(moment.date());
    CreateTime = timeText(moment.time());
}

QString CatalogueEntry::dateText(const QDate& date) {
    return date.toString(QStringLiteral("dd.MM.yyyy"));
}

QString CatalogueEntry::timeText(const QTime& time) {
    // H is not zero-padded, so the time prints as "9:05:07", not "09:05:07".
    return time.toString(QStringLiteral("H:mm:ss"));
}

} // namespace zedo
