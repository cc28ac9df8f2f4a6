#pragma once

#include "core/RowStore.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

namespace zedo {

// The rows of an opened statement: either rows of its own, read once into a
// compact store, or a selection of rows of a shared store in a given order (a
// working list is a vector of row numbers into the rows of its classifier held
// once). Immutable once built; shared between a query and its clones.
class ResultSet {
public:
    explicit ResultSet(QStringList columns = {});
    // A selection: these rows of the store, in this order.
    ResultSet(std::shared_ptr<const RowStore> store, std::vector<std::uint32_t> rows);
    ResultSet(ResultSet&&) noexcept = default;
    ResultSet& operator=(ResultSet&&) noexcept = default;

    const QStringList& columns() const { return m_store->columns(); }
    int columnCount() const { return m_store->columnCount(); }
    int rowCount() const { return m_selection ? int(m_rows.size()) : m_store->rowCount(); }
    // Position of a column by name, letter case ignored; -1 when absent.
    int columnIndex(const QString& name) const;
    // The same, but a missing column throws DbError: for callers that index with it.
    int column(const QString& name) const;

    // A row or column outside the set throws DbError rather than reading past it.
    bool isNull(int row, int col) const { return m_store->isNull(storeRow(row, col), col); }
    QString text(int row, int col) const;
    qint64 integer(int row, int col) const;
    // The raw UTF-8 bytes of a value (no copy).
    const char* data(int row, int col, int* len) const {
        return m_store->data(storeRow(row, col), col, len);
    }

    // The store the rows live in, and the number of a row there.
    const std::shared_ptr<const RowStore>& store() const { return m_store; }
    std::uint32_t storeRow(int row) const {
        return m_selection ? m_rows[std::size_t(row)] : std::uint32_t(row);
    }
    // The row numbers of a selection in its order (empty for rows of its own).
    const std::vector<std::uint32_t>& selection() const { return m_rows; }
    bool isSelection() const { return m_selection; }

    // Building rows of its own: append one value per column, then endRow().
    // A selection cannot be added to.
    void appendValue(const char* utf8, int len, bool isNull);
    void appendValue(const QString& value);
    void endRow();

private:
    int storeRow(int row, int col) const {
        if (row < 0 || row >= rowCount() || col < 0 || col >= columnCount())
            outOfRange(row, col);
        return int(storeRow(row));
    }
    [[noreturn]] void outOfRange(int row, int col) const;
    RowStore& own();

    std::shared_ptr<const RowStore> m_store;
    std::vector<std::uint32_t> m_rows;
    bool m_selection = false;
};

} // namespace zedo
