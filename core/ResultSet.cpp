#include "core/ResultSet.h"

#include "core/DbError.h"

#include <algorithm>
#include <cstring>

namespace zedo {

namespace {
constexpr std::size_t BlockSize = 1 << 20;
const char Empty[] = "";
} // namespace

ResultSet::ResultSet(QStringList columns) : m_columns(std::move(columns)) {}

int ResultSet::columnIndex(const QString& name) const {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (m_columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int ResultSet::column(const QString& name) const {
    const int c = columnIndex(name);
    if (c < 0)
        throw DbError(QStringLiteral("Поле %1 не найдено").arg(name));
    return c;
}

void ResultSet::outOfRange(int row, int col) const {
    throw DbError(QStringLiteral("Нет значения в строке %1, столбце %2").arg(row).arg(col));
}

const char* ResultSet::data(int row, int col, int* len) const {
    const Cell& c = m_cells[cell(row, col)];
    *len = int(c.length);
    return c.data;
}

QString ResultSet::text(int row, int col) const {
    const Cell& c = m_cells[cell(row, col)];
    return QString::fromUtf8(c.data, qsizetype(c.length));
}

qint64 ResultSet::integer(int row, int col) const {
    const Cell& c = m_cells[cell(row, col)];
    return QByteArray::fromRawData(c.data, qsizetype(c.length)).trimmed().toLongLong();
}

void ResultSet::appendValue(const char* utf8, int len, bool isNull) {
    const char* stored = Empty;
    if (len > 0) {
        const std::size_t n = std::size_t(len);
        if (n > m_blockFree) {
            // A value larger than a block gets a block of its own. Not zeroed: every
            // byte used is written first.
            const std::size_t size = std::max(n, BlockSize);
            m_blocks.push_back(std::unique_ptr<char[]>(new char[size]));
            m_next = m_blocks.back().get();
            m_blockFree = size;
        }
        std::memcpy(m_next, utf8, n);
        stored = m_next;
        m_next += n;
        m_blockFree -= n;
    }
    m_cells.push_back({stored, std::uint32_t(std::max(len, 0)), isNull});
}

void ResultSet::appendValue(const QString& value) {
    const QByteArray b = value.toUtf8();
    appendValue(b.constData(), int(b.size()), value.isNull());
}

void ResultSet::endRow() {
    ++m_rows;
}

} // namespace zedo
