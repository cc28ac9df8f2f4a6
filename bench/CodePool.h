#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zedo {

class CodeSet;
class Connection;

namespace bench {

// Every code of the classifier in code order, the pool the lines draw their lists
// from. Held as UTF-8 back to back with an end per code: half a million QStrings
// would weigh some 30 MB, as much as a structure the lines measure, and the peak
// of every line would count them.
class CodePool {
public:
    // Reads the codes of the table (its name from the classifier table) in the
    // classifier's order. Throws DbError.
    static CodePool read(const Connection& db, const QString& table);

    int size() const { return int(m_ends.size()); }
    bool isEmpty() const { return m_ends.empty(); }
    std::string_view utf8(int i) const;
    QString at(int i) const;
    std::size_t memoryBytes() const { return m_bytes.capacity() + m_ends.capacity() * 4; }

    // `count` codes spread evenly over the pool, without `skip`.
    CodeSet spread(int count, const QString& skip) const;

private:
    std::string m_bytes;
    std::vector<std::uint32_t> m_ends;
};

} // namespace bench

} // namespace zedo
