#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace zedo {

// One saved list or report as the catalogue records it. An entry is identified
// by Keyword, Path, Name and Ext together.
struct CatalogueEntry {
    QString Keyword; // table name of the classifier the file belongs to
    QString Name;    // file name without folder and extension
    QString Ext;     // extension without the dot
    QString Path;    // folder of the file, normally without a trailing "/"
    QString CreateDate;
    QString CreateTime;
    QString Comment;
    qint32 CodeNum = 0;
    qint32 SelCodeNum = 0;
    QString Type; // ListType or ReportType

    static inline const QString ListType = QStringLiteral("List");
    static inline const QString ReportType = QStringLiteral("Report");

    // The ten columns as text, in the order of the catalogue table: Keyword, Name,
    // Ext, Path, CreateDate, CreateTime, Comment, CodeNum, SelCodeNum, Type.
    QStringList fields() const;
    // The entry of such a row; a count that is no number reads as 0.
    static CatalogueEntry fromFields(const QStringList& row);

    // Path, "/" unless Path already ends with one, Name, ".", Ext.
    QString fullFileName() const;
    // Splits a full file name: Ext after the last ".", Name between the last "/"
    // and that ".", Path before the last "/".
    static CatalogueEntry fromFileName(const QString& fullName);
    // CreateDate and CreateTime of this moment, in the formats the files and the
    // catalogue use (dd.MM.yyyy and H:mm:ss).
    void stamp(const QDateTime& moment);
    static QString dateText(const QDate& date);
    static QString timeText(const QTime& time);
};

} // namespace zedo
