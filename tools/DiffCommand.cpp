/*
 * Compares a new edition of a classifier with the installed one, without changing either. runDiff
 * checks the table name, reads the edition's files and the settings, and loads the installed rows
 * into a ClassifierDiff through readInstalledClassifier. It then runs the importer's check on the
 * edition CSV, and a row observer feeds each parsed row into the same diff. compare runs only
 * after both sides are loaded. The result is written as CSV when the csv option is set and as text
 * otherwise.
 */
#include "tools/DiffCommand.h"

#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "platform/ConfigFolder.h"
#include "platform/SettingsStore.h"
#include "tools/AdminActions.h"
#include "tools/AdminCommand.h"
#include "tools/ClassifierDiff.h"
#include "tools/ClassifierImporter.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

namespace zedo {

bool readInstalledClassifier(const SettingsStore& settings, const QString& table,
                             ClassifierDiff& diff, QString& why) {
    const QString path = settings.classifierValue(table, QStringLiteral("Path"));
    // A table counts as missing when the settings have no entry, no Path, or a path that is not a
    // regular file.
    if (!settings.hasClassifier(table) || path.isEmpty() || !QFileInfo(path).isFile()) {
        why = QStringLiteral("классификатор %1 не установлен: сравнивать не с чем").arg(table);
        return false;
    }
    try {
        Connection db;
        db.open(path, Connection::Mode::ReadOnly, settings.databasePassword());
        diff.readInstalled(db, table);
    } catch (const DbError& e) {
        why = QStringLiteral("база классификатора %1 не читается: %2").arg(table, e.message());
        return false;
    }
    return true;
}

int runDiff(const AdminInvocation& call) {
    const QString& table = call.arguments[0];
    if (ClassifierIndexOf(table) < 0)
        return call.usageError(QStringLiteral("%1: нет такого классификатора").arg(table));
    EditionFiles files;
    // Any nonzero code from reading the edition files is returned unchanged.
    if (const int code = readEditionFiles(call, files); code != 0)
        return code;

    SettingsStore settings(settingsFilePath());
    if (!loadSettings(call, settings))
        return 1;
    ClassifierDiff diff;
    QString why;
    if (!readInstalledClassifier(settings, table, diff, why))
        return call.failure(why);
    // The new edition is read and checked as import would read it, into memory only.
    diff.expectEditionBytes(QFileInfo(files.csv).size());
    ClassifierImporter reader;
    reader.setEncoding(files.encoding);
    // Each row the check parses is passed to the diff as it is read; the observer holds diff by
    // reference, which stays valid for the whole call.
    reader.setRowObserver([&diff](QByteArrayView code, QByteArrayView name, QByteArrayView parent) {
        diff.addEdition(code, name, parent);
    });
    // If the check refuses the edition, nothing is compared or printed.
    if (!reader.check(table, files.csv))
        return call.failure(reader.error());
    diff.compare();
    if (call.options.isSet(QStringLiteral("csv")))
        diff.writeCsv(call.out);
    else
        diff.writeText(call.out);
    call.out.flush();
    return 0;
}

} // namespace zedo
