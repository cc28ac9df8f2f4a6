/*
 * Reads every code of a table, in code order, into one UTF-8 string with a running end offset per
 * code, and hands codes back by index as views or QStrings. `spread` picks codes evenly across
 * that pool into a CodeSet, stepping past one code it is told to skip.
 */
#include "bench/CodePool.h"

#include "core/Statement.h"
#include "worklist/CodeSet.h"

#include <algorithm>

namespace zedo::bench {

CodePool CodePool::read(const Connection& db, const QString& table) {
    CodePool pool;
    // The table name comes from the classifier table only.
    Statement s(db, QStringLiteral("SELECT K_O_D FROM %1 ORDER BY K_O_D").arg(table));
    while (s.step()) {
        int length = 0;
        const char* code = s.data(0, &length);
        if (code)
            pool.m_bytes.append(code, std::size_t(length));
        // The end is pushed even when the column is null, so a null code becomes an empty one and
        // each index still matches its row.
        pool.m_ends.push_back(std::uint32_t(pool.m_bytes.size()));
    }
    pool.m_bytes.shrink_to_fit();
    pool.m_ends.shrink_to_fit();
    return pool;
}

std::string_view CodePool::utf8(int i) const {
    // Code i runs from the previous code's end to its own. With ends {3, 7}, code 0 is bytes 0..3
    // and code 1 is bytes 3..7.
    const std::size_t from = i == 0 ? 0 : m_ends[std::size_t(i) - 1];
    return std::string_view(m_bytes.data() + from, m_ends[std::size_t(i)] - from);
}

QString CodePool::at(int i) const {
    const std::string_view c = utf8(i);
    return QString::fromUtf8(c.data(), qsizetype(c.size()));
}

CodeSet CodePool::spread(int count, const QString& skip) const {
    CodeSet set;
    const QByteArray skipped = skip.toUtf8();
    const std::string_view skipView(skipped.constData(), std::size_t(skipped.size()));
    // With 500 codes and count 200, step is 2.5, so the picks are 0, 2, 5, 7 and so on. The max
    // keeps a count of 0 from dividing by zero.
    const double step = double(size()) / std::max(count, 1);
    for (int i = 0; i < count; ++i) {
        int at = int(double(i) * step);
        if (!skip.isEmpty() && utf8(at) == skipView)
            at = (at + 1) % size();
        set.addUtf8(utf8(at));
    }
    return set;
}

} // namespace zedo::bench
