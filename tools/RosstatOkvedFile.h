#pragma once

#include <QString>
#include <vector>

namespace zedo {

// The ОКВЭД2 open-data file as Rosstat publishes it: Windows-1251, ";"-separated,
// every field quoted, no header; columns section letter, code, name. A section's
// own row has a blank code. Parents and levels are not in the file: they follow
// from the shape of each code (section, XX, XX.X, XX.XX, XX.XX.X, XX.XX.XX).
class RosstatOkvedFile {
public:
    struct Row {
        QString code;
        QString name;
        QString parent; // empty on a section
        int level = 0;
        int line = 0; // in the source file
    };

    // Whether the file starts as this format does (a quoted section letter, then ";").
    static bool looksLike(const QString& path);

    // Reads and checks the whole file: every code of a known shape, once, under a
    // parent the file has. False with error() naming the file, the line and the code.
    bool read(const QString& path);
    // Writes the rows in the program's own CSV shape (UTF-8, header row), the form
    // the import builds a database from. False with error() when it cannot.
    bool writeClassifierCsv(const QString& path);

    const std::vector<Row>& rows() const { return m_rows; }
    QString error() const { return m_error; }

private:
    bool fail(int line, const QString& problem);
    bool parseLine(const QString& text, int line);
    bool checkParents();

    QString m_path;
    std::vector<Row> m_rows;
    QString m_error;
};

} // namespace zedo
