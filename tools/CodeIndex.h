#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <vector>

namespace zedo {

// The codes of a classifier being imported, each with the line it was read on and
// its level. Keys are kept as the bytes of one buffer and looked up through an
// open-addressing table, so half a million codes cost a few tens of megabytes
// rather than a hash of strings.
class CodeIndex {
public:
    struct Entry {
        int line = 0;
        int level = 0;
    };

    // Adds the key; false, with the entry already there in existing, when it is known.
    bool insert(QByteArrayView key, Entry entry, Entry& existing);
    // False when the key is not there.
    bool find(QByteArrayView key, Entry& entry) const;
    qsizetype size() const { return m_count; }

private:
    struct Slot {
        qsizetype offset = -1; // -1: free
        int length = 0;
        unsigned hash = 0;
        Entry entry;
    };

    qsizetype slotOf(QByteArrayView key, unsigned hash) const;
    void grow();

    QByteArray m_keys;
    std::vector<Slot> m_slots;
    qsizetype m_count = 0;
};

} // namespace zedo
