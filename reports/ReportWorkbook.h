#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace zedo {

// Writes a report as a spreadsheet workbook (.xlsx): the titles in row 1, the rows
// from row 2, every written cell a text cell in the text format "@", so that codes
// such as "01.11.1" or "0101" stay as they are. The rows stream through to the file
// as they come: memory does not grow with them.
class ReportWorkbook {
public:
    // The most report rows one sheet holds, beside its title row.
    static constexpr int MaxRows = 1048575;

    // The UTF-8 text of a cell; its bytes need to last only until the next call.
    using Cell = std::function<QByteArray(int row, int column)>;
    // Called as the rows are written with the share done, 0 to 100.
    using Progress = std::function<void(int percent)>;

    // Writes `rows` rows of `titles.size()` columns. False with the reason in
    // error; a failed write leaves no file behind.
    static bool write(const QString& path, const QStringList& titles, int rows, const Cell& cell,
                      const Progress& progress = {}, QString* error = nullptr);
};

} // namespace zedo
