#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace zedo {

// Writes a made-up classifier OKVED of any size as the CSV file the importer reads,
// so that the program can be measured on sizes real data never reaches. The codes
// have the shapes of the real one ("A", "01", "01.1", "01.11", "01.11.1",
// "01.11.11"), with wider numbers where the size needs them; most codes are at the
// deepest level and one branch has thousands of them under one parent. The same
// seed gives the same file.
class Generator {
public:
    static constexpr int Levels = 6;
    static constexpr int MinRows = 100;

    Generator(int rows, std::uint64_t seed);

    // False with error() set when the size is too small or the file cannot be written.
    bool write(const QString& path);
    QString error() const { return m_error; }

    // Known once write() succeeded.
    const std::array<int, Levels>& levelCounts() const { return m_levelCounts; }
    // The code with the most children, and how many it has.
    const QString& widestParent() const { return m_widestParent; }
    int widestChildren() const { return m_widestChildren; }

private:
    void plan();

    int m_rows;
    std::uint64_t m_seed;
    QString m_error;
    std::array<int, Levels> m_levelCounts{};
    // For each level but the deepest: the number of children of each of its codes,
    // in code order; the children of consecutive codes follow one another.
    std::array<std::vector<int>, Levels - 1> m_children;
    QString m_widestParent;
    int m_widestChildren = 0;
};

} // namespace zedo
