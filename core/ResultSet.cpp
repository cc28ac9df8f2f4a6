#include "core/ResultSet.h"

namespace zedo {

ResultSet::ResultSet(QStringList columns) : m_columns(std::move(columns)) {}

int ResultSet::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool ResultSet::isNull(int row, int col) const {
    return m_null[cell(row, col)];
}

const char* ResultSet::data(int row, int col, int* len) const {
    const std::size_t c = cell(row, col);
    *len = int(m_offsets[c + 1] - m_offsets[c]);
    return m_arena.data() + m_offsets[c];
}

QString ResultSet::text(int row, int col) const {
    int len = 0;
    const char* p = data(row, col, &len);
    return QString::fromUtf8(p, len);
}

qint64 ResultSet::integer(int row, int col) const {
    int len = 0;
    const char* p = data(row, col, &len);
    return QByteArray::fromRawData(p, len).trimmed().toLongLong();
}

void ResultSet::appendValue(const char* utf8, int len, bool isNull) {
    if (len > 0)
        m_arena.insert(m_arena.end(), utf8, utf8 + len);
    m_offsets.push_back(m_arena.size());
    m_null.push_back(isNull);
}

void ResultSet::appendValue(const QString& value) {
    const QByteArray b = value.toUtf8();
    appendValue(b.constData(), int(b.size()), value.isNull());
}

void ResultSet::endRow() {
    ++m_rows;
}

} // namespace zedo
