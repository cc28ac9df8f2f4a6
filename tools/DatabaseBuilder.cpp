#include "tools/DatabaseBuilder.h"

#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace zedo {

namespace {

// The page cache while building: enough for the pages being filled and the
// index sorts, bounded whatever the size of the classifier.
constexpr int kCacheKib = 32 * 1024;

bool syncFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

DatabaseBuilder::DatabaseBuilder(const QString& destination, const QByteArray& password)
    : m_destination(destination) {
    const QFileInfo dest(destination);
    // Folders this import creates go again if it fails.
    for (QString dir = dest.absolutePath(); !QFileInfo::exists(dir);) {
        m_createdFolders << dir;
        const QString parent = QFileInfo(dir).absolutePath();
        if (parent == dir)
            break;
        dir = parent;
    }
    if (!QDir().mkpath(dest.absolutePath())) {
        removeCreatedFolders();
        m_problem = QStringLiteral("не удалось создать папку");
        return;
    }
    m_temp = dest.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(m_temp);
    try {
        m_db = std::make_unique<Connection>();
        m_db->open(m_temp, Connection::Mode::Create, password);
        // The file is moved into place only when complete and synced, so a crash
        // mid-way can leave nothing to recover: no journal, no waiting for the disk.
        m_db->exec(QStringLiteral("PRAGMA journal_mode = OFF"));
        m_db->exec(QStringLiteral("PRAGMA synchronous = OFF"));
        m_db->exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        m_db->exec(QStringLiteral("PRAGMA cache_size = -%1").arg(kCacheKib));
        m_db->exec(QStringLiteral("BEGIN"));
    } catch (const DbError& e) {
        stop(e.message());
    }
}

DatabaseBuilder::~DatabaseBuilder() {
    if (!m_committed)
        discard();
}

void DatabaseBuilder::exec(const QString& sql) {
    if (failed())
        return;
    try {
        m_db->exec(sql);
    } catch (const DbError& e) {
        stop(e.message());
    }
}

void DatabaseBuilder::prepareInsert(const QString& table, const QStringList& columns,
                                    int integerColumn) {
    if (failed())
        return;
    m_insert.reset();
    QStringList marks;
    for (qsizetype i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    try {
        m_insert = std::make_unique<Statement>(
            *m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                       .arg(table, columns.join(u", "), marks.join(u", ")));
    } catch (const DbError& e) {
        stop(e.message());
    }
    m_integerColumn = integerColumn;
}

int DatabaseBuilder::toInt(QByteArrayView utf8, bool* ok) {
    // Levels are a digit or two: only anything else goes through QString.
    if (!utf8.isEmpty() && utf8.size() <= 9) {
        int value = 0;
        bool digits = true;
        for (const char c : utf8) {
            digits = digits && c >= '0' && c <= '9';
            value = value * 10 + (c - '0');
        }
        if (digits) {
            *ok = true;
            return value;
        }
    }
    return QString::fromUtf8(utf8).trimmed().toInt(ok);
}

void DatabaseBuilder::insert(const std::vector<QByteArrayView>& row) {
    if (failed())
        return;
    // The texts stay where they are until the step has run, so SQLite need not copy them.
    try {
        for (int c = 0; c < int(row.size()); ++c) {
            const QByteArrayView t = row[std::size_t(c)];
            if (c == m_integerColumn) {
                bool ok = false;
                m_insert->bindInt(toInt(t, &ok));
            } else if (t.isEmpty() && c > 3) {
                // Only descriptions may be NULL: a top-level code's parent is the empty
                // text, so that "REL_KOD = ''" finds the top level.
                m_insert->bindNull();
            } else {
                m_insert->bindStaticText(t.data(), int(t.size()));
            }
        }
        m_insert->execute();
        m_insert->reset();
    } catch (const DbError& e) {
        stop(e.message());
    }
}

void DatabaseBuilder::stop(const QString& problem) {
    discard();
    m_problem = problem;
}

void DatabaseBuilder::discard() {
    if (m_problem.isEmpty())
        m_problem = QStringLiteral("импорт прерван");
    m_insert.reset();
    m_db.reset();
    if (!m_temp.isEmpty()) {
        QFile::remove(m_temp);
        m_temp.clear();
    }
    removeCreatedFolders();
}

void DatabaseBuilder::removeCreatedFolders() {
    for (const QString& dir : std::as_const(m_createdFolders))
        QDir().rmdir(dir);
    m_createdFolders.clear();
}

bool DatabaseBuilder::commit() {
    if (failed())
        return false;
    m_insert.reset();
    try {
        m_db->exec(QStringLiteral("COMMIT"));
        m_db->close();
    } catch (const DbError& e) {
        stop(e.message());
        return false;
    }
    m_db.reset();
    // Built without waiting for the disk, so the whole file reaches it now, before
    // its name can.
    if (!syncFile(m_temp)) {
        stop(QStringLiteral("не удалось сбросить файл на диск"));
        return false;
    }
    // rename() replaces an older database in one step.
    if (std::rename(QFile::encodeName(m_temp).constData(),
                    QFile::encodeName(m_destination).constData()) != 0) {
        stop(QStringLiteral("не удалось записать файл"));
        return false;
    }
    m_committed = true;
    return true;
}

} // namespace zedo
