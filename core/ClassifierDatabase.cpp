#include "core/ClassifierDatabase.h"

#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "platform/Platform.h"

#include <QFileInfo>

namespace zedo {

QString classifierMissingMessage() {
    return QStringLiteral("Завершение работы.\nКлассификатор отсутствует или поврежден!\n"
                          "Целесообразно восстановить БД с дистрибутивного диска.");
}

QString catalogueMissingMessage() {
    return QStringLiteral("База данных Catalog.mdb не найдена");
}

bool OpenClassifierDatabase(Connection& connection, const QString& databasePath,
                            const QByteArray& password, int classifierIndex) {
    connection.close();
    const QString table = classifierInfo(classifierIndex).TableName;
    try {
        connection.open(databasePath, Connection::Mode::ReadOnly, password);
        if (!connection.tableExists(table))
            throw DbError(QStringLiteral("no table ") + table);
        connection.setCacheForFileSize(QFileInfo(databasePath).size());
    } catch (const DbError&) {
        connection.close();
        platform().message(classifierMissingMessage());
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
    query.close();
    query.clear();
    query.addLine(QStringLiteral("SELECT max(NUM_UR) FROM ") +
                  classifierInfo(classifierIndex).TableName);
    query.open();
    return int(query.fieldInt(0));
}

} // namespace zedo
