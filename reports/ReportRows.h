#pragma once

#include "reports/ReportRequest.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zedo {

class Query;
class ResultSet;
class WorkingList;

// The rows of a report and their text: selected from the working list (the whole
// list, or its marked or unmarked codes at the chosen levels) and turned into
// cells by the report text rules.
class ReportRows {
public:
    // query: a query on the classifier connection, owned by the caller.
    ReportRows(Query& query, const WorkingList& work);

    // Opens the report rows for the request. The whole working list is shared, not
    // read again. False when there is no row. A statement the database refuses as
    // too large for the engine is told ("Операции с таким большим списком
    // невозможны...") and gives no rows; any other refusal throws DbError.
    bool SelectReportRows(const ReportRequest& request);
    int rowCount() const;
    // The rows the report reads: the working list's own when the whole list or some
    // of its levels are reported.
    const ResultSet* source() const { return m_rows.get(); }

    // The statement lines SelectReportRows ran, "?" and temporary tables in place
    // of the values and code sets; empty when it shared the working list.
    QStringList statementLines() const;

    // The value of column `column` of report row `row`, by the text rules: NULL
    // is empty, a TAB and a CR LF pair become a blank, and a name beginning with
    // "-" gets a leading blank (so that a spreadsheet does not take it for a formula).
    QString cellText(int row, int column) const;
    // The same value as UTF-8, without passing through UTF-16: a report of a whole
    // classifier has a million cells. When no rule changes the value it is the
    // bytes of the rows themselves, not copied, and lasts as long as these rows.
    QByteArray cellUtf8(int row, int column) const;
    // The title row and one report line, TAB-separated with CR LF at the end.
    QString titleLine() const;
    QString ReportLine(int row) const;
    // The value of an attribute parameter for a row, before the text rules.
    QString ParameterValue(int row, const QString& parameter) const;

private:
    void reset(const ReportRequest& request);
    void shareWorkingList();
    void keepWorkingListLevels();
    void selectByStatement();
    // The row of m_rows behind report row `row`.
    int sourceRow(int row) const { return m_filtered ? m_kept[std::size_t(row)] : row; }
    QString rawValue(int row, int resultColumn) const;

    Query& m_query;
    const WorkingList& m_work;
    ReportRequest m_request;
    std::shared_ptr<const ResultSet> m_rows;
    // Rows of the working list kept by level, when only some levels are reported.
    std::vector<int> m_kept;
    bool m_filtered = false;
    // Where each report column reads from: the result column, -1 when none, and
    // whether it is the grouping name (which gets the blank before a "-").
    struct Source {
        int column = -1;
        bool name = false;
    };
    std::vector<Source> m_columns;
    QStringList m_lines;
};

} // namespace zedo
