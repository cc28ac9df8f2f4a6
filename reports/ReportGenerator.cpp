#include "reports/ReportGenerator.h"

#include "core/Query.h"
#include "platform/Platform.h"
#include "reports/ReportRows.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <QUrl>

namespace zedo {

namespace {

// The status text while the report is made; on every way out the status is
// cleared, the progress set back to 0 and the rows a statement read let go, so
// that they do not outlive the report.
class ReportStatus {
public:
    ReportStatus(ReportGenerator& g, Query& query) : m_g(g), m_query(query) {
        if (m_g.status)
            m_g.status(QStringLiteral("Формируется отчет. Ждите..."));
    }
    ~ReportStatus() {
        m_query.close();
        if (m_g.progress)
            m_g.progress(0);
        if (m_g.status)
            m_g.status(QString());
    }
    ReportStatus(const ReportStatus&) = delete;
    ReportStatus& operator=(const ReportStatus&) = delete;

private:
    ReportGenerator& m_g;
    Query& m_query;
};

} // namespace

ReportGenerator::ReportGenerator(Query& query, const WorkingList& work)
    : folder(defaultFolder()), m_query(query), m_work(work) {}

QString ReportGenerator::defaultFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::TempLocation) +
           QStringLiteral("/zedo-reports");
}

QString ReportGenerator::workbookPath(const QString& table) const {
    const QString stem = QDir(folder).filePath(
        QStringLiteral("Отчет %1 %2")
            .arg(table,
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"))));
    QString path = stem + QStringLiteral(".xlsx");
    // Two reports within one second get different names.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = stem + QStringLiteral(" (%1).xlsx").arg(n);
    return path;
}

ReportGenerator::Outcome ReportGenerator::FormButtonClick(const ReportRequest& request,
                                                          const QString& table) {
    ReportStatus statusText(*this, m_query);
    WaitCursor wait;

    ReportRows rows(m_query, m_work);
    const bool any = rows.SelectReportRows(request);
    if (!any) {
        platform().message(QStringLiteral("Отчет пустой... Проверьте Ваши установки."));
        return Outcome::Empty;
    }
    if (rows.rowCount() > maxRows) {
        platform().error(
            QStringLiteral("Отчет не сформирован: в таблицу отчета помещается не более %1 строк.")
                .arg(maxRows + 1));
        return Outcome::TooLarge;
    }

    QStringList titles;
    for (const ReportRequest::Column& c : request.columns)
        titles << c.title;
    QString reason;
    const QString path = workbookPath(table);
    bool written = false;
    if (!QDir().mkpath(folder)) {
        reason = QStringLiteral("папка %1 не создается").arg(QDir::toNativeSeparators(folder));
    } else {
        written = ReportWorkbook::write(
            path, titles, rows.rowCount(),
            [&rows](int row, int column) { return rows.cellUtf8(row, column); }, progress, &reason);
    }
    if (!written) {
        platform().error(QStringLiteral("Отчет не записан в файл %1:\n%2")
                             .arg(QDir::toNativeSeparators(path), reason));
        return Outcome::NotWritten;
    }
    lastWorkbook = path;
    // Only a report that exists counts: a report document saved later is registered
    // with the rows of the last workbook, not of an empty or refused attempt.
    ReportRowCount = rows.rowCount();

    if (!platform().openUrl(QUrl::fromLocalFile(path))) {
        platform().error(QStringLiteral("Невозможно запустить программу для электронных "
                                        "таблиц.\nОтчет записан в файл:\n%1")
                             .arg(QDir::toNativeSeparators(path)));
        return Outcome::NotOpened;
    }
    return Outcome::Opened;
}

} // namespace zedo
