#include "worklist/CodeSet.h"

namespace zedo {

namespace {
// Below this many tombstones compaction would cost more than it frees.
constexpr std::size_t kMinTombstones = 64;
const QChar kQuote = u'\'';
} // namespace

CodeSet CodeSet::fromLiteral(const QString& literal) {
    CodeSet set;
    if (literal.size() <= 2)
        return set;
    const qsizetype items = literal.count(kQuote) / 2;
    set.m_items.reserve(std::size_t(items));
    set.m_index.reserve(items);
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
        set.push(literal.mid(open + 1, close - open - 1));
        from = close + 1;
    }
    return set;
}

CodeSet CodeSet::fromCodes(const QStringList& codes) {
    CodeSet set;
    set.m_items.reserve(std::size_t(codes.size()));
    set.m_index.reserve(codes.size());
    for (const QString& code : codes)
        set.push(code);
    return set;
}

QString CodeSet::literal() const {
    if (m_live == 0)
        return {};
    qsizetype length = 1;
    forEach([&](const QString& code) { length += code.size() + 3; });
    QString text;
    text.reserve(length);
    text += u'(';
    bool first = true;
    forEach([&](const QString& code) {
        if (!first)
            text += u',';
        first = false;
        text += kQuote;
        text += code;
        text += kQuote;
    });
    text += u')';
    return text;
}

bool CodeSet::contains(const QString& code) const {
    return m_index.contains(code);
}

void CodeSet::AddCode(const QString& code) {
    if (!m_index.contains(code))
        push(code);
}

bool CodeSet::RemoveCode(const QString& code) {
    const auto it = m_index.find(code);
    if (it == m_index.end())
        return false;
    Item& item = m_items[std::size_t(it->first)];
    item.live = false;
    item.code = QString(); // the tombstone need not hold the text
    if (item.nextSame < 0)
        m_index.erase(it);
    else
        it->first = item.nextSame;
    if (--m_live == 0)
        clear();
    else
        compactIfSparse();
    return true;
}

void CodeSet::append(const CodeSet& other) {
    // Bounded by the count taken first, so appending a set to itself doubles it.
    const std::size_t count = other.m_items.size();
    m_items.reserve(m_items.size() + std::size_t(other.m_live));
    for (std::size_t i = 0; i < count; ++i) {
        if (other.m_items[i].live) {
            const QString code = other.m_items[i].code; // copied: push may reallocate
            push(code);
        }
    }
}

void CodeSet::clear() {
    m_items.clear();
    m_index.clear();
    m_live = 0;
}

QStringList CodeSet::codes() const {
    QStringList list;
    list.reserve(m_live);
    forEach([&](const QString& code) { list.append(code); });
    return list;
}

void CodeSet::push(const QString& code) {
    const int position = int(m_items.size());
    m_items.push_back(Item{code});
    Chain& chain = m_index[code]; // one lookup whether the code is new or not
    if (chain.first < 0)
        chain.first = position;
    else
        m_items[std::size_t(chain.last)].nextSame = position;
    chain.last = position;
    ++m_live;
}

void CodeSet::compactIfSparse() {
    // Compacting only once tombstones outnumber live items keeps every removal
    // O(1) amortised: each compaction is paid for by the removals before it.
    const std::size_t tombstones = m_items.size() - std::size_t(m_live);
    if (tombstones < kMinTombstones || tombstones <= std::size_t(m_live))
        return;
    std::vector<Item> old;
    old.swap(m_items);
    const int live = m_live;
    m_items.reserve(std::size_t(live));
    m_index.clear();
    m_index.reserve(live);
    m_live = 0;
    for (const Item& item : old) {
        if (item.live)
            push(item.code);
    }
}

} // namespace zedo
