#pragma once

#include <QString>
#include <vector>

namespace zedo {

// What the report settings ask for: which codes of the working list, from which
// levels, in which columns.
struct ReportRequest {
    enum class Codes { All, Marked, Unmarked };
    struct Column {
        QString parameter; // what the column reads (ReportLayout's parameter names)
        QString title;     // what its title says
        int width = 0;     // kept for the page settings; the workbook does not use it
    };

    int classifierIndex = 0;
    Codes codes = Codes::All;
    // One flag per level item of the classifier (ReportLayout::levelItems).
    std::vector<bool> levels;
    // The option "every code of the list": levels and the choice of codes are ignored.
    bool allCodesOption = false;
    std::vector<Column> columns;
};

} // namespace zedo
