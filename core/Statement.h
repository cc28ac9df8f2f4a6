#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace zedo {

class Connection;

// One prepared statement of a connection, finalized on every way out. Values are
// bound in the order of the "?" marks, each bind checked; a step refuses to run
// while fewer or more values are bound than the statement has marks, since SQLite
// would silently read a missing one as NULL. Every refusal throws DbError.
//
// A statement run once per row: bind the row's values, step, reset, and bind again.
class Statement {
public:
    Statement(const Connection& connection, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    int parameterCount() const { return m_parameters; }
    int boundCount() const { return m_bound; }

    // Each binds the next mark. A null QVariant binds NULL; integers and booleans
    // bind as integers, doubles as reals, anything else as its text.
    void bind(const QVariant& value);
    void bindText(const QString& text);
    // The bytes are not copied: they must stay unchanged until the next step has run.
    void bindStaticText(const char* utf8, int length);
    // The same for bytes stored as a BLOB.
    void bindStaticBlob(const char* bytes, int length);
    void bindInt(qint64 value);
    void bindDouble(double value);
    void bindNull();
    void bindAll(const QVariantList& values);

    // True while there is a row; false when the statement is done.
    bool step();
    // Steps to the end, ignoring rows.
    void execute();
    // Ready to run again: the values are dropped and must be bound anew.
    void reset();

    // Columns of the current row.
    int columnCount() const;
    QString columnName(int column) const;
    bool isNull(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;
    // The column's UTF-8 bytes, valid until the next step; null for NULL.
    const char* data(int column, int* length) const;
    // A BLOB column's bytes, valid until the next step; null for NULL or no bytes.
    const char* blob(int column, int* length) const;

private:
    void checkBind(int rc);
    [[noreturn]] void fail(const QString& what, int rc) const;

    const Connection& m_connection;
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
    QString m_sql;
    int m_parameters = 0;
    int m_bound = 0;
    bool m_checked = false; // the count was checked since the last binding
};

} // namespace zedo
