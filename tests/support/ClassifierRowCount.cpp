// classifier-row-count SETTINGS TABLE: the number of rows of the classifier's table,
// read from the database the settings name, with their password; exit 1 when the
// database cannot be read. For script tests that look at an installation from outside.
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "platform/SettingsStore.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

using namespace zedo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: classifier-row-count SETTINGS TABLE\n");
        return 2;
    }
    SettingsStore settings(args[1]);
    if (!settings.load()) {
        std::fprintf(stderr, "%s: cannot be read\n", qPrintable(args[1]));
        return 1;
    }
    const int index = ClassifierIndexOf(args[2]);
    if (index < 0) {
        std::fprintf(stderr, "%s: no such classifier\n", qPrintable(args[2]));
        return 2;
    }
    const QString& table = classifierInfo(index).TableName;
    const QString path = settings.classifierValue(table, QStringLiteral("Path"));
    if (!QFileInfo(path).isFile()) {
        std::fprintf(stderr, "%s: no database file '%s'\n", qPrintable(table), qPrintable(path));
        return 1;
    }
    try {
        Connection db;
        db.open(path, Connection::Mode::ReadOnly, settings.databasePassword());
        Query q(&db);
        q.addLine(QStringLiteral("SELECT count(*) FROM ") + table);
        q.open();
        std::printf("%lld\n", static_cast<long long>(q.fieldInt(0)));
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(path), qPrintable(e.message()));
        return 1;
    }
    return 0;
}
