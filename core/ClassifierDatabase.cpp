/*
 * Opens the two databases the program works with, and reads the classifier's deepest level. The
 * classifier database is opened read-only with a password and checked for its table. When it
 * cannot be opened, the engine's error is logged, and its code together with the file's shape
 * picks which of three messages the user sees. The catalogue is opened read-write, with a single
 * message on any failure and nothing logged. Each opener closes the connection first and again on
 * failure, so a false return leaves it closed.
 */
#include "core/ClassifierDatabase.h"

#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/ErrorLog.h"
#include "core/Query.h"
#include "platform/Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace zedo {

QString classifierMissingMessage() {
    return QStringLiteral("Завершение работы.\nКлассификатор отсутствует или поврежден!\n"
                          "Целесообразно восстановить БД с дистрибутивного диска.");
}

QString catalogueMissingMessage() {
    return QStringLiteral("База данных Catalog.mdb не найдена");
}

namespace {

const QString Restore = QStringLiteral("Целесообразно восстановить БД с дистрибутивного диска.");

// A file the cipher could have written: whole pages beginning with a salt, not a
// plain database nor zeros. Such a file that the key does not open was keyed with
// another password (or its first page is damaged, which the cipher cannot tell).
bool shapedLikeCipherFile(const QString& path) {
    QFile f(path);
    const qint64 size = f.size();
    // A file of zero size, a size that is not a whole number of cipher pages, or a file that will
    // not open is not taken for a keyed file.
    if (size <= 0 || size % Connection::CipherPageSize != 0 || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray salt = f.read(16);
    // A plain SQLite database begins with the text "SQLite format 3", so that header, a short read
    // or sixteen zero bytes each rule out a keyed file.
    return salt.size() == 16 && !salt.startsWith("SQLite format 3") && salt != QByteArray(16, '\0');
}

// What the user is told when the database cannot be opened, by its cause.
QString openFailureMessage(const QString& path, const DbError& e) {
    const QString file = QDir::toNativeSeparators(path);
    // The low byte of an extended SQLite result code is its primary code, so every NOTADB variant
    // reaches the password check.
    if ((e.code() & 0xff) == SQLITE_NOTADB && shapedLikeCipherFile(path))
        return QStringLiteral("Завершение работы.\nБаза классификатора %1 не открывается паролем "
                              "баз данных из настроек (значение Password раздела [ZEDO] в "
                              "ZEDO.ini).\nЕсли пароль верен, восстановите БД с "
                              "дистрибутивного диска.")
            .arg(file);
    if (e.damaged())
        return QStringLiteral("Завершение работы.\nБаза классификатора %1 повреждена!\n")
                   .arg(file) +
               Restore;
    return classifierMissingMessage();
}

} // namespace

bool OpenClassifierDatabase(Connection& connection, const QString& databasePath,
                            const QByteArray& password, int classifierIndex) {
    connection.close();
    const QString table = classifierInfo(classifierIndex).TableName;
    // A missing file is told in full; there is no cause of the engine's to log.
    if (databasePath.isEmpty() || !QFileInfo(databasePath).isFile()) {
        const QString missing =
            databasePath.isEmpty()
                ? QStringLiteral("в настройках не указан путь к его базе")
                : QStringLiteral("нет файла %1").arg(QDir::toNativeSeparators(databasePath));
        platform().message(
            QStringLiteral("Завершение работы.\nКлассификатор отсутствует: %1.\n").arg(missing) +
            Restore);
        return false;
    }
    try {
        connection.open(databasePath, Connection::Mode::ReadOnly, password);
        // A missing table is raised with SQLITE_CORRUPT, so openFailureMessage never takes it for
        // a wrong password.
        if (!connection.tableExists(table))
            throw DbError(QStringLiteral("В базе %1 нет таблицы %2")
                              .arg(QDir::toNativeSeparators(databasePath), table),
                          SQLITE_CORRUPT);
        connection.setCacheForFileSize(QFileInfo(databasePath).size());
    } catch (const DbError& e) {
        connection.close();
        ErrorLog::append(e.message());
        platform().message(openFailureMessage(databasePath, e));
        return false;
    }
    return true;
}

bool OpenCatalogue(Connection& connection, const QString& cataloguePath) {
    connection.close();
    try {
        connection.open(cataloguePath, Connection::Mode::ReadWrite);
        if (!connection.tableExists(QStringLiteral("Catalogue")))
            throw DbError(QStringLiteral("no table Catalogue"));
    } catch (const DbError&) {
        connection.close();
        platform().error(catalogueMissingMessage());
        return false;
    }
    return true;
}

int ReadDeepestLevel(Query& query, int classifierIndex) {
    // The query is closed and cleared first so that one left open by earlier use can be reused
    // here.
    query.close();
    query.clear();
    query.addLine(QStringLiteral("SELECT max(NUM_UR) FROM ") +
                  classifierInfo(classifierIndex).TableName);
    query.open();
    return int(query.fieldInt(0));
}

} // namespace zedo
