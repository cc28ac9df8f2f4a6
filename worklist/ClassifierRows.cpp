/*
 * Holds the rows read from one classifier table in a RowStore, each once, and finds them by
 * case-folded code through an open-addressed hash table: m_keys keeps the folded codes back to
 * back, m_index keeps one Key per row, and m_slots maps codes to row numbers. use binds a
 * connection, table and columns, and drops all that was held before. read, rowsOf and adoptHeld
 * add only rows whose code is not held yet, each through endRow or rememberFolded, so store rows
 * and index entries keep the same numbers. ordered sorts rows with less. compact copies the rows
 * still in use into a fresh store through restart.
 */
#include "worklist/ClassifierRows.h"

#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Statement.h"
#include "core/TextFold.h"
#include "worklist/CodeSet.h"

#include <algorithm>
#include <cstring>
#include <functional>

namespace zedo {

namespace {

// The column holding each row's code; use throws when the table has none, and the statement in
// rowsOf names it directly.
const QString CodeField = QStringLiteral("K_O_D");

// Held rows are compacted once they are this many times the rows in use: the copy
// then costs a fraction of the reading that filled them, and rows given up are
// read again only if a later list needs them.
constexpr std::size_t CompactionFactor = 2;

// The low bits pick the first slot to probe and the high 32 bits become the slot's tag, so one
// hash serves both.
std::uint64_t hashOf(std::string_view key) {
    return std::hash<std::string_view>{}(key);
}

// Big-endian, padded with zero bytes, so comparing two prefixes as integers orders them as their
// first eight bytes compare; for example "ab" gives 0x6162000000000000.
std::uint64_t prefixOf(std::string_view key) {
    std::uint64_t p = 0;
    for (std::size_t i = 0; i < 8; ++i)
        p = (p << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
    return p;
}

// Drops the temporary table of codes however the statement ends.
class CodeTable {
public:
    // Creates the temporary table on construction and drops it in the destructor, so it is dropped
    // even when read throws.
    CodeTable(const Connection& db, const QStringList& codes)
        : m_db(const_cast<Connection&>(db)), m_name(m_db.createCodeTable(codes)) {}
    ~CodeTable() { m_db.dropTempTable(m_name); }
    const QString& name() const { return m_name; }

private:
    Connection& m_db;
    QString m_name;
};

} // namespace

// Below this the held rows are left alone, however few are in use: a small
// classifier is held whole at little cost.
ClassifierRows::ClassifierRows() : m_compactionFloor(std::size_t(64) << 20) {}

// forget runs first so that no row or key of an earlier table or connection survives; the
// generation is recorded so that serves notices a reopened connection.
void ClassifierRows::use(const Connection& db, const QString& table, const QStringList& columns) {
    forget();
    m_db = &db;
    m_generation = db.generation();
    m_table = table;
    m_store = std::make_shared<RowStore>(columns);
    m_constStore = m_store;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns[c].compare(CodeField, Qt::CaseInsensitive) == 0)
            m_codeColumn = c;
    }
    if (m_codeColumn < 0)
        throw DbError(QStringLiteral("Поле %1 не найдено").arg(CodeField));
}

// A reopened connection has a new generation, so rows held from before it are no longer served.
bool ClassifierRows::serves(const Connection& db, const QString& table) const {
    return m_store && m_db == &db && m_generation == db.generation() && m_table == table;
}

void ClassifierRows::forget() {
    m_db = nullptr;
    m_generation = 0;
    m_table.clear();
    m_codeColumn = -1;
    m_store.reset();
    m_constStore.reset();
    m_keys.clear();
    m_index.clear();
    m_slots.clear();
}

// ASCII codes take a fast path that lowers only A–Z; any other byte sends the whole code through
// Qt's case folding. For example, "AB1" becomes "ab1" with ascii true. The flag lets less compare
// such keys bytewise.
void ClassifierRows::fold(std::string_view code, std::string& out, bool& ascii) {
    ascii = std::all_of(code.begin(), code.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    out.clear();
    if (ascii) {
        out.reserve(code.size());
        for (const char c : code)
            out += (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
        return;
    }
    const QByteArray folded =
        QString::fromUtf8(code.data(), qsizetype(code.size())).toCaseFolded().toUtf8();
    out.assign(folded.constData(), std::size_t(folded.size()));
}

// Linear probing; the mask needs a power-of-two slot count, which grow, reserve and restart keep.
// The tag is compared before the key, so probing past other codes reads no key bytes. The loop
// ends because the table is never more than half full.
std::size_t ClassifierRows::slotOf(std::string_view key, std::uint64_t hash) const {
    const std::size_t mask = m_slots.size() - 1;
    const std::uint32_t tag = tagOf(hash);
    for (std::size_t s = std::size_t(hash) & mask;; s = (s + 1) & mask) {
        const Slot& slot = m_slots[s];
        if (slot.row < 0 || (slot.tag == tag && keyOf(std::uint32_t(slot.row)) == key))
            return s;
    }
}

void ClassifierRows::grow() {
    rehash(m_slots.empty() ? 1024 : m_slots.size() * 2);
}

// Row numbers are indices into m_index, so every indexed row is placed again in the new slots.
void ClassifierRows::rehash(std::size_t slotCount) {
    m_slots.assign(slotCount, FreeSlot);
    for (std::uint32_t r = 0; r < m_index.size(); ++r) {
        const std::uint64_t hash = hashOf(keyOf(r));
        m_slots[slotOf(keyOf(r), hash)] = Slot{std::int32_t(r), tagOf(hash)};
    }
}

// For example, with 1000 rows held and 600 more asked for, the total is 1600 and needs 3200 slots,
// so 1024 doubles to 4096.
void ClassifierRows::reserve(std::size_t rows) {
    const std::size_t total = m_index.size() + rows;
    m_index.reserve(total);
    // Half full at most, as remember keeps it.
    std::size_t slotCount = m_slots.empty() ? 1024 : m_slots.size();
    while (slotCount < total * 2)
        slotCount *= 2;
    if (slotCount != m_slots.size())
        rehash(slotCount);
}

// Returns -1 when nothing is indexed or when the probe ends at a free slot.
int ClassifierRows::find(std::string_view code) const {
    if (m_slots.empty())
        return -1;
    std::string key;
    bool ascii = true;
    fold(code, key, ascii);
    return m_slots[slotOf(key, hashOf(key))].row;
}

void ClassifierRows::remember(std::uint32_t row, std::string_view code) {
    bool ascii = true;
    fold(code, m_scratch, ascii);
    rememberFolded(row, ascii, hashOf(m_scratch));
}

// keyOf(row) reads m_index[row], so row must be the index just pushed. When growing, rehash places
// the new row along with all the others. For example, with 1024 slots the 512th row is placed
// directly, and the 513th row makes the table grow to 2048.
void ClassifierRows::rememberFolded(std::uint32_t row, bool ascii, std::uint64_t hash) {
    m_index.push_back(Key{prefixOf(m_scratch), std::uint32_t(m_keys.size()),
                          std::uint32_t(m_scratch.size()), ascii});
    m_keys.append(std::string_view(m_scratch));
    // Half full at most, so that probes stay short.
    if ((m_index.size()) * 2 > m_slots.size())
        grow();
    else
        m_slots[slotOf(keyOf(row), hash)] = Slot{std::int32_t(row), tagOf(hash)};
}

// Copies every column of the statement's current row into the store, then indexes it.
std::uint32_t ClassifierRows::append(const Statement& s) {
    for (int c = 0; c < m_store->columnCount(); ++c) {
        int length = 0;
        const char* p = s.data(c, &length);
        m_store->appendValue(p, length, s.isNull(c));
    }
    return endRow();
}

std::uint32_t ClassifierRows::endRow() {
    const auto row = std::uint32_t(m_store->endRow());
    int length = 0;
    const char* code = m_store->data(int(row), m_codeColumn, &length);
    remember(row, std::string_view(code, std::size_t(length)));
    return row;
}

// A row whose code is already held returns its held number and is not copied again. A null code is
// looked up as an empty one. The column-count check refuses statements of another shape before any
// row is added.
ClassifierRows::Rows ClassifierRows::read(const QString& sql, const QVariantList& values) {
    if (!m_store || !m_db)
        throw DbError(QStringLiteral("База данных не открыта"));
    Statement s(*m_db, sql);
    s.bindAll(values);
    if (s.columnCount() != m_store->columnCount())
        throw DbError(QStringLiteral("Строки не той таблицы: %1").arg(sql));
    Rows rows;
    while (s.step()) {
        int length = 0;
        const char* code = s.data(m_codeColumn, &length);
        const int held = find(std::string_view(code ? code : "", std::size_t(length)));
        rows.push_back(held >= 0 ? std::uint32_t(held) : append(s));
    }
    return rows;
}

// All codes not held are fetched in one statement; codes the table lacks simply do not come back.
ClassifierRows::Rows ClassifierRows::rowsOf(const CodeSet& first, const CodeSet* second) {
    if (!m_store)
        throw DbError(QStringLiteral("База данных не открыта"));
    Rows rows;
    rows.reserve(std::size_t(first.size() + (second ? second->size() : 0)));
    QStringList missing;
    auto take = [&](std::string_view code) {
        const int held = find(code);
        if (held >= 0)
            rows.push_back(std::uint32_t(held));
        else
            missing << QString::fromUtf8(code.data(), qsizetype(code.size()));
    };
    auto takeAll = [&](const CodeSet& set) {
        // A set collected from held rows names them: no code needs looking up.
        const CodeSet::Derivation* d = set.derivation();
        // Row numbers are taken straight from the selection that derived the set, filtered by
        // selects, with no folding or hashing.
        if (d && holds(*d->rows)) {
            const Rows& selected = d->rows->selection();
            for (std::size_t r = 0; r < selected.size(); ++r) {
                if (d->selects(r))
                    rows.push_back(selected[r]);
            }
            return;
        }
        set.forEachUtf8(take);
    };
    takeAll(first);
    if (second)
        takeAll(*second);
    if (!missing.isEmpty()) {
        const CodeTable codes(*m_db, missing);
        const Rows fetched =
            read(QStringLiteral("SELECT * FROM ") + m_table +
                 QStringLiteral(" WHERE K_O_D IN (SELECT K FROM temp.") + codes.name() + u')');
        rows.insert(rows.end(), fetched.begin(), fetched.end());
    }
    return rows;
}

// Throws when no table is in use; otherwise the bytes come from the held store.
char* ClassifierRows::allocate(std::size_t bytes) {
    if (!m_store)
        throw DbError(QStringLiteral("База данных не открыта"));
    return m_store->allocate(bytes);
}

void ClassifierRows::addToBatch(Batch& batch, std::string_view code, std::string& scratch) const {
    bool ascii = true;
    fold(code, scratch, ascii);
    const std::uint64_t hash = hashOf(scratch);
    batch.codes.push_back(
        {std::uint32_t(batch.keys.size()), std::uint32_t(scratch.size()), hash, ascii});
    batch.keys += scratch;
    prefetchSlot(hash);
}

// The hash does not depend on the slot count, so hashes computed in the first pass stay valid when
// a row added in the second pass makes the table grow. A code repeated within the batch finds the
// row its first copy just added.
void ClassifierRows::adoptHeld(const RowStore::Value* values, std::size_t count, Rows& out) {
    const auto columns = std::size_t(m_store->columnCount());
    // Each code is folded and hashed once, and its slot asked for from memory before
    // any is looked up: the slots of the batch then arrive together, not one after
    // another, each a read from far away.
    m_batch.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const RowStore::Value& code = values[i * columns + std::size_t(m_codeColumn)];
        addToBatch(m_batch, std::string_view(code.data, std::size_t(code.length)), m_scratch);
    }
    for (std::size_t i = 0; i < count; ++i) {
        const Folded& f = m_batch.codes[i];
        const std::int32_t held = heldRow(m_batch.key(i), f.hash);
        if (held >= 0) {
            out.push_back(std::uint32_t(held));
            continue;
        }
        const RowStore::Value* row = values + i * columns;
        for (std::size_t c = 0; c < columns; ++c)
            m_store->appendHeld(row[c].data, row[c].length, row[c].null);
        const auto added = std::uint32_t(m_store->endRow());
        // rememberFolded reads the key from m_scratch.
        m_scratch.assign(m_batch.key(i));
        rememberFolded(added, f.ascii, f.hash);
        out.push_back(added);
    }
}

// Up to BatchCodes (64) slots are prefetched before their look-ups; the last lookUp handles the
// rest, or nothing when the set is empty.
QStringList ClassifierRows::notHeld(const CodeSet& codes) const {
    QStringList out;
    std::vector<std::string_view> batch;
    Batch folded;
    std::string scratch;
    const auto lookUp = [&] {
        for (std::size_t i = 0; i < batch.size(); ++i) {
            if (heldRow(folded.key(i), folded.codes[i].hash) < 0)
                out << QString::fromUtf8(batch[i].data(), qsizetype(batch[i].size()));
        }
        batch.clear();
        folded.clear();
    };
    codes.forEachUtf8([&](std::string_view code) {
        batch.push_back(code);
        addToBatch(folded, code, scratch);
        if (batch.size() == BatchCodes)
            lookUp();
    });
    lookUp();
    return out;
}

// Only a hint, and only the first probe slot is prefetched; with other compilers it does nothing.
void ClassifierRows::prefetchSlot(std::uint64_t hash) const {
#if defined(__GNUC__) || defined(__clang__)
    if (!m_slots.empty())
        __builtin_prefetch(&m_slots[std::size_t(hash) & (m_slots.size() - 1)]);
#else
    (void)hash;
#endif
}

QString ClassifierRows::codeOf(std::uint32_t row) const {
    int length = 0;
    const char* code = m_store->data(int(row), m_codeColumn, &length);
    return QString::fromUtf8(code, length);
}

// When both codes are ASCII, the integer prefixes decide, for example "ab" before "ac", and only
// equal prefixes compare whole folded keys; otherwise the raw codes go through textfold::compare.
bool ClassifierRows::less(std::uint32_t a, std::uint32_t b) const {
    const Key& ka = m_index[a];
    const Key& kb = m_index[b];
    if (ka.ascii && kb.ascii) {
        if (ka.prefix != kb.prefix)
            return ka.prefix < kb.prefix;
        return keyOf(a) < keyOf(b);
    }
    int la = 0, lb = 0;
    const char* ca = m_store->data(int(a), m_codeColumn, &la);
    const char* cb = m_store->data(int(b), m_codeColumn, &lb);
    return textfold::compare(ca, la, cb, lb) < 0;
}

// state has one byte per held row. Wanted marks the rows asked for, and Taken keeps duplicates
// out. For example, with current [a,c,e] and rows {e,b,a}, kept is [a,e], others is [b], and the
// merge gives [a,b,e]; c is dropped.
ClassifierRows::Rows ClassifierRows::ordered(const Rows& rows, const ResultSet* current) const {
    enum : unsigned char { Absent, Wanted, Taken };
    std::vector<unsigned char> state(std::size_t(m_store ? m_store->rowCount() : 0), Absent);
    for (const std::uint32_t r : rows)
        state[r] = Wanted;
    Rows kept;
    if (current && holds(*current)) {
        kept.reserve(rows.size());
        for (const std::uint32_t r : current->selection()) {
            if (state[r] == Wanted) {
                kept.push_back(r);
                state[r] = Taken;
            }
        }
    }
    Rows others;
    for (const std::uint32_t r : rows) {
        if (state[r] == Wanted) {
            others.push_back(r);
            state[r] = Taken;
        }
    }
    auto byCode = [this](std::uint32_t a, std::uint32_t b) { return less(a, b); };
    // Skips the sort when the rows already come in code order, as they do after read returns an
    // ordered statement.
    if (!std::is_sorted(others.begin(), others.end(), byCode))
        std::sort(others.begin(), others.end(), byCode);
    if (kept.empty())
        return others;
    Rows merged(kept.size() + others.size());
    // std::merge needs both inputs in byCode order: kept follows current's order, and current is
    // expected to be in code order already.
    std::merge(kept.begin(), kept.end(), others.begin(), others.end(), merged.begin(), byCode);
    return merged;
}

std::shared_ptr<const ResultSet> ClassifierRows::selection(Rows rows) const {
    return std::make_shared<const ResultSet>(m_constStore, std::move(rows));
}

// For example, with the default 64 MiB floor reached, 300000 held rows and 100000 in use,
// compaction is wanted because 300000 > 200000.
bool ClassifierRows::wantsCompaction(std::size_t inUse) const {
    return m_store && m_store->memoryUse() >= m_compactionFloor &&
           std::size_t(m_store->rowCount()) > CompactionFactor * inUse;
}

// Applies the same half-full rule as reserve, so adding `rows` rows never grows the table.
void ClassifierRows::restart(std::size_t rows) {
    m_store = std::make_shared<RowStore>(m_store->columns());
    m_constStore = m_store;
    m_keys.clear();
    m_index.clear();
    m_index.reserve(rows);
    std::size_t capacity = 1024;
    while (capacity < rows * 2)
        capacity *= 2;
    m_slots.assign(capacity, FreeSlot);
}

// The first pass marks each distinct row with -2 and counts them, so restart sizes the index once.
// The second pass copies the rows in first-seen order and re-indexes each through endRow. Rows
// that no list uses keep -1.
std::vector<std::int32_t> ClassifierRows::compact(const std::vector<const Rows*>& inUse) {
    if (!m_store)
        return {};
    // Held by this function until the copy is done; by the selections of it after.
    const std::shared_ptr<const RowStore> old = m_store;
    std::vector<std::int32_t> moved(std::size_t(old->rowCount()), -1);
    std::size_t kept = 0;
    for (const Rows* rows : inUse) {
        for (const std::uint32_t r : *rows) {
            if (moved[r] == -1) {
                moved[r] = -2;
                ++kept;
            }
        }
    }
    restart(kept);
    for (const Rows* rows : inUse) {
        for (const std::uint32_t r : *rows) {
            if (moved[r] != -2)
                continue;
            int length = 0;
            for (int c = 0; c < old->columnCount(); ++c) {
                const char* p = old->data(int(r), c, &length);
                m_store->appendValue(p, length, old->isNull(int(r), c));
            }
            moved[r] = std::int32_t(endRow());
        }
    }
    return moved;
}

} // namespace zedo
