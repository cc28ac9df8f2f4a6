#include "catalogue/CatalogueSchema.h"
#include "catalogue/PostgresCatalogueStore.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/Connection.h"
#include "support/FakePlatform.h"
#include "support/PgTestSchema.h"
#include "support/TestFiles.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <set>

using namespace zedo;

namespace {

constexpr int Workers = 4;
constexpr int Steps = 750;

using Identity = std::pair<QString, QString>; // path, name

// What the workers expect to remain, from their result files.
struct Expected {
    std::map<Identity, QString> own;
    std::map<QString, std::set<QString>> shared; // name: each worker's last save
    int failures = 0;
    int waits = 0;
};

Expected readResults(const QStringList& files) {
    Expected expected;
    for (const QString& file : files) {
        for (const QByteArray& line : readFile(file).split('\n')) {
            const QStringList f = QString::fromUtf8(line).split(QLatin1Char('\t'));
            if (f[0] == QLatin1String("own") && f.size() == 4)
                expected.own[{f[1], f[2]}] = f[3];
            else if (f[0] == QLatin1String("shared") && f.size() == 3)
                expected.shared[f[1]].insert(f[2]);
            else if (f[0] == QLatin1String("failures") && f.size() == 2)
                expected.failures += f[1].toInt();
            else if (f[0] == QLatin1String("waits") && f.size() == 2)
                expected.waits += f[1].toInt();
        }
    }
    return expected;
}

// Runs the workers at once on the catalogue; their result files, or empty when one failed.
QStringList runWorkers(const QString& catalogue, const QString& folder) {
    std::vector<std::unique_ptr<QProcess>> workers;
    QStringList results;
    // Each worker opens its connection first; then all begin together.
    const QString start = QString::number(QDateTime::currentMSecsSinceEpoch() + 500);
    for (int w = 0; w < Workers; ++w) {
        results << folder + QStringLiteral("/worker%1.txt").arg(w);
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(ZEDO_CATALOGUE_STRESS),
                 {catalogue, QString::number(w), QString::number(Steps), results.back(), start});
        workers.push_back(std::move(p));
    }
    QElapsedTimer timer;
    timer.start();
    bool ok = true;
    // Only against a hang: on a loaded machine one operation alone may wait for the
    // others as long as a person would (the connection's busy timeout).
    constexpr qint64 Patience = 10 * 60 * 1000;
    for (auto& p : workers) {
        const int left = int(std::max<qint64>(1, Patience - timer.elapsed()));
        if (!p->waitForFinished(left)) {
            p->kill();
            p->waitForFinished();
            ADD_FAILURE() << "a worker did not finish in time";
            ok = false;
        } else if (p->exitStatus() != QProcess::NormalExit || p->exitCode() != 0) {
            ADD_FAILURE() << "a worker failed: " << p->exitCode();
            ok = false;
        }
    }
    std::cout << "[ timing   ] " << Workers << " workers x " << Steps
              << " operations: " << timer.elapsed() << " ms\n";
    return ok ? results : QStringList();
}

// Every identity once, every entry a worker left there with what it saved last, and
// each shared entry holding the last save of one of the workers.
void checkCatalogue(const std::vector<CatalogueEntry>& rows, const Expected& expected) {
    EXPECT_EQ(expected.failures, 0);
    std::map<std::tuple<QString, QString, QString, QString>, int> identities;
    std::map<Identity, QString> own;
    std::map<QString, QString> shared;
    for (const CatalogueEntry& e : rows) {
        ++identities[{e.Keyword, e.Path, e.Name, e.Ext}];
        if (e.Path == QLatin1String("/shared"))
            shared[e.Name] = e.Comment;
        else
            own[{e.Path, e.Name}] = e.Comment;
    }
    for (const auto& [identity, times] : identities)
        EXPECT_EQ(times, 1) << std::get<1>(identity).toStdString() << "/"
                            << std::get<2>(identity).toStdString();
    EXPECT_EQ(own, expected.own);
    ASSERT_EQ(shared.size(), expected.shared.size());
    for (const auto& [name, comment] : shared) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(expected.shared.count(name));
        EXPECT_TRUE(expected.shared.at(name).count(comment)) << comment.toStdString();
    }
    EXPECT_EQ(rows.size(), expected.own.size() + expected.shared.size());
}

} // namespace

// Several people saving, deleting and moving lists in one shared catalogue at once.
TEST(CatalogueConcurrencyTest, ProgramsChangingOneServerCatalogueAtOnceLoseAndDoubleNothing) {
    if (PgTestSchema::server().isEmpty())
        GTEST_SKIP() << PgTestSchema::NoServer;
    PgTestSchema schema;
    QTemporaryDir dir;
    const QStringList results = runWorkers(schema.connection(), dir.path());
    ASSERT_FALSE(results.isEmpty());

    PgConnection& db = schema.admin();
    db.execute(QStringLiteral("SET search_path = %1").arg(schema.name()));
    EXPECT_TRUE(db.exec(QStringLiteral("SELECT keyword, path, name, ext FROM catalogue "
                                       "GROUP BY keyword, path, name, ext HAVING count(*) > 1"))
                    .values.empty());
    PostgresCatalogueStore store(schema.connection());
    store.open();
    checkCatalogue(store.SelectAllEntries(), readResults(results));
}

// The same on the local catalogue file, which the program and zedo-admin, or two
// programs of one user, may write at once.
TEST(CatalogueConcurrencyTest, ProgramsChangingOneCatalogueFileAtOnceLoseAndDoubleNothing) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Catalog.db"));
    {
        Connection db;
        db.open(file, Connection::Mode::Create);
        createCatalogueSchema(db);
    }
    const QStringList results = runWorkers(file, dir.path());
    ASSERT_FALSE(results.isEmpty());
    // The workers did meet: some of them waited for another's write, however slowly
    // the machine ran them.
    EXPECT_GT(readResults(results).waits, 0);
    Connection db;
    db.open(file, Connection::Mode::ReadWrite);
    SqliteCatalogueStore store(db);
    checkCatalogue(store.SelectAllEntries(), readResults(results));
}
