#pragma once

#include "tools/OfficialRows.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace zedo {

// The customs service's reference files of the commodity nomenclature: TNVED1
// (sections), TNVED2 (groups), TNVED3 (headings) and TNVED4 (10-digit codes). Code
// page 866, "|"-separated with a trailing "|", a version line first, and every row
// dated: a code has one row per period in which its name or note held. The edition
// of a date is the set of rows in force on it. Sections have no level in the
// classifier: TNVED1 is accepted and not imported. 10-digit codes belong to their
// heading; the levels the files do not give (субпозиции) stay empty.
class TnvedFiles {
public:
    // Whether the file is one of the four: named TNVED1..4 and opening with a
    // version line.
    static bool looksLike(const QString& path);

    // Reads the files (any order, each at most once) and keeps the rows in force on
    // the date. False with rows.error() naming the file, the line and the code: a
    // row of another shape, two rows in force for one code, a missing parent.
    static bool read(const QStringList& paths, const QDate& date, OfficialRows& rows);
};

} // namespace zedo
