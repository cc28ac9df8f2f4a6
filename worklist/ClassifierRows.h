#pragma once

#include "core/ResultSet.h"
#include "core/SystemMemory.h"

#include <QString>
#include <QVariantList>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zedo {

class CodeSet;
class Connection;
class Statement;

// The rows of one classifier table the program has read, each held once, found by
// its code and ordered as the database orders codes (the NOCASE collation). A
// working list is a selection of these rows; rebuilding it, stepping a level or
// undoing reads from the database only the rows not held yet, and merges in memory.
// Codes are unique in a classifier table letter case ignored, so a code names one row.
class ClassifierRows {
public:
    using Rows = std::vector<std::uint32_t>;

    ClassifierRows();

    // The statements go to this connection and table (the classifier table's name).
    // Everything held is dropped when either changes or the connection is reopened.
    void use(const Connection& db, const QString& table, const QStringList& columns);
    // True when the rows held are those of this opening of the connection and table.
    bool serves(const Connection& db, const QString& table) const;
    void forget();

    const std::shared_ptr<const RowStore>& store() const { return m_constStore; }
    bool holds(const ResultSet& rows) const {
        return rows.isSelection() && rows.store() == m_constStore;
    }

    // Runs a statement of the table's rows ("SELECT * FROM <table> ..."), and returns
    // its rows in its order; rows already held are not copied again. Throws DbError.
    Rows read(const QString& sql, const QVariantList& values = {});
    // The held rows of these codes, and those not held read through one temporary
    // table; codes the classifier lacks are left out. Each row once, in no set order.
    Rows rowsOf(const CodeSet& first, const CodeSet* second = nullptr);
    // Room for this many more rows, so that the index of codes is sized once.
    void reserve(std::size_t rows);
    // Rows of the table read earlier (a snapshot of a list) are taken as held ones
    // straight into the held store: its memory for their bytes (RowStore::allocate),
    // then `count` rows whose values lie there, a value per column one row after
    // another. A code held already keeps its row, and the bytes of the one read are
    // left unused; the others are added. Appends each one's row to `out`, in order.
    char* allocate(std::size_t bytes);
    void adoptHeld(const RowStore::Value* values, std::size_t count, Rows& out);
    int codeColumn() const { return m_codeColumn; }
    // The row of a code, -1 when not held.
    int find(std::string_view code) const;
    // The codes of the set that no held row has, in its order, duplicates kept. The
    // codes are looked up a batch at a time, as adoptHeld does.
    QStringList notHeld(const CodeSet& codes) const;
    // The code of a held row.
    QString codeOf(std::uint32_t row) const;

    // True when row a's code sorts before row b's.
    bool less(std::uint32_t a, std::uint32_t b) const;
    // The rows in code order, each once. Rows of `current` (a selection of these rows
    // already in code order) keep their order and only the others are sorted, so a
    // rebuild that drops or adds few rows costs a pass.
    Rows ordered(const Rows& rows, const ResultSet* current) const;
    // A list of these rows in this order.
    std::shared_ptr<const ResultSet> selection(Rows rows) const;

    // Every row read stays held until the classifier changes, so a day of unrelated
    // lists would come to hold the whole table. True when the rows held are far more
    // than the `inUse` rows the lists still use, and many enough to be worth a copy.
    bool wantsCompaction(std::size_t inUse) const;
    // The memory below which held rows are never compacted.
    void setCompactionFloor(std::size_t bytes) { m_compactionFloor = bytes; }
    // Keeps only the rows of `inUse`: they are copied into a fresh store, and the
    // old one lives on only as long as some selection of it does, so no list anyone
    // shows loses a row. Returns each old row's number in the new store, -1 for a
    // row dropped. Linear in the rows kept and held.
    std::vector<std::int32_t> compact(const std::vector<const Rows*>& inUse);

private:
    // 16 bytes a held row: the ASCII flag shares the length's word.
    struct Key {
        std::uint64_t prefix; // the first eight folded bytes, big-endian
        std::uint32_t offset;
        std::uint32_t length : 31;
        std::uint32_t ascii : 1;
    };
    static void fold(std::string_view code, std::string& out, bool& ascii);
    std::string_view keyOf(std::uint32_t row) const {
        return std::string_view(m_keys.data() + m_index[row].offset, m_index[row].length);
    }
    std::uint32_t append(const Statement& statement);
    // An empty store and index, with room in the index for `rows` rows.
    void restart(std::size_t rows);
    // Finishes the row being added and indexes its code.
    std::uint32_t endRow();
    void remember(std::uint32_t row, std::string_view code);
    // Indexes the row under the folded code in m_scratch.
    void rememberFolded(std::uint32_t row, bool ascii, std::uint64_t hash);
    std::size_t slotOf(std::string_view key, std::uint64_t hash) const;
    void grow();
    void rehash(std::size_t slotCount);
    // Asks for the slot of a hash from memory ahead of its look-up.
    void prefetchSlot(std::uint64_t hash) const;

    const Connection* m_db = nullptr;
    quint64 m_generation = 0;
    QString m_table;
    int m_codeColumn = -1;
    std::shared_ptr<RowStore> m_store;
    std::shared_ptr<const RowStore> m_constStore;
    SystemString m_keys;       // folded codes back to back
    SystemVector<Key> m_index; // by row
    // Open addressing of rows by folded code. A slot keeps part of its code's hash
    // too, so that a probe past other codes compares no keys: each would be a read
    // from memory far away.
    struct Slot {
        std::int32_t row;
        std::uint32_t tag;
    };
    static constexpr Slot FreeSlot{-1, 0};
    static std::uint32_t tagOf(std::uint64_t hash) { return std::uint32_t(hash >> 32); }
    SystemVector<Slot> m_slots;
    std::string m_scratch;
    // Codes folded and hashed ahead of their look-ups, their slots asked for from
    // memory, so that the slots of a batch arrive together (adoptHeld, notHeld).
    struct Folded {
        std::uint32_t offset; // in keys
        std::uint32_t length;
        std::uint64_t hash;
        bool ascii;
    };
    struct Batch {
        std::vector<Folded> codes;
        std::string keys;
        std::string_view key(std::size_t i) const {
            return std::string_view(keys.data() + codes[i].offset, codes[i].length);
        }
        void clear() {
            codes.clear();
            keys.clear();
        }
    };
    // Folds the code into `scratch`, adds it to the batch and asks for its slot.
    void addToBatch(Batch& batch, std::string_view code, std::string& scratch) const;
    // The held row of a folded code, -1 when none.
    std::int32_t heldRow(std::string_view key, std::uint64_t hash) const {
        return m_slots.empty() ? -1 : m_slots[slotOf(key, hash)].row;
    }
    Batch m_batch;
    static constexpr std::size_t BatchCodes = 64;
    std::size_t m_compactionFloor;
};

} // namespace zedo
