/*
 * Implements an insertion-ordered set of codes held as UTF-8 bytes back to back in m_bytes, with
 * m_items recording each occurrence, m_chains linking the occurrences of one code, and m_table, an
 * open-addressed hash table with linear probing, mapping each code to its chain. Reading and
 * changing operations call build() first, which turns a pending Derivation into real items by
 * scanning the selected rows. push appends the bytes and an item, then either starts a chain or
 * extends the existing one. Removal marks the chain's first item dead and leaves it as a
 * tombstone, which compactIfSparse later reclaims by rebuilding the whole set.
 */
#include "worklist/CodeSet.h"

#include "core/ResultSet.h"

#include <functional>

namespace zedo {

namespace {
// Below this many tombstones compaction would cost more than it frees.
constexpr std::size_t kMinTombstones = 64;
const QChar kQuote = u'\'';

// The hash is stored in each Chain, so growing the table reuses it instead of rehashing the bytes.
std::uint64_t hashOf(std::string_view code) {
    return std::hash<std::string_view>{}(code);
}

// The view borrows the array's storage; callers pass a toUtf8() temporary that lives until the end
// of their statement, and push copies the bytes into m_bytes before then.
std::string_view viewOf(const QByteArray& utf8) {
    return std::string_view(utf8.constData(), std::size_t(utf8.size()));
}

char32_t unitAt(QStringView text, qsizetype i) {
    return text[i].unicode();
}

char32_t unitAt(QByteArrayView text, qsizetype i) {
    return uchar(text[i]);
}

// A newline is not a blank, so a text containing one fails the well-formed check.
bool isBlank(char32_t c) {
    return c == u' ' || c == u'\t' || c == u'\r';
}

// One check for the text and for its bytes: only ASCII characters decide.
template <typename View> bool wellFormed(View text) {
    // Trace for " ('a', 'b') ": after trimming, "(" and ")" frame the text, each item is a
    // non-empty run between apostrophes, and a comma must follow each item except the last; a
    // trailing comma fails because the next item then finds no apostrophe.
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && isBlank(unitAt(text, from)))
        ++from;
    while (to > from && isBlank(unitAt(text, to - 1)))
        --to;
    if (from == to)
        return true;
    // The length test rejects a lone "(", whose single character would otherwise count as both
    // brackets.
    if (unitAt(text, from) != u'(' || to - from < 2 || unitAt(text, to - 1) != u')')
        return false;
    qsizetype at = from + 1;
    const qsizetype end = to - 1;
    if (at == end) // "()"
        return true;
    for (;;) {
        while (at < end && isBlank(unitAt(text, at)))
            ++at;
        if (at >= end || unitAt(text, at) != u'\'')
            return false;
        qsizetype close = at + 1;
        while (close < end && unitAt(text, close) != u'\'')
            ++close;
        if (close >= end || close == at + 1) // unclosed, or an empty code
            return false;
        at = close + 1;
        while (at < end && isBlank(unitAt(text, at)))
            ++at;
        if (at == end)
            return true;
        if (unitAt(text, at) != u',')
            return false;
        ++at;
    }
}
} // namespace

CodeSet CodeSet::fromLiteral(const QString& literal) {
    CodeSet set;
    // "()" and shorter texts give the empty set; longer texts without apostrophes also end up
    // empty.
    if (literal.size() <= 2)
        return set;
    // Each item uses two apostrophes, so half their count estimates the items; the literal's
    // length bounds the bytes.
    const qsizetype items = literal.count(kQuote) / 2;
    set.reserve(int(items), std::size_t(literal.size()));
    qsizetype from = 0;
    for (;;) {
        const qsizetype open = literal.indexOf(kQuote, from);
        if (open < 0)
            break;
        const qsizetype close = literal.indexOf(kQuote, open + 1);
        // A text cut inside an item: the unfinished piece may be only the start
        // of a longer code, so it is dropped rather than guessed.
        if (close < 0)
            break;
        // The characters between the apostrophes are taken as they are, untrimmed; anything
        // outside apostrophes is ignored, and push keeps duplicates.
        set.push(viewOf(QStringView(literal).mid(open + 1, close - open - 1).toUtf8()));
        from = close + 1;
    }
    return set;
}

bool CodeSet::isWellFormed(QStringView literal) {
    return wellFormed(literal);
}

bool CodeSet::isWellFormed(QByteArrayView literal) {
    return wellFormed(literal);
}

CodeSet CodeSet::fromCodes(const QStringList& codes) {
    CodeSet set;
    // Reserves about 12 bytes per code.
    set.reserve(int(codes.size()), std::size_t(codes.size()) * 12);
    for (const QString& code : codes)
        set.push(viewOf(code.toUtf8()));
    return set;
}

CodeSet CodeSet::derived(Derivation derivation, int count) {
    CodeSet set;
    if (count > 0) {
        // With a count of zero or less nothing is pending and the set is simply empty; otherwise
        // m_live holds the count, so size() is correct before building.
        set.m_derivation = std::make_shared<const Derivation>(std::move(derivation));
        set.m_live = count;
    }
    return set;
}

void CodeSet::build() const {
    if (!m_derivation)
        return;
    // The derivation is moved out and reset before reserve or findChain run, because both call
    // build() again and would otherwise recurse.
    const std::shared_ptr<const Derivation> d = std::move(m_derivation);
    m_derivation.reset();
    auto* self = const_cast<CodeSet*>(this);
    const int count = m_live;
    self->m_live = 0;
    self->reserve(count, std::size_t(count) * 12);
    const ResultSet& rows = *d->rows;
    for (int r = 0; r < rows.rowCount(); ++r) {
        if (!d->selects(std::size_t(r)))
            continue;
        int length = 0;
        const char* p = rows.data(r, d->column, &length);
        const std::string_view code(p, std::size_t(length));
        // As collecting one code after another would: a code twice counts once.
        if (self->findChain(code) < 0)
            self->push(code);
    }
}

QString CodeSet::literal() const {
    build();
    if (m_live == 0)
        return {};
    std::string text;
    // Reserves three bytes per item for the two apostrophes and the comma, plus two for the
    // brackets: "('a','b')" needs 9 bytes against the 10 reserved.
    text.reserve(m_bytes.size() + std::size_t(m_live) * 3 + 2);
    text += '(';
    bool first = true;
    forEachUtf8([&](std::string_view code) {
        if (!first)
            text += ',';
        first = false;
        text += '\'';
        text += code;
        text += '\'';
    });
    text += ')';
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

bool CodeSet::contains(const QString& code) const {
    return containsUtf8(viewOf(code.toUtf8()));
}

void CodeSet::AddCode(const QString& code) {
    addUtf8(viewOf(code.toUtf8()));
}

void CodeSet::addUtf8(std::string_view utf8) {
    build();
    if (findChain(utf8) < 0)
        push(utf8);
}

bool CodeSet::RemoveCode(const QString& code) {
    return removeUtf8(viewOf(code.toUtf8()));
}

bool CodeSet::removeUtf8(std::string_view utf8) {
    build();
    const std::int32_t c = findChain(utf8);
    if (c < 0)
        return false;
    // The chain stays in the table after its last item dies; findChain then reports the code as
    // absent, and a later push of the same code revives the chain.
    Chain& chain = m_chains[std::size_t(c)];
    Item& item = m_items[std::size_t(chain.first)];
    item.live = false;
    chain.first = item.nextSame;
    if (chain.first < 0)
        chain.last = -1;
    // Removing the last item resets everything, tombstones included.
    if (--m_live == 0)
        clear();
    else
        compactIfSparse();
    return true;
}

void CodeSet::append(const CodeSet& other) {
    build();
    other.build();
    if (&other == this) {
        const CodeSet copy = other; // push would grow the arrays being read
        append(copy);
        return;
    }
    // Reserves for the combined contents; append uses push, so duplicates are kept.
    reserve(m_live + other.m_live, m_bytes.size() + other.m_bytes.size());
    other.forEachUtf8([this](std::string_view code) { push(code); });
}

void CodeSet::clear() {
    m_derivation.reset();
    m_bytes.clear();
    m_items.clear();
    m_chains.clear();
    m_table.clear();
    m_live = 0;
}

void CodeSet::reserve(int count, std::size_t bytes) {
    build();
    m_bytes.reserve(bytes);
    m_items.reserve(std::size_t(count));
    m_chains.reserve(std::size_t(count));
    // The table size is the smallest power of two, at least 16, that is no less than twice the
    // count: a count of 20 gives 64. The table only ever grows, and every chain is reinserted,
    // dead ones included.
    std::size_t wanted = 16;
    while (wanted < std::size_t(count) * 2)
        wanted *= 2;
    if (wanted > m_table.size()) {
        m_table.assign(wanted, -1);
        for (std::size_t c = 0; c < m_chains.size(); ++c)
            m_table[slotOf(chainKey(m_chains[c]), m_chains[c].hash)] = std::int32_t(c);
    }
}

QStringList CodeSet::codes() const {
    QStringList list;
    list.reserve(m_live);
    forEach([&](const QString& code) { list.append(code); });
    return list;
}

bool CodeSet::operator==(const CodeSet& other) const {
    // Order matters: the same codes in a different order compare unequal.
    if (m_live != other.m_live)
        return false;
    std::vector<std::string_view> mine;
    mine.reserve(std::size_t(m_live));
    forEachUtf8([&](std::string_view c) { mine.push_back(c); });
    std::size_t i = 0;
    bool equal = true;
    other.forEachUtf8([&](std::string_view c) { equal = equal && mine[i++] == c; });
    return equal;
}

std::size_t CodeSet::slotOf(std::string_view code, std::uint64_t hash) const {
    // The mask needs a power-of-two size. Probing always stops because push keeps the table at
    // most half full.
    const std::size_t mask = m_table.size() - 1;
    for (std::size_t s = std::size_t(hash) & mask;; s = (s + 1) & mask) {
        const std::int32_t c = m_table[s];
        if (c < 0)
            return s;
        const Chain& chain = m_chains[std::size_t(c)];
        if (chain.hash == hash && chainKey(chain) == code)
            return s;
    }
}

std::int32_t CodeSet::findChain(std::string_view code) const {
    build();
    if (m_live == 0)
        return -1;
    const std::int32_t c = m_table[slotOf(code, hashOf(code))];
    return c >= 0 && m_chains[std::size_t(c)].first >= 0 ? c : -1;
}

void CodeSet::growTable() {
    const std::size_t size = m_table.empty() ? 16 : m_table.size() * 2;
    // Rehashing uses the hashes stored in the chains.
    m_table.assign(size, -1);
    for (std::size_t c = 0; c < m_chains.size(); ++c)
        m_table[slotOf(chainKey(m_chains[c]), m_chains[c].hash)] = std::int32_t(c);
}

void CodeSet::push(std::string_view code) {
    // Half full at most, so that probes stay short.
    if ((m_chains.size() + 1) * 2 > m_table.size())
        growTable();
    const std::uint64_t hash = hashOf(code);
    const std::size_t slot = slotOf(code, hash);
    const std::int32_t position = std::int32_t(m_items.size());
    const std::uint32_t offset = std::uint32_t(m_bytes.size());
    m_bytes.append(code);
    m_items.push_back(Item{offset, std::uint32_t(code.size())});
    if (m_table[slot] < 0) {
        m_table[slot] = std::int32_t(m_chains.size());
        m_chains.push_back(Chain{position, position, offset, std::uint32_t(code.size()), hash});
    } else {
        Chain& chain = m_chains[std::size_t(m_table[slot])];
        // The chain belongs either to a duplicate or to a code whose earlier occurrences were all
        // removed.
        if (chain.first < 0)
            chain.first = position;
        else
            m_items[std::size_t(chain.last)].nextSame = position;
        chain.last = position;
    }
    ++m_live;
}

void CodeSet::compactIfSparse() {
    // Compacting only once tombstones outnumber live items keeps every removal
    // O(1) amortised: each compaction is paid for by the removals before it.
    const std::size_t tombstones = m_items.size() - std::size_t(m_live);
    // Example: with 100 live items, compaction waits until there are 101 tombstones; with 10 live
    // items it waits until there are 64.
    if (tombstones < kMinTombstones || tombstones <= std::size_t(m_live))
        return;
    // Rebuilding through push keeps the order and duplicates, drops tombstones and dead chains,
    // and guesses half the old bytes.
    CodeSet compact;
    compact.reserve(m_live, m_bytes.size() / 2);
    forEachUtf8([&](std::string_view code) { compact.push(code); });
    *this = std::move(compact);
}

} // namespace zedo
