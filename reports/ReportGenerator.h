#pragma once

#include "reports/ReportRequest.h"
#include "reports/ReportWorkbook.h"

#include <QString>
#include <functional>

namespace zedo {

class Query;
class WorkingList;

// "Сформировать отчет": the report rows selected, written as a workbook into the
// reports folder and opened with the desktop's program for spreadsheets. Every
// refusal is told to the user with its message; the status text and the progress
// go to the callbacks.
class ReportGenerator {
public:
    enum class Outcome {
        Empty,      // "Отчет пустой... Проверьте Ваши установки."
        TooLarge,   // more rows than a sheet holds
        NotWritten, // the workbook could not be written
        NotOpened,  // written, but no program opened it; the user was given its path
        Opened      // written and handed to the spreadsheet program
    };

    ReportGenerator(Query& query, const WorkingList& work);

    std::function<void(const QString& text)> status;
    std::function<void(int percent)> progress;

    // Where workbooks are written; created when needed.
    QString folder;

    Outcome FormButtonClick(const ReportRequest& request, const QString& table);
    // The row count of the last report written; 0 until then. An empty or refused
    // report leaves it as it was.
    int ReportRowCount = 0;
    // The workbook of the last report written.
    QString lastWorkbook;

    // The most rows a report may have: a sheet's rows beside the title row. Tests
    // lower it rather than build a million rows.
    int maxRows = ReportWorkbook::MaxRows;

    static QString defaultFolder();

private:
    // A name in the folder that no file has yet.
    QString workbookPath(const QString& table) const;

    Query& m_query;
    const WorkingList& m_work;
};

} // namespace zedo
