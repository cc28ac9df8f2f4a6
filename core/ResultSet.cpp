/*
 * Reads values out of a RowStore and builds one: a set of its own appends to its private store,
 * while a selection maps its row numbers into a shared store.
 */
#include "core/ResultSet.h"

#include "core/DbError.h"

namespace zedo {

ResultSet::ResultSet(QStringList columns)
    : m_store(std::make_shared<RowStore>(std::move(columns))) {}

ResultSet::ResultSet(std::shared_ptr<const RowStore> store, std::vector<std::uint32_t> rows)
    : m_store(std::move(store)), m_rows(std::move(rows)), m_selection(true) {
    // Each selected row is checked once here, so later reads check only against the selection's
    // own size.
    for (const std::uint32_t r : m_rows) {
        if (int(r) >= m_store->rowCount())
            outOfRange(int(r), 0);
    }
}

int ResultSet::columnIndex(const QString& name) const {
    const QStringList& names = columns();
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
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

QString ResultSet::text(int row, int col) const {
    int length = 0;
    const char* p = data(row, col, &length);
    return QString::fromUtf8(p, qsizetype(length));
}

qint64 ResultSet::integer(int row, int col) const {
    int length = 0;
    const char* p = data(row, col, &length);
    // Text that is no number reads as 0, as QByteArray::toLongLong gives on failure.
    return QByteArray::fromRawData(p, qsizetype(length)).trimmed().toLongLong();
}

RowStore& ResultSet::own() {
    // Only a set of its own may grow; a selection's store is shared with others.
    if (m_selection)
        throw DbError(QStringLiteral("Выборка строк не дополняется"));
    // Rows of its own are built before the set is shared.
    return const_cast<RowStore&>(*m_store);
}

void ResultSet::appendValue(const char* utf8, int len, bool isNull) {
    own().appendValue(utf8, len, isNull);
}

void ResultSet::appendValue(const QString& value) {
    const QByteArray b = value.toUtf8();
    // A null QString is stored as NULL, an empty one as an empty value.
    appendValue(b.constData(), int(b.size()), value.isNull());
}

void ResultSet::endRow() {
    own().endRow();
}

} // namespace zedo
