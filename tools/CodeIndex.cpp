/*
 * Stores each key's bytes once, appended to m_keys, and finds them through a linear-probing table
 * whose slots hold offset, length, hash and entry. insert() grows the table before probing, so
 * slotOf() always reaches a free slot. No key is removed, so stored offsets stay valid.
 */
#include "tools/CodeIndex.h"

#include <QHashFunctions>
#include <cstring>

namespace zedo {

namespace {

unsigned hashOf(QByteArrayView key) {
    return unsigned(qHash(key, 0));
}

} // namespace

// The slot holding the key, or the free slot where it belongs.
qsizetype CodeIndex::slotOf(QByteArrayView key, unsigned hash) const {
    const qsizetype mask = qsizetype(m_slots.size()) - 1;
    // The slot count is a power of two (1024, then doubled), so the mask wraps the hash into
    // range: hash 5000 with 1024 slots starts at 5000 & 1023 = 904.
    qsizetype i = qsizetype(hash) & mask;
    for (;;) {
        const Slot& s = m_slots[std::size_t(i)];
        if (s.offset < 0)
            return i;
        if (s.hash == hash && s.length == key.size() &&
            std::memcmp(m_keys.constData() + s.offset, key.data(), std::size_t(key.size())) == 0)
            return i;
        i = (i + 1) & mask;
    }
}

// Keeps the table at most half full, so that a probe meets a free slot soon.
void CodeIndex::grow() {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    const qsizetype mask = qsizetype(m_slots.size()) - 1;
    for (const Slot& s : old) {
        if (s.offset < 0)
            continue;
        // Old slots are placed by their stored hash, so no key is hashed again.
        qsizetype i = qsizetype(s.hash) & mask;
        while (m_slots[std::size_t(i)].offset >= 0)
            i = (i + 1) & mask;
        m_slots[std::size_t(i)] = s;
    }
}

bool CodeIndex::insert(QByteArrayView key, Entry entry, Entry& existing) {
    // The first insert grows an empty table to 1024 slots. With 512 keys held, 513 * 2 > 1024
    // doubles it first.
    if ((m_count + 1) * 2 > qsizetype(m_slots.size()))
        grow();
    const unsigned hash = hashOf(key);
    Slot& s = m_slots[std::size_t(slotOf(key, hash))];
    if (s.offset >= 0) {
        existing = s.entry;
        return false;
    }
    s.offset = m_keys.size();
    s.length = int(key.size());
    s.hash = hash;
    s.entry = entry;
    m_keys.append(key.data(), key.size());
    ++m_count;
    return true;
}

bool CodeIndex::find(QByteArrayView key, Entry& entry) const {
    // An empty table has no slot for slotOf() to probe.
    if (m_slots.empty())
        return false;
    const Slot& s = m_slots[std::size_t(slotOf(key, hashOf(key)))];
    if (s.offset < 0)
        return false;
    entry = s.entry;
    return true;
}

} // namespace zedo
