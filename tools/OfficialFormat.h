#pragma once

#include "core/ClassifierEdition.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace zedo {

// The formats in which publishers ship classifiers, recognised by content, and the
// conversion of such a file into the program's own CSV shape for the import.
class OfficialFormat {
public:
    enum class Kind { OwnCsv, RosstatOkved, OkpdXml, Tnved };

    static Kind detect(const QString& path);
    // The format --format names: csv, okved-rosstat, okpd-xml, tnved; false for others.
    static bool fromName(const QString& name, Kind& kind);
    // The classifier table a publisher's format fills; empty for the own CSV shape.
    static QString table(Kind kind);
    static QString title(Kind kind);
    // Whether the format comes as several files (ТН ВЭД) and has dated rows.
    static bool isDated(Kind kind) { return kind == Kind::Tnved; }
    // Reads and checks the publisher's files and writes them as target in the own
    // CSV shape (UTF-8); date picks the rows in force of a dated format. False with
    // error naming the source file and its position.
    static bool convert(Kind kind, const QStringList& sources, const QDate& date,
                        const QString& target, QString* error);
    // What the files say of their edition: the date in a publisher's file name, the
    // version lines of the ТН ВЭД files; the import time is not filled in.
    static ClassifierEdition editionOf(Kind kind, const QStringList& sources, const QDate& date);
};

} // namespace zedo
