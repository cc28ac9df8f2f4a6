#include "core/Query.h"

#include "core/Connection.h"
#include "core/DbError.h"

#include <cstring>
#include <sqlite3.h>

namespace zedo {

namespace {

struct Statement {
    sqlite3_stmt* st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

void bind(sqlite3_stmt* st, int index, const QVariant& v) {
    if (v.isNull()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_bind_int64(st, index, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_bind_double(st, index, v.toDouble());
        break;
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, index, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    }
}

} // namespace

Query::Query(Connection* connection, QObject* parent) : QObject(parent), m_connection(connection) {}

Query::~Query() {
    dropCodeTables();
}

void Query::clear() {
    m_lines.clear();
    m_values.clear();
    dropCodeTables();
}

void Query::addLine(const QString& line) {
    m_lines << line;
}

void Query::addValue(const QVariant& value) {
    m_values << value;
}

QString Query::addCodeSet(const QStringList& codes) {
    if (!m_connection)
        throw DbError(QStringLiteral("Запрос без соединения"));
    const QString table = m_connection->createCodeTable(codes);
    m_codeTables << table;
    return QStringLiteral("(SELECT K FROM temp.%1)").arg(table);
}

void Query::dropCodeTables() {
    if (m_connection) {
        for (const QString& t : std::as_const(m_codeTables))
            m_connection->dropTempTable(t);
    }
    m_codeTables.clear();
}

void Query::open() {
    close();
    if (!m_connection || !m_connection->isOpen())
        throw DbError(QStringLiteral("База данных не открыта"));
    Statement s;
    const QByteArray text = sql().toUtf8();
    if (sqlite3_prepare_v2(m_connection->handle(), text.constData(), int(text.size()), &s.st,
                           nullptr) != SQLITE_OK)
        throw DbError(m_connection->lastError());
    for (int i = 0; i < m_values.size(); ++i)
        bind(s.st, i + 1, m_values[i]);
    const int n = sqlite3_column_count(s.st);
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << QString::fromUtf8(sqlite3_column_name(s.st, i));
    auto rows = std::make_shared<ResultSet>(names);
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        for (int i = 0; i < n; ++i) {
            const bool isNull = sqlite3_column_type(s.st, i) == SQLITE_NULL;
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s.st, i));
            rows->appendValue(p, p ? sqlite3_column_bytes(s.st, i) : 0, isNull);
        }
        rows->endRow();
    }
    if (rc != SQLITE_DONE)
        throw DbError(m_connection->lastError(), rc);
    m_rows = std::move(rows);
    resetPosition();
    notifyRows();
}

void Query::execute() {
    if (!m_connection || !m_connection->isOpen())
        throw DbError(QStringLiteral("База данных не открыта"));
    Statement s;
    const QByteArray text = sql().toUtf8();
    if (sqlite3_prepare_v2(m_connection->handle(), text.constData(), int(text.size()), &s.st,
                           nullptr) != SQLITE_OK)
        throw DbError(m_connection->lastError());
    for (int i = 0; i < m_values.size(); ++i)
        bind(s.st, i + 1, m_values[i]);
    int rc;
    while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        throw DbError(m_connection->lastError(), rc);
}

void Query::close() {
    if (!m_rows)
        return;
    m_rows.reset();
    resetPosition();
    notifyRows();
}

void Query::cloneFrom(const Query& other) {
    setRows(other.m_rows);
}

void Query::setRows(std::shared_ptr<const ResultSet> rows) {
    m_rows = std::move(rows);
    resetPosition();
    notifyRows();
}

void Query::resetPosition() {
    m_row = 0;
    m_bof = true;
    m_eof = isEmpty();
}

void Query::first() {
    m_row = 0;
    m_bof = true;
    m_eof = isEmpty();
    notifyCurrent();
}

void Query::last() {
    m_row = isEmpty() ? 0 : recordCount() - 1;
    m_eof = true;
    m_bof = isEmpty();
    notifyCurrent();
}

void Query::next() {
    if (isEmpty()) {
        m_eof = true;
        return;
    }
    if (m_row + 1 < recordCount()) {
        ++m_row;
        m_bof = false;
        m_eof = false;
        notifyCurrent();
    } else {
        m_eof = true;
    }
}

void Query::prior() {
    if (isEmpty()) {
        m_bof = true;
        return;
    }
    if (m_row > 0) {
        --m_row;
        m_bof = false;
        m_eof = false;
        notifyCurrent();
    } else {
        m_bof = true;
    }
}

void Query::setRecNo(int recNo) {
    if (isEmpty())
        return;
    m_row = qBound(0, recNo - 1, recordCount() - 1);
    m_bof = m_eof = false;
    notifyCurrent();
}

void Query::moveBy(int n) {
    if (isEmpty())
        return;
    const int target = m_row + n;
    m_bof = target < 0;
    m_eof = target >= recordCount();
    m_row = qBound(0, target, recordCount() - 1);
    notifyCurrent();
}

int Query::column(const QString& name) const {
    const int c = m_rows ? m_rows->columnIndex(name) : -1;
    if (c < 0)
        throw DbError(QStringLiteral("Поле %1 не найдено").arg(name));
    return c;
}

QString Query::fieldText(const QString& name) const {
    return fieldText(column(name));
}

qint64 Query::fieldInt(const QString& name) const {
    return fieldInt(column(name));
}

QString Query::fieldText(int position) const {
    if (isEmpty())
        throw DbError(QStringLiteral("Нет текущей записи"));
    if (position < 0 || position >= fieldCount())
        throw DbError(QStringLiteral("Нет поля с номером %1").arg(position));
    return m_rows->text(m_row, position);
}

qint64 Query::fieldInt(int position) const {
    if (isEmpty())
        throw DbError(QStringLiteral("Нет текущей записи"));
    if (position < 0 || position >= fieldCount())
        throw DbError(QStringLiteral("Нет поля с номером %1").arg(position));
    return m_rows->integer(m_row, position);
}

bool Query::locate(const QString& columnName, const QString& value, bool partial,
                   Qt::CaseSensitivity cs) {
    if (isEmpty())
        return false;
    const int c = column(columnName);
    const QByteArray v = value.toUtf8();
    for (int r = 0; r < recordCount(); ++r) {
        int len = 0;
        const char* p = m_rows->data(r, c, &len);
        bool hit;
        if (cs == Qt::CaseSensitive) {
            hit = partial ? (len >= v.size() && std::memcmp(p, v.constData(), v.size()) == 0)
                          : (len == v.size() && std::memcmp(p, v.constData(), len) == 0);
        } else {
            const QString text = QString::fromUtf8(p, len);
            hit = partial ? text.startsWith(value, Qt::CaseInsensitive)
                          : text.compare(value, Qt::CaseInsensitive) == 0;
        }
        if (hit) {
            m_row = r;
            m_bof = m_eof = false;
            notifyCurrent();
            return true;
        }
    }
    return false;
}

void Query::gotoBookmark(Bookmark b) {
    if (b >= 0 && b < recordCount()) {
        m_row = b;
        m_bof = m_eof = false;
        notifyCurrent();
    }
}

void Query::disableControls() {
    ++m_disabled;
}

void Query::enableControls() {
    if (m_disabled == 0)
        return;
    if (--m_disabled > 0)
        return;
    if (m_pendingRows) {
        m_pendingRows = false;
        m_pendingCurrent = false;
        emit rowsChanged();
        emit currentChanged();
    } else if (m_pendingCurrent) {
        m_pendingCurrent = false;
        emit currentChanged();
    }
}

void Query::notifyRows() {
    if (m_disabled) {
        m_pendingRows = true;
        return;
    }
    emit rowsChanged();
    emit currentChanged();
}

void Query::notifyCurrent() {
    if (m_disabled) {
        m_pendingCurrent = true;
        return;
    }
    emit currentChanged();
}

} // namespace zedo
