/*
 * Wraps one SQLite prepared statement. The constructor prepares the SQL on the connection's
 * handle, the bind methods fill its marks in order, step runs it row by row, and reset readies it
 * for the next set of values. m_bound counts successful binds, and m_checked records whether step
 * has compared that count with the marks since the last bind, so the check runs once per run, not
 * once per row. Every error goes through fail, which throws DbError with SQLite's message and
 * extended code.
 */
#include "core/Statement.h"

#include "core/Connection.h"
#include "core/DbError.h"

#include <sqlite3.h>

namespace zedo {

Statement::Statement(const Connection& connection, const QString& sql)
    : m_connection(connection), m_db(connection.handle()), m_sql(sql) {
    // A connection without a handle is refused before SQLite is called.
    if (!m_db)
        throw DbError(QStringLiteral("База данных не открыта"));
    const QByteArray text = sql.toUtf8();
    const int rc = sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &m_st, nullptr);
    if (rc != SQLITE_OK)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db));
    // Text of blanks or comments only prepares to no statement at all.
    if (!m_st)
        fail(QStringLiteral("пустой запрос"), SQLITE_MISUSE);
    m_parameters = sqlite3_bind_parameter_count(m_st);
}

Statement::~Statement() {
    sqlite3_finalize(m_st);
}

void Statement::fail(const QString& what, int rc) const {
    throw DbError(what, rc);
}

// A failed bind reports the position it tried, counted from 1, and m_bound grows only on success;
// a third value bound to a statement with two marks gives SQLITE_RANGE and names the count of 2.
void Statement::checkBind(int rc) {
    if (rc != SQLITE_OK) {
        const QString reason =
            rc == SQLITE_RANGE ? QStringLiteral("в запросе только %1 параметров").arg(m_parameters)
                               : QString::fromUtf8(sqlite3_errstr(rc));
        fail(QStringLiteral("Значение %1 не передано в запрос (%2): %3")
                 .arg(m_bound + 1)
                 .arg(reason, m_sql),
             rc);
    }
    ++m_bound;
    // A new bind makes the next step check the count again.
    m_checked = false;
}

void Statement::bind(const QVariant& value) {
    if (value.isNull()) {
        bindNull();
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        // Bool and the integer types all go through toLongLong, so true binds 1 and an unsigned
        // value above the int range keeps its value.
        bindInt(value.toLongLong());
        break;
    case QMetaType::Double:
        bindDouble(value.toDouble());
        break;
    default:
        bindText(value.toString());
    }
}

void Statement::bindText(const QString& text) {
    // The bind uses SQLITE_TRANSIENT so that SQLite copies the bytes, because utf8 is freed when
    // the method returns.
    const QByteArray utf8 = text.toUtf8();
    // An empty QByteArray still has a valid pointer, so empty text stays text, not NULL.
    checkBind(
        sqlite3_bind_text(m_st, m_bound + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT));
}

void Statement::bindStaticText(const char* utf8, int length) {
    // A null pointer would bind NULL rather than the empty text.
    checkBind(sqlite3_bind_text(m_st, m_bound + 1, length > 0 ? utf8 : "", length, SQLITE_STATIC));
}

void Statement::bindStaticBlob(const char* bytes, int length) {
    // An empty blob also gets a non-null pointer, so it binds as a zero-length blob rather than
    // NULL.
    checkBind(sqlite3_bind_blob(m_st, m_bound + 1, length > 0 ? bytes : "", length, SQLITE_STATIC));
}

void Statement::bindInt(qint64 value) {
    checkBind(sqlite3_bind_int64(m_st, m_bound + 1, value));
}

void Statement::bindDouble(double value) {
    checkBind(sqlite3_bind_double(m_st, m_bound + 1, value));
}

void Statement::bindNull() {
    checkBind(sqlite3_bind_null(m_st, m_bound + 1));
}

void Statement::bindAll(const QVariantList& values) {
    for (const QVariant& v : values)
        bind(v);
}

bool Statement::step() {
    if (!m_checked) {
        // This runs on the first step after any bind; later steps of the same run skip it.
        if (m_bound != m_parameters)
            fail(QStringLiteral("Запросу нужно значений: %1, передано: %2: %3")
                     .arg(m_parameters)
                     .arg(m_bound)
                     .arg(m_sql),
                 SQLITE_MISUSE);
        m_checked = true;
    }
    const int rc = sqlite3_step(m_st);
    // Called after every sqlite3_step, whether that step gave a row, finished or failed.
    m_connection.endWait();
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        fail(QString::fromUtf8(sqlite3_errmsg(m_db)), sqlite3_extended_errcode(m_db));
    return false;
}

void Statement::execute() {
    // The loop stops when step returns false at SQLITE_DONE; an error throws out of it.
    while (step()) {
    }
}

void Statement::reset() {
    // The outcome of the last step was already reported by step().
    sqlite3_reset(m_st);
    // sqlite3_reset keeps bound values, so they are cleared as well and m_bound restarts at zero,
    // and the next run must bind every mark again.
    sqlite3_clear_bindings(m_st);
    m_bound = 0;
    m_checked = false;
}

int Statement::columnCount() const {
    return sqlite3_column_count(m_st);
}

QString Statement::columnName(int column) const {
    return QString::fromUtf8(sqlite3_column_name(m_st, column));
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(m_st, column) == SQLITE_NULL;
}

QString Statement::text(int column) const {
    int length = 0;
    const char* p = data(column, &length);
    // The null pointer of a NULL column gives a null QString rather than an empty one.
    return p ? QString::fromUtf8(p, length) : QString();
}

qint64 Statement::integer(int column) const {
    return sqlite3_column_int64(m_st, column);
}

const char* Statement::data(int column, int* length) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_st, column));
    // The length is read after the text, as SQLite asks: the conversion may change it.
    *length = p ? sqlite3_column_bytes(m_st, column) : 0;
    return p;
}

const char* Statement::blob(int column, int* length) const {
    const auto* p = static_cast<const char*>(sqlite3_column_blob(m_st, column));
    *length = p ? sqlite3_column_bytes(m_st, column) : 0;
    return p;
}

} // namespace zedo
