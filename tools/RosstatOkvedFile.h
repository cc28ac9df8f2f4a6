#pragma once

#include "tools/OfficialRows.h"

#include <QString>

namespace zedo {

// The ОКВЭД2 open-data file as Rosstat publishes it: Windows-1251, ";"-separated,
// every field quoted, no header; columns section letter, code, name. A section's
// own row has a blank code. Parents and levels are not in the file: they follow
// from the shape of each code (section, XX, XX.X, XX.XX, XX.XX.X, XX.XX.XX).
class RosstatOkvedFile {
public:
    // Whether the file starts as this format does (a quoted section letter, then ";").
    static bool looksLike(const QString& path);

    // Reads and checks the whole file: every code of a known shape, once, under a
    // parent the file has. False with rows.error() naming the file, line and code.
    static bool read(const QString& path, OfficialRows& rows);

private:
    static bool parseLine(const QString& text, int line, OfficialRows& rows);
};

} // namespace zedo
