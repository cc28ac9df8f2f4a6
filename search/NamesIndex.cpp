/*
 * Keeps a classifier table in memory: folded codes, names, parents, levels, per-row flags and a
 * word index over the name and description columns, in the table's code order. build reads on the
 * caller's thread; start reads on a background thread, and wait joins it and rethrows its failure
 * as DbError. An open-addressing hash maps folded codes to rows, and parents not yet read when
 * their child arrives are resolved after the last row. The searches fold the text, run memmem over
 * one arena of NUL-separated strings and filter the hits by parent, level, code prefix or section.
 */
#include "search/NamesIndex.h"

#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Statement.h"
#include "core/TextFold.h"
#include "core/WordQuery.h"
#include "search/ContextSearch.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <set>
#include <unordered_set>

namespace zedo {

namespace {

// Level of a row whose NUM_UR is null: the smallest int32, so such a row fails the Subtree test
// for any level above it.
constexpr std::int32_t NoLevel = std::numeric_limits<std::int32_t>::min();
// Bytes of folded name reserved a row.
constexpr std::size_t NameRoom = 256;

std::size_t hashOf(std::string_view folded) {
    return std::hash<std::string_view>{}(folded);
}

// The view points into the statement's current row and lasts only until the next step; NULL and an
// empty value both give an empty view and differ only through isNull.
std::string_view valueOf(Statement& s, int column, bool* isNull = nullptr) {
    int length = 0;
    const char* p = s.data(column, &length);
    if (isNull)
        *isNull = p == nullptr;
    return p ? std::string_view(p, std::size_t(length)) : std::string_view();
}

} // namespace

// ---- Arena ---------------------------------------------------------------------------

void NamesIndex::Arena::append(std::string_view value) {
    // Offsets are 32-bit: a classifier is far below 4 GB of text.
    if (bytes.size() + value.size() + 1 > std::numeric_limits<std::uint32_t>::max())
        throw DbError(QStringLiteral("Классификатор слишком велик"));
    // Each value is followed by a NUL and ends holds that NUL's offset, so a substring search over
    // the whole block cannot match across two rows.
    bytes.append(value);
    ends.push_back(std::uint32_t(bytes.size()));
    bytes.push_back('\0');
}

std::string_view NamesIndex::Arena::at(int row) const {
    const std::size_t r = std::size_t(row);
    const std::size_t from = start(r);
    // ends.at throws std::out_of_range for a row past the last.
    return std::string_view(bytes.data() + from, ends.at(r) - from);
}

std::size_t NamesIndex::Arena::memoryBytes() const {
    return bytes.size() + ends.size() * sizeof(std::uint32_t);
}

void NamesIndex::Arena::clear() {
    // Swapping with empty containers frees the capacity, which clear() would keep.
    decltype(bytes)().swap(bytes);
    decltype(ends)().swap(ends);
}

void NamesIndex::Sparse::append(std::uint32_t row, std::string_view value) {
    // Rows must come in ascending order: of() finds them by binary search.
    rows.push_back(row);
    values.append(value);
}

std::string_view NamesIndex::Sparse::of(int row) const {
    // The row must be one appended; for any other, lower_bound lands on the next larger stored row
    // and its value is returned.
    const auto at = std::lower_bound(rows.begin(), rows.end(), std::uint32_t(row));
    return values.at(int(at - rows.begin()));
}

std::size_t NamesIndex::Sparse::memoryBytes() const {
    return rows.size() * sizeof(std::uint32_t) + values.memoryBytes();
}

void NamesIndex::Sparse::clear() {
    std::vector<std::uint32_t>().swap(rows);
    values.clear();
}

// ---- Building ----------------------------------------------------------------------------

NamesIndex::~NamesIndex() {
    // Stops a running start() thread at its next cancel check before joining it.
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
}

void NamesIndex::clear() {
    m_foldedCodes.clear();
    m_names.clear();
    m_refolded.clear();
    m_orphans.clear();
    decltype(m_parents)().swap(m_parents);
    std::vector<std::pair<std::uint32_t, std::string>>().swap(m_pendingParents);
    decltype(m_levels)().swap(m_levels);
    decltype(m_flags)().swap(m_flags);
    decltype(m_hash)().swap(m_hash);
    m_words.clear();
}

QStringList NamesIndex::wordColumns(const QString& table) {
    // Group maps to the name column whatever the classifier, so it comes first; each description
    // column follows once, and an unknown table gives only the names. Okof gives INTERPRET, AMRT,
    // PRIM.
    QStringList columns{ContextSearch::regionColumn(0, ContextSearch::Group)};
    const int classifier = ClassifierIndexOf(table);
    for (int r = ContextSearch::Description; classifier >= 0 && r < ContextSearch::RegionCount;
         ++r) {
        const QString column = ContextSearch::regionColumn(classifier, ContextSearch::Region(r));
        if (!column.isEmpty() && !columns.contains(column))
            columns << column;
    }
    return columns;
}

namespace {

// The word columns the table has: a table without a description column still gives
// its names, and the context search scans it for that column.
QStringList presentColumns(Connection& connection, const QString& table,
                           const QStringList& wanted) {
    QStringList present;
    // SQLite's table_info returns one row per column, with the column's name in its second field.
    Statement info(connection, QStringLiteral("PRAGMA table_info(%1)").arg(table));
    while (info.step())
        present << info.text(1);
    QStringList columns;
    for (const QString& c : wanted) {
        // Names are matched without regard to case, and the first wanted column, the names, is
        // kept even when absent.
        if (c == wanted.first() || present.contains(c, Qt::CaseInsensitive))
            columns << c;
    }
    return columns;
}

} // namespace

void NamesIndex::reserve(std::size_t rows) {
    m_foldedCodes.ends.reserve(rows);
    m_names.ends.reserve(rows);
    // Room for names longer than most at once: a large block's untouched pages take
    // no memory, while growing it would hold the old block and a copy twice its size.
    m_names.bytes.reserve(rows * NameRoom);
    m_parents.reserve(rows);
    m_levels.reserve(rows);
    m_flags.reserve(rows);
    // The least power of two from 16 up that is at least twice the rows, so the table stays at
    // most half full and the probes can wrap with a mask: 1000 rows give 2048 slots.
    std::size_t capacity = 16;
    while (capacity < rows * 2)
        capacity *= 2;
    // A zero slot is empty; rows are stored as row + 1.
    m_hash.assign(capacity, 0);
}

void NamesIndex::read(Connection& connection, const QString& table) {
    // Starts from empty so a rebuild keeps nothing of the table read before.
    clear();
    const QStringList wordColumns =
        presentColumns(connection, table, NamesIndex::wordColumns(table));
    {
        // Sized once: growing vectors of half a million rows copies them over and over.
        Statement count(connection, QStringLiteral("SELECT count(*) FROM ") + table);
        // A count statement with no row reserves nothing; hashRow then grows the hash as rows
        // arrive.
        const std::size_t rows = count.step() ? std::size_t(count.integer(0)) : 0;
        reserve(rows);
        m_words.reset(wordColumns, rows);
    }
    // The order of the searches' results is the order the classifier sorts its codes in.
    // The description columns follow the four the names need.
    QString select = QStringLiteral("SELECT K_O_D, INTERPRET, REL_KOD, NUM_UR");
    for (qsizetype c = 1; c < wordColumns.size(); ++c)
        select += QStringLiteral(", ") + wordColumns[c];
    Statement s(connection,
                select + QStringLiteral(" FROM ") + table + QStringLiteral(" ORDER BY K_O_D"));
    std::string folded;
    const auto fold = [&folded](std::string_view value) -> const std::string& {
        folded.clear();
        textfold::foldUtf8(value.data(), value.size(), folded);
        return folded;
    };
    std::size_t rows = 0;
    while (s.step()) {
        // The cancel flag is read once every 4096 rows; the DbError it throws makes build and the
        // thread's catch leave an empty index.
        if ((++rows & 0xFFF) == 0 && m_cancel)
            throw DbError(QStringLiteral("Чтение классификатора прервано"));
        const std::size_t row = rows - 1;
        const std::string_view code = valueOf(s, 0);
        // fold writes into the one buffer folded, so each result is used before the next call. The
        // code as the table spells it is kept only when folding changes it, for code() to return.
        const bool refolded = fold(code) != code;
        if (refolded)
            m_refolded.append(std::uint32_t(row), code);
        // folded still holds the folded code here.
        m_foldedCodes.append(folded);
        // Must follow the append: hashRow reads the row's code back from m_foldedCodes.
        hashRow(int(row));
        bool noName = false, noParent = false;
        m_names.append(fold(valueOf(s, 1, &noName)));
        // Word column 0 is the name, which folded holds from the line above.
        m_words.add(row, 0, folded);
        // A parent already read is found at once; one later in code order is left pending.
        setParent(row, fold(valueOf(s, 2, &noParent)));
        m_levels.push_back(s.isNull(3) ? NoLevel : std::int32_t(s.integer(3)));
        m_flags.push_back(std::uint8_t((noName ? NoName : 0) | (noParent ? NoParent : 0) |
                                       (refolded ? Refolded : 0)));
        for (int c = 1; c < int(wordColumns.size()); ++c)
            m_words.add(row, c, fold(valueOf(s, 3 + c)));
    }
    m_words.finish();
    // Every code is hashed by now, so each pending parent present in the table is found.
    resolveParents();
    // No shrinking: copying the arenas again would cost more than their slack, whose
    // untouched pages take no memory.
}

void NamesIndex::hashRow(int row) {
    // Grows when the rows would fill more than half the slots: it doubles the table and rehashes
    // rows 0 to row - 1 before placing this one.
    if ((std::size_t(row) + 1) * 2 > m_hash.size()) {
        m_hash.assign(std::max<std::size_t>(16, m_hash.size() * 2), 0);
        for (int r = 0; r < row; ++r)
            hashRow(r);
    }
    const std::string_view code = m_foldedCodes.at(row);
    const std::size_t mask = m_hash.size() - 1;
    std::size_t slot = hashOf(code) & mask;
    // Linear probing, wrapping through the mask; with the table at most half full an empty slot
    // always ends the loop.
    while (m_hash[slot] != 0) {
        // Codes are unique up to letter case; should one repeat, the first row wins.
        if (m_foldedCodes.at(int(m_hash[slot] - 1)) == code)
            return;
        slot = (slot + 1) & mask;
    }
    m_hash[slot] = std::uint32_t(row + 1);
}

void NamesIndex::setParent(std::size_t row, std::string_view folded) {
    // An empty or NULL parent code marks a top-level row.
    if (folded.empty()) {
        m_parents.push_back(TopLevel);
        return;
    }
    const int at = positionOfFolded(folded);
    // Orphan stays when resolveParents cannot find the parent either; the folded parent code then
    // goes to m_orphans.
    m_parents.push_back(at >= 0 ? at : Orphan);
    if (at < 0)
        m_pendingParents.emplace_back(std::uint32_t(row), std::string(folded));
}

void NamesIndex::resolveParents() {
    // The pending rows are in ascending order, as m_orphans.append requires.
    for (const auto& [row, folded] : m_pendingParents) {
        const int at = positionOfFolded(folded);
        if (at >= 0)
            m_parents[row] = at;
        else
            m_orphans.append(row, folded);
    }
    std::vector<std::pair<std::uint32_t, std::string>>().swap(m_pendingParents);
}

// codeRow is the row of code, or -1. A resolved parent compares by row, a top-level row matches
// only the empty code, and an orphan compares its stored parent code, so a filter may name a
// parent absent from the table.
bool NamesIndex::parentIs(int row, std::string_view code, int codeRow) const {
    if (m_flags[std::size_t(row)] & NoParent)
        return false;
    const std::int32_t parent = m_parents[std::size_t(row)];
    if (parent >= 0)
        return parent == codeRow;
    if (parent == TopLevel)
        return code.empty();
    return m_orphans.of(row) == code;
}

void NamesIndex::build(Connection& connection, const QString& table) {
    // Stops and joins any start() thread first, so only this thread touches the members while
    // reading.
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
    m_cancel = false;
    m_error = nullptr;
    m_state = State::Building;
    try {
        read(connection, table);
    } catch (...) {
        // No m_error is set, so a later wait() does not rethrow this failure; the caller gets it
        // here.
        clear();
        m_state = State::Empty;
        throw;
    }
    m_state = State::Ready;
}

void NamesIndex::start(const QString& databasePath, const QByteArray& key, const QString& table) {
    m_cancel = true;
    if (m_thread.joinable())
        m_thread.join();
    m_cancel = false;
    clear();
    m_error = nullptr;
    m_state = State::Building;
    // The thread alone touches the members until wait() has joined it.
    m_thread = std::thread([this, databasePath, key, table] {
        try {
            Connection connection;
            connection.open(databasePath, Connection::Mode::ReadOnly, key);
            read(connection, table);
            m_state = State::Ready;
        } catch (...) {
            // Kept for wait() to rethrow on the caller's thread; clear drops the partly read rows.
            m_error = std::current_exception();
            clear();
            m_state = State::Failed;
        }
    });
}

void NamesIndex::wait() {
    if (m_thread.joinable())
        m_thread.join();
    // Only a failed background build rethrows, and every wait() rethrows it again until the next
    // build or start.
    if (m_state != State::Failed || !m_error)
        return;
    try {
        // Other exceptions are turned into DbError, so callers catch one type.
        std::rethrow_exception(m_error);
    } catch (const DbError&) {
        throw;
    } catch (const std::exception& e) {
        throw DbError(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        throw DbError(QStringLiteral("Не удалось прочитать классификатор"));
    }
}

// ---- Reading ------------------------------------------------------------------------------

std::string_view NamesIndex::codeUtf8(int position) const {
    // A code whose folding changed it is returned as the table spells it.
    if (m_flags.at(std::size_t(position)) & Refolded)
        return m_refolded.of(position);
    return m_foldedCodes.at(position);
}

QString NamesIndex::code(int position) const {
    const std::string_view c = codeUtf8(position);
    return QString::fromUtf8(c.data(), qsizetype(c.size()));
}

int NamesIndex::positionOf(QStringView code) const {
    return positionOfFolded(textfold::foldUtf8(code));
}

int NamesIndex::positionOfUtf8(std::string_view code) const {
    // The thread_local buffer keeps its capacity across calls, such as keepListed's one call per
    // code, and keeps threads apart.
    thread_local std::string folded;
    folded.clear();
    textfold::foldUtf8(code.data(), code.size(), folded);
    return positionOfFolded(folded);
}

int NamesIndex::positionOfFolded(std::string_view folded) const {
    // An index not read or cleared has no slots and finds nothing.
    if (m_hash.empty())
        return -1;
    const std::size_t mask = m_hash.size() - 1;
    // Probing stops at the first empty slot, so an absent code returns -1.
    for (std::size_t slot = hashOf(folded) & mask; m_hash[slot] != 0; slot = (slot + 1) & mask) {
        const int row = int(m_hash[slot] - 1);
        if (m_foldedCodes.at(row) == folded)
            return row;
    }
    return -1;
}

bool NamesIndex::nameContains(int position, QStringView text) const {
    // Bad positions and rows with a NULL name contain nothing, not even the empty text.
    if (position < 0 || position >= size() || (m_flags[std::size_t(position)] & NoName))
        return false;
    return m_names.at(position).find(textfold::foldUtf8(text)) != std::string_view::npos;
}

std::size_t NamesIndex::memoryBytes() const {
    return m_foldedCodes.memoryBytes() + m_refolded.memoryBytes() + m_names.memoryBytes() +
           m_parents.size() * sizeof(std::int32_t) + m_orphans.memoryBytes() +
           m_levels.size() * sizeof(std::int32_t) + m_flags.size() +
           m_hash.size() * sizeof(std::uint32_t) + m_words.memoryBytes();
}

// ---- Searching -----------------------------------------------------------------------------

template <typename Accept>
std::vector<int> NamesIndex::scan(const Arena& arena, const std::string& needle,
                                  Accept accept) const {
    std::vector<int> found;
    const std::size_t rows = arena.ends.size();
    // An empty needle offers every row to accept.
    if (needle.empty()) {
        for (std::size_t r = 0; r < rows; ++r) {
            if (accept(int(r)))
                found.push_back(int(r));
        }
        return found;
    }
    const char* base = arena.bytes.data();
    const std::size_t total = arena.bytes.size();
    std::size_t from = 0;
    auto row = arena.ends.begin();
    while (from < total) {
        const void* hit = memmem(base + from, total - from, needle.data(), needle.size());
        if (!hit)
            break;
        const std::size_t at = std::size_t(static_cast<const char*>(hit) - base);
        // Hits come at rising offsets, so the binary search starts at the row after the last hit.
        row = std::lower_bound(row, arena.ends.end(), std::uint32_t(at));
        if (row == arena.ends.end())
            break;
        // A hit running past the end of its row crosses the separator: no match there.
        const int r = int(row - arena.ends.begin());
        if (at + needle.size() <= *row && accept(r))
            found.push_back(r);
        // Resumes past the row's NUL, so each row is reported at most once; nothing is lost in a
        // row whose hit crossed its end, since memmem returned the row's first occurrence and any
        // later one would cross too.
        from = std::size_t(*row) + 1;
        ++row;
    }
    return found;
}

std::vector<int> NamesIndex::findInCodes(QStringView text) {
    wait();
    // Every row whose folded code holds the folded text; an empty text gives all rows.
    return scan(m_foldedCodes, textfold::foldUtf8(text), [](int) { return true; });
}

std::vector<int> NamesIndex::findInNames(QStringView text, const Filter& filter) {
    wait();
    return findNames(textfold::foldUtf8(text), filter, [](int) { return true; });
}

std::vector<int> NamesIndex::findWordsInNames(WordQuery& words, const Filter& filter) {
    wait();
    // An empty query finds nothing, whereas an empty literal text finds every named row.
    if (words.isEmpty())
        return {};
    // The longest stem picks the candidates; the words decide.
    return findNames(words.longestStem(), filter,
                     [this, &words](int r) { return words.matches(m_names.at(r)); });
}

bool NamesIndex::nameHasWords(int position, WordQuery& words) const {
    if (position < 0 || position >= size() || (m_flags[std::size_t(position)] & NoName))
        return false;
    return words.matches(m_names.at(position));
}

template <typename Match>
std::vector<int> NamesIndex::findNames(const std::string& needle, const Filter& filter,
                                       Match match) const {
    // Folded once, so the filter's code compares with the folded codes without regard to case.
    const std::string code = textfold::foldUtf8(filter.code);
    const auto named = [this](int r) { return !(m_flags[std::size_t(r)] & NoName); };
    switch (filter.kind) {
    case Filter::Kind::Everywhere:
        return scan(m_names, needle, [&](int r) { return named(r) && match(r); });
    case Filter::Kind::Children: {
        // Looked up once; -1 when the parent is absent, leaving orphans that name it, or top-level
        // rows for an empty code.
        const int parent = positionOfFolded(code);
        return scan(m_names, needle,
                    [&](int r) { return named(r) && parentIs(r, code, parent) && match(r); });
    }
    case Filter::Kind::Subtree:
        return scan(m_names, needle, [&](int r) {
            return named(r) && m_levels[std::size_t(r)] >= filter.level &&
                   m_foldedCodes.at(r).starts_with(code) && match(r);
        });
    case Filter::Kind::Section:
        return findInSection(needle, code, match);
    }
    // Reached only for a kind outside the enum.
    return {};
}

template <typename Match>
std::vector<int> NamesIndex::findInSection(const std::string& needle, const std::string& section,
                                           Match match) const {
    // The children's codes, looked up by the heads of each row's code.
    std::unordered_set<std::string_view> children;
    // The distinct lengths of the children's codes, each tried once per row.
    std::set<std::size_t> lengths;
    const int sectionRow = positionOfFolded(section);
    // A full pass over every row before the scan, however few names match.
    for (int r = 0; r < size(); ++r) {
        if (parentIs(r, section, sectionRow)) {
            children.insert(m_foldedCodes.at(r));
            lengths.insert(m_foldedCodes.at(r).size());
        }
    }
    return scan(m_names, needle, [&](int r) {
        if (m_flags[std::size_t(r)] & NoName)
            return false;
        const std::string_view c = m_foldedCodes.at(r);
        // A row belongs when its code is the section's own or begins with a child's code: with
        // children 01.1 and 01.2 of section 01, code 01.2.3 begins with 01.2 and belongs, while
        // 01.3 does not.
        bool inSection = c == section;
        for (auto n = lengths.begin(); !inSection && n != lengths.end(); ++n)
            inSection = c.size() >= *n && children.contains(c.substr(0, *n));
        return inSection && match(r);
    });
}

} // namespace zedo
