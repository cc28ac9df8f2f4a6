// One of several programs changing one catalogue at once, for the concurrency test.
//   catalogue_stress CATALOGUE WORKER COUNT RESULT START
// CATALOGUE is a PostgreSQL connection string or a catalogue file. The worker makes
// COUNT changes, a fixed mix decided by WORKER and the step: entries of its own
// (new, saved again, deleted, moved, moved onto one of their names) and saves of
// entries every worker saves: a few saved over and over, and new ones each worker
// saves at the same step, so that the first saves meet. All workers begin at START
// (milliseconds since the epoch). RESULT receives what the worker expects to remain:
//   own <TAB> path <TAB> name <TAB> comment      an entry of its own
//   shared <TAB> name <TAB> comment              its last save of a shared entry
//   failures <TAB> n                             operations that reported a failure
//   waits <TAB> n                                statements that waited for another
//                                                worker's lock (catalogue file only)
#include "catalogue/PostgresCatalogueStore.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "support/FakePlatform.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <QThread>
#include <cstdio>
#include <map>
#include <memory>

using namespace zedo;

namespace {

constexpr int SharedEntries = 6;

int waits = 0;

CatalogueEntry entry(const QString& path, const QString& name, const QString& comment) {
    CatalogueEntry e;
    e.Keyword = QStringLiteral("OKVED");
    e.Path = path;
    e.Name = name;
    e.Ext = QStringLiteral("lst");
    e.Comment = comment;
    e.CodeNum = 10;
    e.SelCodeNum = 2;
    e.Type = CatalogueEntry::ListType;
    e.stamp(QDateTime(QDate(2025, 1, 1), QTime(12, 0, 0)));
    return e;
}

class Worker {
public:
    Worker(CatalogueStore& store, int number)
        : m_store(store), m_a(QStringLiteral("/w%1/a").arg(number)),
          m_b(QStringLiteral("/w%1/b").arg(number)), m_number(number) {}

    void step(int i) {
        switch (i % 6) {
        case 0:
            save(m_a, QStringLiteral("n%1").arg(i), QStringLiteral("c%1").arg(i));
            break;
        case 1:
            saveShared(i);
            break;
        case 2:
            if (const auto* key = pick(i * 7))
                save(key->first.first, key->first.second, QStringLiteral("u%1").arg(i));
            break;
        case 3:
            if (const auto* key = pick(i * 13))
                remove(*key);
            break;
        case 4:
            if (const auto* key = pick(i * 5))
                move(*key);
            break;
        case 5:
            // A namesake in the other folder, for a later move to land on.
            if (const auto* key = pick(i * 3))
                save(key->first.first == m_a ? m_b : m_a, key->first.second,
                     QStringLiteral("b%1").arg(i));
            break;
        }
    }

    void write(QTextStream& out) const {
        for (const auto& [key, comment] : m_own)
            out << "own\t" << key.first << '\t' << key.second << '\t' << comment << '\n';
        for (const auto& [name, comment] : m_shared)
            out << "shared\t" << name << '\t' << comment << '\n';
        out << "failures\t" << m_failures << '\n';
    }

private:
    using Key = std::pair<QString, QString>; // path, name

    const std::pair<const Key, QString>* pick(int seed) const {
        if (m_own.empty())
            return nullptr;
        auto it = m_own.begin();
        std::advance(it, seed % int(m_own.size()));
        return &*it;
    }
    void save(const QString& path, const QString& name, const QString& comment) {
        if (count(m_store.registerEntry(entry(path, name, comment))))
            m_own[{path, name}] = comment;
    }
    void saveShared(int i) {
        const int round = i / 6;
        const QString name = round % 2 == 0
                                 ? QStringLiteral("r%1").arg(round)
                                 : QStringLiteral("s%1").arg((round + m_number) % SharedEntries);
        const QString comment = QStringLiteral("w%1-%2").arg(m_number).arg(i);
        if (count(m_store.registerEntry(entry(QStringLiteral("/shared"), name, comment))))
            m_shared[name] = comment;
    }
    void remove(std::pair<const Key, QString> key) {
        if (count(m_store.deleteEntry(entry(key.first.first, key.first.second, key.second))))
            m_own.erase(key.first);
    }
    void move(std::pair<const Key, QString> key) {
        const QString to = key.first.first == m_a ? m_b : m_a;
        if (!count(m_store.moveEntry(entry(key.first.first, key.first.second, key.second), to)))
            return;
        m_own.erase(key.first);
        m_own[{to, key.first.second}] = key.second;
    }
    bool count(const CatalogueChange& change) {
        if (!change)
            ++m_failures;
        return change.ok();
    }

    CatalogueStore& m_store;
    const QString m_a;
    const QString m_b;
    const int m_number;
    std::map<Key, QString> m_own;
    std::map<QString, QString> m_shared;
    int m_failures = 0;
};

int run(CatalogueStore& store, const QStringList& args) {
    const int number = args[2].toInt();
    const int count = args[3].toInt();
    const QString result = args[4];
    // Connected: now wait for the others.
    const qint64 wait = args[5].toLongLong() - QDateTime::currentMSecsSinceEpoch();
    if (wait > 0)
        QThread::msleep(quint64(wait));
    Worker worker(store, number);
    for (int i = 0; i < count; ++i)
        worker.step(i);
    QFile file(result);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 3;
    QTextStream out(&file);
    worker.write(out);
    out << "waits\t" << waits << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: catalogue_stress CATALOGUE WORKER COUNT RESULT START\n");
        return 2;
    }
    FakePlatform platform;
    try {
        if (PgConnection::isConnectionString(args[1])) {
            PostgresCatalogueStore store(args[1]);
            store.open();
            return run(store, args);
        }
        Connection db;
        db.open(args[1], Connection::Mode::ReadWrite);
        db.setWaitNotice([](bool waiting) { waits += waiting ? 1 : 0; });
        SqliteCatalogueStore store(db);
        return run(store, args);
    } catch (const DbError& e) {
        std::fprintf(stderr, "catalogue_stress: %s\n", e.what());
        return 1;
    }
}
