/*
 * Rebuilds the working list at the list scenarios' size with no marks. It then times a four-column
 * report of all its rows twice: once building the cells alone and summing their UTF-8 bytes, and
 * once writing the same selection to an xlsx workbook in the work folder. The workbook is removed
 * at the end.
 */
#include "bench/ReportBench.h"

#include "bench/CodePool.h"
#include "bench/Scenario.h"
#include "core/ClassifierInfo.h"
#include "core/Query.h"
#include "reports/ReportLayout.h"
#include "reports/ReportRows.h"
#include "reports/ReportWorkbook.h"
#include "worklist/CodeSet.h"
#include "worklist/WorkingList.h"

#include <QFile>

namespace zedo::bench {

namespace {

constexpr int Classifier = classifier::Okved;

ReportRequest wholeList() {
    ReportRequest r;
    r.classifierIndex = Classifier;
    r.codes = ReportRequest::Codes::All;
    // One flag for each level item of the classifier, all set to true.
    r.levels.assign(std::size_t(ReportLayout::levelItems(Classifier).size()), true);
    for (const QString& p : {ReportLayout::CodeParameter, ReportLayout::NameParameter,
                             QStringLiteral("Описание группировки"), QStringLiteral("Исключения")})
        r.columns.push_back({p, p, ReportLayout::defaultWidth(p)});
    return r;
}

} // namespace

void measureReports(const ReportInput& in, Scenario& scenario) {
    // The list of the list scenarios: 40 % of the classifier, none marked.
    in.wl.setCodeSets(in.allCodes.spread(listSizeFor(scenario.size), QString()), CodeSet());
    in.wl.RebuildList();
    in.wl.RestoreMarks();

    const ReportRequest request = wholeList();
    QStringList titles;
    for (const ReportRequest::Column& c : request.columns)
        titles << c.title;
    Query query(&in.db);
    // The suffix is the rebuilt list's actual row count, not the requested size.
    const QString suffix = QStringLiteral("_%1").arg(in.wl.list().recordCount());

    qint64 bytes = 0; // UTF-8, as the workbook takes them
    int rowCount = 0;
    scenario.run(
        QStringLiteral("report_text") + suffix,
        [&] {
            // The rows are selected again inside each timed part, so the selection counts in both
            // lines and neither reuses the other's result.
            ReportRows rows(query, in.wl);
            rows.SelectReportRows(request);
            rowCount = rows.rowCount();
            for (int r = 0; r < rowCount; ++r) {
                for (int c = 0; c < int(titles.size()); ++c)
                    bytes += rows.cellUtf8(r, c).size();
            }
        },
        [&] { return QStringLiteral("%1 rows, %2 bytes").arg(rowCount).arg(bytes); });

    const QString path = in.workFolder + QStringLiteral("report.xlsx");
    QString error;
    bool written = false;
    scenario.run(
        QStringLiteral("report_workbook") + suffix,
        [&] {
            ReportRows rows(query, in.wl);
            rows.SelectReportRows(request);
            rowCount = rows.rowCount();
            // The workbook pulls cells through this callback, so it takes them as UTF-8 straight
            // from the selected rows.
            written = ReportWorkbook::write(
                path, titles, rowCount, [&rows](int r, int c) { return rows.cellUtf8(r, c); }, {},
                &error);
        },
        [&] {
            return written ? QStringLiteral("%1 rows, workbook %2 MB")
                                 .arg(rowCount)
                                 .arg(fileMb(path), 0, 'f', 1)
                           : QStringLiteral("NOT WRITTEN: ") + error;
        });
    QFile::remove(path);
}

} // namespace zedo::bench
