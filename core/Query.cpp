/*
 * Builds a statement from text lines and bound values, runs it through a Statement and copies
 * every row into a ResultSet that is then walked with a current row and BOF/EOF flags. Code tables
 * made by addCodeSet belong to the query until clear or destruction. Changes of the rows or of the
 * current row go through notifyRows or notifyCurrent, which hold the signals back while controls
 * are disabled.
 */
#include "core/Query.h"

#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Statement.h"

#include <cstring>

namespace zedo {

Query::Query(Connection* connection, QObject* parent) : QObject(parent), m_connection(connection) {}

Query::~Query() {
    // Drops the temporary code tables through the connection, so the connection must still exist
    // when the query is destroyed.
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
    // Closing first means a failed open leaves the query closed, and the grid has already been
    // told so.
    close();
    if (!m_connection || !m_connection->isOpen())
        throw DbError(QStringLiteral("База данных не открыта"));
    Statement s(*m_connection, sql());
    s.bindAll(m_values);
    const int n = s.columnCount();
    QStringList names;
    for (int i = 0; i < n; ++i)
        names << s.columnName(i);
    // Rows are read into a local set and take the query's place only after the last step, so an
    // error mid-read never leaves a half-filled result.
    auto rows = std::make_shared<ResultSet>(names);
    while (s.step()) {
        for (int i = 0; i < n; ++i) {
            const bool isNull = s.isNull(i);
            int length = 0;
            const char* p = s.data(i, &length);
            rows->appendValue(p, length, isNull);
        }
        rows->endRow();
    }
    m_rows = std::move(rows);
    resetPosition();
    notifyRows();
}

void Query::execute() {
    if (!m_connection || !m_connection->isOpen())
        throw DbError(QStringLiteral("База данных не открыта"));
    Statement s(*m_connection, sql());
    s.bindAll(m_values);
    s.execute();
}

void Query::close() {
    if (!m_rows)
        return;
    m_rows.reset();
    resetPosition();
    notifyRows();
}

void Query::cloneFrom(const Query& other) {
    // The rows are shared, not copied; this query starts from its own first row whatever the
    // other's position.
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
    // With 5 rows the last is row 4 and EOF is set; on an empty set the row is 0 and BOF is true
    // too.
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
    // At the last row, next only sets EOF and sends no signal: with 3 rows at row 2 it stays at
    // row 2.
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
    // recNo is 1-based and clamped: with 5 rows, 0 goes to row 0 and 9 to row 4.
    m_row = qBound(0, recNo - 1, recordCount() - 1);
    m_bof = m_eof = false;
    notifyCurrent();
}

void Query::moveBy(int n) {
    if (isEmpty())
        return;
    const int target = m_row + n;
    // The flags tell that the move overshot while the row itself is clamped: at row 2 of 5,
    // moveBy(-5) gives target -3, BOF true and row 0.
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
        // Case-sensitive matching compares the raw UTF-8 bytes without decoding; partial means the
        // value is a prefix of the column's bytes.
        if (cs == Qt::CaseSensitive) {
            hit = partial ? (len >= v.size() && std::memcmp(p, v.constData(), v.size()) == 0)
                          : (len == v.size() && std::memcmp(p, v.constData(), len) == 0);
        } else {
            // Ignoring case decodes each row's value to compare it as text.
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
    // A bookmark is a row index; the -1 of an empty set, or any index outside the current rows, is
    // ignored.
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
    // Disabling nests: only the enable matching the first disable sends signals, and an enable
    // without a disable does nothing.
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
