/*
 * Runs the program's list and search statements straight through the SQLite C interface, on one
 * read-only connection set up with the program's key, page size and cache size. levelStep and
 * rebuild share listRows, which passes the codes through a temporary table; likeCodes and
 * likeNames share likeRows. Both row readers go through readAll, which touches one byte of every
 * value so that no fetch is skipped. loadNames and scanNames work as a pair: the first folds every
 * name into one buffer, and the second counts matches in that buffer. Every engine error becomes a
 * Failure through fail.
 */
#include "bench/BareEngine.h"

#include "bench/Scenario.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <sqlite3.h>

namespace zedo::bench {

namespace {
const QString CodeTable = QStringLiteral("bare_codes");
} // namespace

BareEngine::BareEngine(const QString& database, const QByteArray& password, int classifier)
    : m_table(classifierInfo(classifier).TableName) {
    // A constructor that throws never reaches the destructor, so the connection opened so far is
    // closed here before the exception goes on.
    try {
        open(database, password);
    } catch (...) {
        sqlite3_close_v2(m_db);
        throw;
    }
}

void BareEngine::open(const QString& database, const QByteArray& password) {
    if (sqlite3_open_v2(QFile::encodeName(database).constData(), &m_db, SQLITE_OPEN_READONLY,
                        nullptr) != SQLITE_OK)
        fail(database);
    // The key and page size as the program's connection sets them, or the file reads as noise.
    if (!password.isEmpty()) {
        if (sqlite3_key(m_db, password.constData(), int(password.size())) != SQLITE_OK)
            fail(QStringLiteral("key"));
        exec(QStringLiteral("PRAGMA cipher_page_size = %1").arg(Connection::CipherPageSize));
    }
    // This is the first statement that reads the file, so a key or page size that does not match
    // fails here rather than inside a timed step.
    exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
    // The cache the program gives its connection: the whole of a small file, a
    // bounded part of a large one.
    const qint64 cache =
        std::min(QFileInfo(database).size() + (2 << 20), Connection::MaxCacheBytes);
    exec(QStringLiteral("PRAGMA cache_size = -%1").arg(cache / 1024));
}

BareEngine::~BareEngine() {
    sqlite3_close_v2(m_db);
}

int BareEngine::levelStep(const QString& parent, const QStringList& marked) {
    return listRows(&parent, marked);
}

int BareEngine::rebuild(const QStringList& codes) {
    return listRows(nullptr, codes);
}

int BareEngine::listRows(const QString* parent, const QStringList& codes) {
    QString sql = QStringLiteral("SELECT * FROM %1 WHERE ").arg(m_table);
    if (parent)
        sql += QStringLiteral("REL_KOD = ?");
    // Without codes the program's statement has no IN part either.
    const bool withCodes = !codes.isEmpty() || !parent;
    if (withCodes) {
        fillCodeTable(codes);
        sql += (parent ? QStringLiteral(" or ") : QString()) +
               QStringLiteral("K_O_D IN (SELECT K FROM temp.%1)").arg(CodeTable);
    }
    sql += QStringLiteral(" ORDER BY K_O_D");
    int rows = 0;
    {
        Statement select = prepare(sql);
        QByteArray bound;
        if (parent) {
            bound = parent->toUtf8();
            sqlite3_bind_text(select.get(), 1, bound.constData(), int(bound.size()), SQLITE_STATIC);
        }
        rows = readAll(select.get(), sql);
    }
    // Dropped after every call, so the next create does not find the table already there.
    if (withCodes)
        exec(QStringLiteral("DROP TABLE temp.%1").arg(CodeTable));
    return rows;
}

void BareEngine::fillCodeTable(const QStringList& codes) {
    // As the program's code tables: NOCASE keys, so that IN compares as the column does.
    exec(QStringLiteral("CREATE TEMP TABLE %1 (K TEXT COLLATE NOCASE PRIMARY KEY)").arg(CodeTable));
    // One transaction for all the inserts instead of one for each row.
    exec(QStringLiteral("BEGIN"));
    {
        const QString sql =
            QStringLiteral("INSERT OR IGNORE INTO temp.%1 (K) VALUES (?)").arg(CodeTable);
        Statement insert = prepare(sql);
        for (const QString& code : codes) {
            const QByteArray utf8 = code.toUtf8();
            sqlite3_bind_text(insert.get(), 1, utf8.constData(), int(utf8.size()), SQLITE_STATIC);
            if (sqlite3_step(insert.get()) != SQLITE_DONE)
                fail(sql);
            // The reset lets the same statement be bound and stepped again for the next code.
            sqlite3_reset(insert.get());
        }
    }
    exec(QStringLiteral("COMMIT"));
}

// Steps to the end and fetches every column as text; the last byte of each non-empty value goes
// into m_sink. Any end other than SQLITE_DONE throws. Returns the number of rows.
int BareEngine::readAll(sqlite3_stmt* statement, const QString& sql) {
    const int columns = sqlite3_column_count(statement);
    int rows = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < columns; ++c) {
            const unsigned char* text = sqlite3_column_text(statement, c);
            const int bytes = sqlite3_column_bytes(statement, c);
            if (text && bytes > 0)
                m_sink += text[bytes - 1];
        }
    }
    if (rc != SQLITE_DONE)
        fail(sql);
    return rows;
}

int BareEngine::likeCodes(const QString& text) {
    return likeRows(QStringLiteral("SELECT K_O_D FROM %1 WHERE K_O_D LIKE ? ORDER BY K_O_D"), text);
}

int BareEngine::likeNames(const QString& text) {
    return likeRows(
        QStringLiteral("SELECT K_O_D, INTERPRET FROM %1 WHERE INTERPRET LIKE ? ORDER BY K_O_D"),
        text);
}

int BareEngine::likeRows(const QString& sql, const QString& text) {
    const QString statementText = sql.arg(m_table);
    Statement select = prepare(statementText);
    // The text wrapped for a contains match: "мол" becomes "%мол%".
    const QByteArray pattern = (u'%' + text + u'%').toUtf8();
    sqlite3_bind_text(select.get(), 1, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
    return readAll(select.get(), statementText);
}

QStringList BareEngine::contextSearch(const QString& text) {
    const QString sql = QStringLiteral("SELECT DISTINCT K_O_D FROM %1 WHERE INTERPRET LIKE ? "
                                       "OR GROUP_NAME LIKE ? OR ISKL LIKE ? ORDER BY K_O_D")
                            .arg(m_table);
    Statement select = prepare(sql);
    const QByteArray pattern = (u'%' + text + u'%').toUtf8();
    // The one pattern is bound to all three placeholders.
    for (int i = 1; i <= 3; ++i)
        sqlite3_bind_text(select.get(), i, pattern.constData(), int(pattern.size()), SQLITE_STATIC);
    QStringList found;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW)
        found << QString::fromUtf8(
            reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0)),
            sqlite3_column_bytes(select.get(), 0));
    if (rc != SQLITE_DONE)
        fail(sql);
    return found;
}

void BareEngine::loadNames() {
    const QString sql = QStringLiteral("SELECT INTERPRET FROM %1").arg(m_table);
    Statement select = prepare(sql);
    QString all;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
        all +=
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0)),
                              sqlite3_column_bytes(select.get(), 0));
        // One line per name; scanNames relies on this to count a name once.
        all += u'\n';
    }
    if (rc != SQLITE_DONE)
        fail(sql);
    // Folded once, after the join, so the scan folds only the needle.
    const QByteArray folded = all.toCaseFolded().toUtf8();
    m_names.assign(folded.constData(), std::size_t(folded.size()));
}

// Counts the lines that contain the needle, resuming after the next newline once a line has
// matched. For the buffer "abc\nbcbc\n" and the text "bc" the result is 2: the second line matches
// twice but is counted once.
int BareEngine::scanNames(const QString& text) const {
    const QByteArray needle = text.toCaseFolded().toUtf8();
    if (needle.isEmpty())
        return 0;
    const char* at = m_names.data();
    const char* const end = at + m_names.size();
    int count = 0;
    while (const void* hit =
               memmem(at, std::size_t(end - at), needle.constData(), std::size_t(needle.size()))) {
        ++count;
        // One count a name: the scan goes on at the next line.
        const char* after = static_cast<const char*>(hit) + needle.size();
        const void* lineEnd = memchr(after, '\n', std::size_t(end - after));
        // loadNames ends every name with a newline, so a hit always finds one; the break only
        // guards the end of the buffer.
        if (!lineEnd)
            break;
        at = static_cast<const char*>(lineEnd) + 1;
    }
    return count;
}

BareEngine::Statement BareEngine::prepare(const QString& sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
        fail(sql);
    // sqlite3_finalize is the deleter, so a statement is finalized on every path out, throws
    // included.
    return Statement(statement, sqlite3_finalize);
}

void BareEngine::exec(const QString& sql) {
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        fail(sql);
}

// With no connection handle, "open" is reported, since there is no connection to ask for a
// message.
void BareEngine::fail(const QString& what) const {
    throw Failure{
        QStringLiteral("bare engine: %1: %2")
            .arg(what, m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QStringLiteral("open"))};
}

} // namespace zedo::bench
