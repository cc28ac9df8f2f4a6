#pragma once

#include <QString>
#include <QStringList>
#include <vector>

namespace zedo {

// The rows a publisher's file gives, once its format is read: each code with its
// name, parent, level and description texts, and the line it came from. Checked as
// a whole (every code once, every parent present) and written in the program's own
// CSV shape, from which the import builds the database.
class OfficialRows {
public:
    struct Row {
        QString code;
        QString name;
        QString parent; // empty on level 1
        int level = 0;
        QStringList descriptions; // one per description column of the classifier
        int line = 0;             // in the source file
        QString file = {};        // the source file when there are several
    };

    // unit: what the source's positions count, "строка" or "запись" (an XML file
    // may be one line).
    explicit OfficialRows(QString sourcePath, QString unit = QStringLiteral("строка"))
        : m_source(std::move(sourcePath)), m_unit(std::move(unit)) {}

    void add(Row row) { m_rows.push_back(std::move(row)); }
    std::vector<Row>& rows() { return m_rows; }
    const std::vector<Row>& rows() const { return m_rows; }

    // "FILE: строка N: problem" (or without the position when it is 0); always false.
    bool fail(int line, const QString& problem);
    // The same for a position in one of several source files.
    bool failIn(const QString& file, int line, const QString& problem);
    // Every code once, every parent among the codes; false with error() otherwise.
    bool check();
    // The program's CSV shape: K_O_D,INTERPRET,REL_KOD,NUM_UR and the columns.
    bool writeCsv(const QString& path, const QStringList& descriptionColumns);

    QString error() const { return m_error; }

private:
    QString m_source;
    QString m_unit;
    std::vector<Row> m_rows;
    QString m_error;
};

} // namespace zedo
