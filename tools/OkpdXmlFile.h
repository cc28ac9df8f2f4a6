#pragma once

#include "tools/OfficialRows.h"

#include <QString>

namespace zedo {

// The ОКПД2 open-data XML: Windows-1251, <catalog> of <array> records with Kod,
// Nomdescr, Idx, Razdel and Name. The file has no подразделы, so its levels are 1
// (раздел) and 3 to 9. A section's record has no Kod; classes 01–09 lost their zero
// in Kod and keep it in Idx; a подкатегория belongs to its категория "…X0" when the
// file has it, else to its вид; likewise a группа whose подкласс the file leaves out
// belongs to its класс. Nomdescr holds what the grouping includes and, from
// "Эта группировка не включает" on, what it excludes.
class OkpdXmlFile {
public:
    static bool looksLike(const QString& path);
    // Reads and checks the whole file; false with rows.error() naming the record.
    static bool read(const QString& path, OfficialRows& rows);
};

} // namespace zedo
