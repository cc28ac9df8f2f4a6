#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct pg_conn;

namespace zedo {

// A connection to a PostgreSQL server through libpq. The connection string is
// PostgreSQL's own (a postgresql:// address or "host=… dbname=…"); the password
// never comes from it but from ~/.pgpass or PGPASSWORD, as libpq reads them.
// Every value is bound: a statement names $1…$n and gets exactly n values.
class PgConnection {
public:
    // The rows of one statement, every value as text (NULL as an empty string).
    struct Rows {
        QStringList columns;
        std::vector<QStringList> values;
    };

    PgConnection();
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // True when the setting names a server rather than a file.
    static bool isConnectionString(const QString& setting);
    // True when the string carries a secret, a password of any kind in any spelling
    // (refused: it would sit in ZEDO.ini), or may carry one and cannot be read.
    static bool hasPassword(const QString& connection);
    // "база <db> на <host>:<port>" for messages, from the string alone; never the password.
    static QString describe(const QString& connection);

    // Connects; throws DbError naming the server and the reason. A string with a
    // password is refused without connecting.
    void open(const QString& connection);
    void close();
    bool isOpen() const;
    // describe() of the string opened last.
    QString serverName() const;

    // Runs one statement with its values bound; throws DbError (the server's
    // message) when refused or when the connection is lost. A lost connection is
    // opened again by the next statement. Outside a transaction a statement that
    // only reads (SELECT) is run once more on a fresh connection when the server
    // was lost under it: nothing of it can have taken effect twice.
    Rows exec(const QString& sql, const QStringList& values = {});
    // exec() for statements whose rows nobody reads; returns the count of rows
    // changed. Outside a transaction it is a transaction of its own, so that it is
    // made again on a fresh connection when the server was lost before its commit.
    qint64 execute(const QString& sql, const QStringList& values = {});

    // Runs the statements as one transaction, the whole of it once more on a fresh
    // connection when the connection was lost before the commit (the server then
    // undid it). A loss at the commit itself is not retried: whether it took effect
    // is unknown. Inside a transaction already begun, the statements simply run.
    void transaction(const std::function<void()>& statements);

    // One transaction: begin(), then commit(); a throw in between leaves it to
    // rollback(), which never throws.
    void begin();
    void commit();
    void rollback() noexcept;

    // True when the last statement failed because the connection was lost.
    bool lost() const;
    // The server process of this connection (0 when closed), for tests that end it.
    int backendPid() const;

private:
    Rows run(const QByteArray& sql, const QStringList& values);
    bool inTransaction() const;

    struct ConnDeleter {
        void operator()(pg_conn* c) const;
    };
    std::unique_ptr<pg_conn, ConnDeleter> m_conn;
    QString m_connection;
    qint64 m_changed = 0; // rows changed by the last statement
};

} // namespace zedo
