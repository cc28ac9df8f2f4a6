#pragma once

#include <QString>
#include <QStringList>

namespace zedo {

class Connection;
class WorkingList;

namespace bench {

class CodePool;
class Scenario;

// What the report scenarios work on: the open classifier and its working list.
struct ReportInput {
    Connection& db;
    WorkingList& wl;
    const CodePool& allCodes;
    QString workFolder; // ends with "/"
};

// A report of the whole working list (40 % of the classifier) with four columns:
// its cells built alone, and written to a workbook. Leaves the list at that size.
void measureReports(const ReportInput& in, Scenario& scenario);

} // namespace bench

} // namespace zedo
