#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

struct sqlite3;

namespace zedo {

// One database file opened through SQLCipher. A classifier database is keyed with
// the database password and opened read-only; the catalogue is plain and writable.
// Text comparison on every connection ignores letter case for Cyrillic as well as
// Latin: the NOCASE collation, LIKE, upper() and lower() are replaced by our own.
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
    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    // Runs statements that return no rows (no values; fixed text only). Throws DbError.
    void exec(const QString& sql);
    bool tableExists(const QString& name) const;

    // Fills a new temporary table with the codes and returns its name, so that a set
    // of any size reaches a statement as "IN (SELECT K FROM temp.<name>)".
    QString createCodeTable(const QStringList& codes);
    void dropTempTable(const QString& name);

    // Sizes the page cache so that a whole file of this size stays in memory.
    void setCacheForFileSize(qint64 bytes);

    QString lastError() const;

private:
    void registerFunctions();

    sqlite3* m_db = nullptr;
    QString m_path;
    int m_tempCounter = 0;
};

} // namespace zedo
