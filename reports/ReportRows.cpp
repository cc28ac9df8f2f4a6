#include "reports/ReportRows.h"

#include "core/ClassifierInfo.h"
#include "core/DbError.h"
#include "core/ErrorLog.h"
#include "core/Query.h"
#include "core/ResultSet.h"
#include "platform/Platform.h"
#include "reports/ReportLayout.h"
#include "worklist/WorkingList.h"

#include <cstring>

namespace zedo {

namespace {

const QString LevelColumn = QStringLiteral("NUM_UR");
const QString LineEnd = QStringLiteral("\r\n");

// The whole working list goes into the report: with the option for every code, or
// when every level is ticked. A classifier without level items counts as having
// every level ticked, so that its reports have rows.
bool wholeList(const ReportRequest& request) {
    if (request.allCodesOption)
        return true;
    const qsizetype levels = ReportLayout::levelItems(request.classifierIndex).size();
    for (qsizetype k = 0; k < levels; ++k) {
        if (std::size_t(k) >= request.levels.size() || !request.levels[std::size_t(k)])
            return false;
    }
    return true;
}

bool levelTicked(const ReportRequest& request, qint64 level) {
    return level >= 1 && std::size_t(level) <= request.levels.size() &&
           request.levels[std::size_t(level - 1)];
}

} // namespace

ReportRows::ReportRows(Query& query, const WorkingList& work) : m_query(query), m_work(work) {}

void ReportRows::reset(const ReportRequest& request) {
    m_request = request;
    m_rows.reset();
    m_kept.clear();
    m_filtered = false;
    m_columns.clear();
    m_lines.clear();
}

bool ReportRows::SelectReportRows(const ReportRequest& request) {
    reset(request);
    if (wholeList(request) &&
        (request.allCodesOption || request.codes == ReportRequest::Codes::All))
        shareWorkingList();
    else if (request.codes == ReportRequest::Codes::All)
        keepWorkingListLevels();
    else
        selectByStatement();

    for (const ReportRequest::Column& c : std::as_const(m_request.columns)) {
        const QString name = ReportLayout::column(m_request.classifierIndex, c.parameter);
        m_columns.push_back({m_rows && !name.isEmpty() ? m_rows->columnIndex(name) : -1,
                             c.parameter == ReportLayout::NameParameter});
    }
    return rowCount() > 0;
}

// The report is the working list itself: its rows are shared, in its order.
void ReportRows::shareWorkingList() {
    m_rows = m_work.list().rows();
}

// The codes of the working list at the ticked levels, in the list's order: one pass
// over the shared rows, no statement.
void ReportRows::keepWorkingListLevels() {
    m_rows = m_work.list().rows();
    m_filtered = true;
    if (!m_rows)
        return;
    const int level = m_rows->columnIndex(LevelColumn);
    if (level < 0)
        return;
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        if (levelTicked(m_request, m_rows->integer(r, level)))
            m_kept.push_back(r);
    }
}

// The marked or unmarked codes of the list at the ticked levels, ordered by code.
// An empty set of codes, or no level ticked, gives the condition "NUM_UR = 0", which
// selects nothing. A classifier without level items has no level condition: its
// codes alone decide.
void ReportRows::selectByStatement() {
    const int index = m_request.classifierIndex;
    const CodeSet& set = m_request.codes == ReportRequest::Codes::Marked ? m_work.MarkedCodes()
                                                                         : m_work.UnmarkedCodes();
    const qsizetype levelItems = ReportLayout::levelItems(index).size();
    auto add = [this](const QString& line) {
        m_query.addLine(line);
        m_lines << line;
    };

    m_query.close();
    m_query.clear();
    try {
        add(QStringLiteral("SELECT * FROM ") + classifierInfo(index).TableName +
            QStringLiteral(" WHERE "));
        const bool codeClause = !set.isEmpty();
        const QString codes = codeClause ? m_query.addCodeSet(set.codes()) : QString();
        if (levelItems == 0 && codeClause) {
            add(QStringLiteral("(K_O_D IN ") + codes + u')');
        } else {
            if (codeClause)
                add(QStringLiteral("(K_O_D IN ") + codes + QStringLiteral(") and "));
            add(QStringLiteral("("));
            bool anyLevel = false;
            for (qsizetype k = 0; codeClause && k < levelItems; ++k) {
                if (!levelTicked(m_request, k + 1))
                    continue;
                add(anyLevel ? QStringLiteral(" or NUM_UR = ?") : QStringLiteral("NUM_UR = ?"));
                m_query.addValue(int(k + 1));
                anyLevel = true;
            }
            if (!anyLevel)
                add(QStringLiteral("NUM_UR = 0"));
            add(QStringLiteral(")"));
        }
        add(QStringLiteral(" ORDER BY K_O_D"));
        m_query.open();
        m_rows = m_query.rows();
    } catch (const DbError& e) {
        m_rows.reset();
        m_query.clear();
        // Only a list too large for the engine is the user's to change; anything
        // else goes on to the command boundary.
        if (!e.tooLarge())
            throw;
        ErrorLog::append(e.message());
        platform().error(QStringLiteral("Операции с таким большим списком невозможны..."));
        return;
    }
    // The rows are read: the temporary table of the codes is no longer needed.
    m_query.clear();
}

int ReportRows::rowCount() const {
    if (m_filtered)
        return int(m_kept.size());
    return m_rows ? m_rows->rowCount() : 0;
}

QStringList ReportRows::statementLines() const {
    return m_lines;
}

QString ReportRows::rawValue(int row, int resultColumn) const {
    if (resultColumn < 0 || !m_rows)
        return {};
    const int r = sourceRow(row);
    if (m_rows->isNull(r, resultColumn))
        return {};
    return m_rows->text(r, resultColumn);
}

QString ReportRows::cellText(int row, int column) const {
    return QString::fromUtf8(cellUtf8(row, column));
}

QByteArray ReportRows::cellUtf8(int row, int column) const {
    const std::size_t c = std::size_t(column);
    if (column < 0 || c >= m_columns.size() || m_columns[c].column < 0 || !m_rows)
        return {};
    const int r = sourceRow(row);
    if (m_rows->isNull(r, m_columns[c].column))
        return {};
    int length = 0;
    const char* data = m_rows->data(r, m_columns[c].column, &length);
    if (length == 0)
        return {};
    const QByteArray value = QByteArray::fromRawData(data, length);
    // A spreadsheet would take a name beginning with "-" for a formula.
    const bool blank = m_columns[c].name && value.startsWith('-');
    const std::size_t n = std::size_t(length);
    if (!blank && !std::memchr(data, '\t', n) && !std::memchr(data, '\r', n))
        return value; // as it is stored: most values
    QByteArray changed;
    changed.reserve(length + 1);
    if (blank)
        changed.append(' ');
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char ch = value[i];
        if (ch == '\t') {
            changed.append(' ');
        } else if (ch == '\r' && i + 1 < value.size() && value[i + 1] == '\n') {
            // A line break inside a value would split the row; a lone CR or LF stays.
            changed.append(' ');
            ++i;
        } else {
            changed.append(ch);
        }
    }
    return changed;
}

QString ReportRows::titleLine() const {
    QStringList titles;
    for (const ReportRequest::Column& c : m_request.columns)
        titles << c.title;
    return titles.join(u'\t') + LineEnd;
}

QString ReportRows::ReportLine(int row) const {
    QString line;
    for (int c = 0; c < int(m_columns.size()); ++c) {
        if (c > 0)
            line += u'\t';
        line += cellText(row, c);
    }
    return line + LineEnd;
}

QString ReportRows::ParameterValue(int row, const QString& parameter) const {
    if (!m_rows)
        return {};
    const QString name = ReportLayout::column(m_request.classifierIndex, parameter);
    return name.isEmpty() ? QString() : rawValue(row, m_rows->columnIndex(name));
}

} // namespace zedo
