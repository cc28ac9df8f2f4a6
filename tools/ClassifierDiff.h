#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <string>
#include <vector>

class QTextStream;

namespace zedo {

class Connection;

// What a new edition of a classifier changes against the installed one: codes
// added, removed, renamed (name changed) and moved (parent changed). Each side is
// read once and the two are matched by code through a hash, letter case ignored as
// codes compare; nothing is written anywhere.
class ClassifierDiff {
public:
    // A code on both sides: its row in the installed table and in the edition.
    struct Pair {
        int before;
        int after;
    };

    // The installed classifier's rows, in the order of its table. Throws DbError.
    void readInstalled(const Connection& db, const QString& table);
    // A row of the new edition, as the import reads it (UTF-8).
    void addEdition(QByteArrayView code, QByteArrayView name, QByteArrayView parent);
    // The size of the edition's file: its rows take no more, and room taken at once
    // spares copying them over as they grow.
    void expectEditionBytes(qint64 fileSize);

    // Matches the two sides; the lists below are filled in the order of the edition
    // (removed codes in the order of the installed table).
    void compare();

    const std::vector<int>& added() const { return m_added; }
    const std::vector<int>& removed() const { return m_removed; }
    const std::vector<Pair>& renamed() const { return m_renamed; }
    const std::vector<Pair>& moved() const { return m_moved; }

    // "Добавлено: N" and the three others, one line each.
    QStringList counts() const;
    // The counts, then each list with the codes' names, for a person.
    void writeText(QTextStream& out) const;
    // One line per change for a program, UTF-8 with a header (see csvHeader()).
    void writeCsv(QTextStream& out) const;
    static QString csvHeader();

private:
    // One side's rows packed into one buffer, as read (UTF-8): half a million rows
    // kept as strings of their own would cost more in allocation than the reading.
    class Rows {
    public:
        void add(QByteArrayView code, QByteArrayView name, QByteArrayView parent);
        void reserve(qint64 bytes) { m_bytes.reserve(size_t(std::max<qint64>(bytes, 0))); }
        int size() const { return int(m_rows.size()); }
        QByteArrayView code(int row) const { return field(row, 0); }
        QByteArrayView name(int row) const { return field(row, 1); }
        QByteArrayView parent(int row) const { return field(row, 2); }

    private:
        QByteArrayView field(int row, int column) const;

        std::string m_bytes;
        // Where each row's fields start in m_bytes, and where the row ends.
        struct Offsets {
            qsizetype at[4];
        };
        std::vector<Offsets> m_rows;
    };

    // The code as codes compare (letter case ignored); `folded` keeps the bytes
    // of a code that had to change.
    static QByteArrayView key(QByteArrayView code, std::vector<QByteArray>& folded);

    Rows m_installed;
    Rows m_edition;
    std::vector<int> m_added;
    std::vector<int> m_removed;
    std::vector<Pair> m_renamed;
    std::vector<Pair> m_moved;
};

} // namespace zedo
