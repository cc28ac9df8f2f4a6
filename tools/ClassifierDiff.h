#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QString>
#include <QStringList>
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
    struct Row {
        QString code;
        QString name;
        QString parent;
    };
    // A code on both sides: indexes into installed() and edition().
    struct Pair {
        int before;
        int after;
    };

    // The installed classifier's rows, in the order of its table. Throws DbError.
    void readInstalled(const Connection& db, const QString& table);
    void addInstalled(Row row);
    // A row of the new edition, as the import reads it (UTF-8).
    void addEdition(QByteArrayView code, QByteArrayView name, QByteArrayView parent);
    void addEdition(Row row);

    // Matches the two sides; the lists below are filled in the order of the edition
    // (removed codes in the order of the installed table).
    void compare();

    const std::vector<Row>& installed() const { return m_installed; }
    const std::vector<Row>& edition() const { return m_edition; }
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
    static QString key(const QString& code);

    std::vector<Row> m_installed;
    std::vector<Row> m_edition;
    std::vector<int> m_added;
    std::vector<int> m_removed;
    std::vector<Pair> m_renamed;
    std::vector<Pair> m_moved;
};

} // namespace zedo
