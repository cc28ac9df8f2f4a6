#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

struct sqlite3;

namespace zedo {

// One database file opened through SQLCipher. A classifier database is keyed with
// the database password and opened read-only; the catalogue is plain and writable.
// Text comparison on every connection ignores letter case for Cyrillic as well as
// Latin: the NOCASE collation, LIKE, upper() and lower() are replaced by our own.
// LIKE also reads "ё" as "е"; words(query, text, ...) matches words in any form.
class Connection {
public:
    enum class Mode { ReadOnly, ReadWrite, Create };

    // The cipher page size every classifier database is written with; the reader
    // must use the same one.
    static constexpr int CipherPageSize = 16384;

    Connection() = default;
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Opens the file and reads its schema once, so that a missing file, a damaged
    // file or a wrong key fail here rather than at the first query. Throws DbError.
    void open(const QString& path, Mode mode, const QByteArray& key = {});
    void close();
    bool isOpen() const { return m_db != nullptr; }
    // True inside a transaction begun on this connection.
    bool inTransaction() const;
    // How long a statement waits for another connection's write lock: as long as a
    // person would wait for a save, as another program may hold the catalogue for
    // seconds on a busy machine.
    static constexpr int BusyTimeoutMs = 30000;
    // Told true when a statement begins to wait for another connection's lock and
    // false when it goes on or gives up, so that the user learns why nothing happens.
    // It runs inside the statement: it must return quickly and never throw. Kept
    // across openings.
    void setWaitNotice(std::function<void(bool waiting)> notice) {
        m_waitNotice = std::move(notice);
    }
    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }
    // Differs after every open, so that what was read through an earlier opening
    // (of this or another file) is known not to belong to this one.
    quint64 generation() const { return m_generation; }

    // Runs statements that return no rows (no values; fixed text only). Throws DbError.
    void exec(const QString& sql);
    bool tableExists(const QString& name) const;

    // Fills a new temporary table with the codes and returns its name, so that a set
    // of any size reaches a statement as "IN (SELECT K FROM temp.<name>)".
    QString createCodeTable(const QStringList& codes);
    void dropTempTable(const QString& name);

    // Sizes the page cache for a file of this size: all of a small file, a bounded
    // part of a large one, whose rows in use the program holds in its own memory.
    void setCacheForFileSize(qint64 bytes);
    static constexpr qint64 MaxCacheBytes = 16ll << 20;

    QString lastError() const;

private:
    friend class Statement;
    static int busyHandler(void* self, int count);
    // After every statement step: a wait that was told is over.
    void endWait() const;
    void tellWait(bool waiting) const;
    void registerFunctions();

    sqlite3* m_db = nullptr;
    QString m_path;
    int m_tempCounter = 0;
    quint64 m_generation = 0;
    std::function<void(bool)> m_waitNotice;
    mutable bool m_waiting = false;
};

} // namespace zedo
