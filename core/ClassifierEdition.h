#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace zedo {

class Connection;

// Where a classifier database came from, recorded when it was imported: the files,
// how they were read, the publisher's edition and when it was imported. Databases
// built before the record was kept have none and open all the same.
struct ClassifierEdition {
    QString source;   // the file names, without their folders
    QString format;   // how the files were read, in words
    QString edition;  // the publisher's date or version lines; empty when unknown
    QString asOf;     // the date whose rows were taken (dated formats), dd.MM.yyyy
    QString imported; // when the import ran, dd.MM.yyyy hh:mm

    static QString tableName() { return QStringLiteral("zedo_edition"); }
    static QStringList columns();
    // The record of the open database; nothing for one without a record.
    static std::optional<ClassifierEdition> read(const Connection& db);

    // "редакция от 01.12.2023", or "загружен 14.12.2026 10:00" when the publisher's
    // edition is unknown.
    QString shortText() const;
    // Everything, on one line, for the administration tool and the about box.
    QString longText() const;
};

} // namespace zedo
