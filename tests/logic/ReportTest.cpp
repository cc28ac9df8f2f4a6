/*
 * Tests the report path from layout to file. ReportLayout gives each classifier its levels,
 * attributes and columns. ReportRows picks the report rows, either by a statement it builds or
 * straight from the working list, and turns values into cell text. ReportGenerator and
 * ReportWorkbook write, name and open an .xlsx file. One TestInstallation with three imported
 * classifiers serves the whole suite; each test gets a fresh FakePlatform that records messages,
 * errors, opened URLs and the clipboard, and a ListSession whose database and working list feed
 * the Query and ReportRows.
 */
#include "core/ClassifierInfo.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "core/ResultSet.h"
#include "reports/ReportGenerator.h"
#include "reports/ReportLayout.h"
#include "reports/ReportRows.h"
#include "reports/ReportWorkbook.h"
#include "support/FakePlatform.h"
#include "support/FullFileSystem.h"
#include "support/ListSession.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <clocale>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <string>

using namespace zedo;
using Codes = ReportRequest::Codes;

namespace {

// The code and name parameters are taken from ReportLayout so the tests follow its names; the next
// two are ОКВЭД attribute items.
const QString Code = ReportLayout::CodeParameter;
const QString Name = ReportLayout::NameParameter;
const QString Group = QStringLiteral("Описание группировки");
const QString Iskl = QStringLiteral("Исключения");
// The message shown when a report has no rows.
const QString EmptyReport = QStringLiteral("Отчет пустой... Проверьте Ваши установки.");

// ---- Layout -----------------------------------------------------------------------

struct LayoutCase {
    // index is a classifier constant, capacity the expected parameterCapacity, and levels the
    // expected level items in their order.
    int index;
    int capacity;
    QStringList levels;
    QList<std::pair<QString, QString>> attributes; // item, column
};

TEST(ReportLayout, EveryClassifierOffersItsLevelsAttributesAndColumns) {
    using namespace classifier;
    const QStringList none;
    const std::vector<LayoutCase> cases{
        {Zedo, 4, {"Раздел", "Подраздел", "Группа", "Класс", "Подкласс", "Вид"}, {}},
        {Okp,
         6,
         {"Класс", "Подкласс", "Группа", "Подгруппа/вид"},
         {{"Примечание", "NB1"},
          {"ПП РФ N 908", "NB2"},
          {"ПП РФ N 19", "NB3"},
          {"ПП РФ N 766", "NB4"}}},
        {Okved,
         4,
         {"Раздел", "Класс", "Подкласс", "Группа", "Подгруппа", "Вид"},
         {{"Описание группировки", "GROUP_NAME"}, {"Исключения", "ISKL"}}},
        {Okof,
         4,
         {"Раздел", "Подраздел", "Класс", "Подкласс", "Вид"},
         {{"Группа амортизации", "AMRT"}, {"Примечание", "PRIM"}}},
        {Ekps,
         5,
         {"Группа", "Класс"},
         {{"Описание группировки", "INCLUDE"},
          {"Исключения", "EXCLUDE"},
          {"Федеральные органы", "NB"}}},
        {Okpd,
         4,
         {"Раздел", "Подраздел", "Класс", "Подкласс", "Группа", "Подгруппа", "Вид", "Категория",
          "Подкатегория"},
         {{"Группировка включает", "Include"}, {"Группировка не включает", "Exclude"}}},
        {ZedoVd, 2, none, {}},
        {Okonx, 2, none, {}},
        {Okz, 2, none, {}},
        {OkP, 2, none, {}},
        {OkD, 2, none, {}},
        {Tnvd, 2, none, {}},
        {Enao, 2, none, {}},
        {Tnvdr, 2, none, {}},
    };
    // The case list must cover every classifier, so adding one without a case fails here, before
    // the loop runs.
    ASSERT_EQ(int(cases.size()), ClassifierCount);
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(classifierInfo(c.index).TableName.toStdString());
        EXPECT_EQ(ReportLayout::levelItems(c.index), c.levels);
        EXPECT_EQ(ReportLayout::parameterCapacity(c.index), c.capacity);
        // The expected items are the level items followed by the attribute items, in that order.
        QStringList items = c.levels;
        const auto attributes = ReportLayout::attributes(c.index);
        ASSERT_EQ(attributes.size(), std::size_t(c.attributes.size()));
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            EXPECT_EQ(attributes[i].item, c.attributes[qsizetype(i)].first);
            EXPECT_EQ(attributes[i].column, c.attributes[qsizetype(i)].second);
            // column() must give an attribute item the same column that attributes() lists for it.
            EXPECT_EQ(ReportLayout::column(c.index, attributes[i].item), attributes[i].column);
            items << attributes[i].item;
        }
        EXPECT_EQ(ReportLayout::items(c.index), items);
        // In every classifier the code and the name read the same two columns.
        EXPECT_EQ(ReportLayout::column(c.index, Code), QStringLiteral("K_O_D"));
        EXPECT_EQ(ReportLayout::column(c.index, Name), QStringLiteral("INTERPRET"));
        // A level item reads no column.
        if (!c.levels.isEmpty()) {
            EXPECT_TRUE(ReportLayout::column(c.index, c.levels.last()).isEmpty());
        }
    }
    // An attribute of another classifier is unknown here.
    EXPECT_TRUE(ReportLayout::column(classifier::Okved, QStringLiteral("Примечание")).isEmpty());
}

TEST(ReportLayout, OfferedParametersFollowTheTickedAttributesInOrder) {
    using namespace classifier;
    // In each case the code and the name come first, and each ticked flag adds its attribute at
    // its own position.
    const QStringList okpAll{Code, Name, "Примечание", "ПП РФ N 908", "ПП РФ N 19", "ПП РФ N 766"};
    EXPECT_EQ(ReportLayout::offeredParameters(Okp, {true, true, true, true}), okpAll);
    EXPECT_EQ(ReportLayout::offeredParameters(Okp, {true, true, false, true}),
              (QStringList{Code, Name, "Примечание", "ПП РФ N 908", "ПП РФ N 766"}));
    EXPECT_EQ(ReportLayout::offeredParameters(Okp, {false, false, false, false}),
              (QStringList{Code, Name}));
    // An empty flag list suits a classifier that has no attributes and gives just the code and the
    // name.
    EXPECT_EQ(ReportLayout::offeredParameters(Okonx, {}), (QStringList{Code, Name}));
    EXPECT_EQ(ReportLayout::offeredParameters(Ekps, {false, true, true}),
              (QStringList{Code, Name, "Исключения", "Федеральные органы"}));

    // ">>" in ОКВЭД: four parameters, widths 20, 50, 50, 50.
    QList<int> widths;
    // Ticking both ОКВЭД attributes offers four parameters: the code is 20 wide and the name and
    // both attributes are 50.
    for (const QString& p : ReportLayout::offeredParameters(Okved, {true, true}))
        widths << ReportLayout::defaultWidth(p);
    EXPECT_EQ(widths, (QList<int>{20, 50, 50, 50}));
}

TEST(ReportLayout, OnlyAttributeTextsAndCategoryRebuildTheParameters) {
    // Each attribute item rebuilds the parameters, and so does the level item "Категория". Other
    // level items, the code, the near miss "Примечания" and the empty string do not.
    for (const char* t : {"Описание группировки", "Группировка не включает", "Группировка включает",
                          "Исключения", "Примечание", "ПП РФ N 908", "ПП РФ N 19", "ПП РФ N 766",
                          "Категория", "Федеральные органы", "Группа амортизации"})
        EXPECT_TRUE(ReportLayout::rebuildsParameters(QString::fromUtf8(t))) << t;
    for (const char* t : {"Раздел", "Подкатегория", "Подгруппа/вид", "Код", "Примечания", ""})
        EXPECT_FALSE(ReportLayout::rebuildsParameters(QString::fromUtf8(t))) << t;
}

// ---- Rows and statements ------------------------------------------------------------

ReportRequest request(int index, Codes codes, std::vector<bool> levels,
                      const QStringList& parameters = {Code, Name}) {
    // Each column is titled with its parameter name and gets that parameter's default width; the
    // columns are the code and the name unless others are given.
    ReportRequest r;
    r.classifierIndex = index;
    r.codes = codes;
    r.levels = std::move(levels);
    for (const QString& p : parameters)
        r.columns.push_back({p, p, ReportLayout::defaultWidth(p)});
    return r;
}

// Reads column 0 of each report row, which is the code in every request these tests make.
QStringList reportCodes(const ReportRows& rows) {
    QStringList out;
    for (int r = 0; r < rows.rowCount(); ++r)
        out << rows.cellText(r, 0);
    return out;
}

// The ОКВЭД codes most tests put on the working list, all unmarked unless a test says otherwise.
const QStringList OkvedCodes{"A", "01", "01.1", "01.11", "01.11.1", "0101"};

class ReportTest : public ::testing::Test {
protected:
    // Runs once for the whole suite; each test then opens its own session on this installation.
    static void SetUpTestSuite() {
        inst = new TestInstallation();
        inst->install();
        inst->importClassifier(QStringLiteral("OKVED"), QStringLiteral("report/OKVED.csv"));
        inst->importClassifier(QStringLiteral("OKPD"), QStringLiteral("expansion/OKPD.csv"));
        inst->importClassifier(QStringLiteral("OKONX"), QStringLiteral("expansion/OKONX.csv"));
    }
    // inst is set back to null after the delete, so nothing later reads the freed installation.
    static void TearDownTestSuite() {
        delete inst;
        inst = nullptr;
    }

    // The statement lines, the temporary table of the codes shown as "?".
    static QStringList lines(const ReportRows& rows) {
        // The \w+ matches whatever name the temporary table gets, so the lines compare equal from
        // run to run.
        static const QRegularExpression codeTable(
            QStringLiteral("\\(SELECT K FROM temp\\.\\w+\\)"));
        QStringList out = rows.statementLines();
        for (QString& l : out)
            l.replace(codeTable, QStringLiteral("?"));
        return out;
    }

    static TestInstallation* inst;
    FakePlatform fake;
    ListSession session;
    // query reads through the session's database. It must stay declared before rows, which is
    // built from it.
    Query query{&session.db};
    ReportRows rows{query, session.work};
};
TestInstallation* ReportTest::inst = nullptr;

TEST_F(ReportTest, MarkedOrUnmarkedCodesAtTheTickedLevelsByStatement) {
    session.open(*inst, QStringLiteral("OKVED"));
    // show takes the unmarked codes first and the marked ones second, as the results below bear
    // out: A is unmarked, and 01 and 0101 are marked.
    session.show({"A", "01.1", "01.11"}, {"01", "0101", "01.11.1"});
    // Ticks levels 1 and 2 of the six ОКВЭД levels.
    const std::vector<bool> firstTwo{true, true, false, false, false, false};

    ASSERT_TRUE(rows.SelectReportRows(request(classifier::Okved, Codes::Marked, firstTwo)));
    // The statement is built from fragments: the code subquery, then one NUM_UR term for each
    // ticked level joined by "or", then the order.
    EXPECT_EQ(lines(rows), (QStringList{"SELECT * FROM OKVED WHERE ", "(K_O_D IN ?) and ", "(",
                                        "NUM_UR = ?", " or NUM_UR = ?", ")", " ORDER BY K_O_D"}));
    // Levels 1 and 2 are bound: the marked code of level 5 stays out.
    EXPECT_EQ(reportCodes(rows), (QStringList{"01", "0101"}));

    // With the same levels, Unmarked leaves only A; 01.1 and 01.11 are deeper than level 2.
    ASSERT_TRUE(rows.SelectReportRows(request(classifier::Okved, Codes::Unmarked, firstTwo)));
    EXPECT_EQ(reportCodes(rows), QStringList{"A"});
    // Neither selection reported an error.
    EXPECT_TRUE(fake.errors.isEmpty());
}

TEST_F(ReportTest, OkpdSubcategoryAloneBindsLevelNine) {
    session.open(*inst, QStringLiteral("OKPD"));
    session.show({"A", "01.1", "01.11.11.110", "01.11.11.111"}, {});
    // ОКПД has nine level items, so the flags run from 0 to 8 and flag 8 is the last item.
    std::vector<bool> levels(9, false);
    levels[8] = true; // "Подкатегория"

    ASSERT_TRUE(rows.SelectReportRows(request(classifier::Okpd, Codes::Unmarked, levels)));
    // A single ticked level gives a single NUM_UR term.
    EXPECT_EQ(lines(rows), (QStringList{"SELECT * FROM OKPD WHERE ", "(K_O_D IN ?) and ", "(",
                                        "NUM_UR = ?", ")", " ORDER BY K_O_D"}));
    EXPECT_EQ(reportCodes(rows), QStringList{"01.11.11.111"});
}

TEST_F(ReportTest, AnEmptyChosenSetOrNoTickedLevelSelectsNothing) {
    session.open(*inst, QStringLiteral("OKVED"));
    session.show(OkvedCodes, {});
    const std::vector<bool> all(6, true);

    // With no marked codes, the statement drops the code subquery and asks for level 0 in place of
    // the levels, and the call returns false.
    EXPECT_FALSE(rows.SelectReportRows(request(classifier::Okved, Codes::Marked, all)));
    EXPECT_EQ(lines(rows), (QStringList{"SELECT * FROM OKVED WHERE ", "(", "NUM_UR = 0", ")",
                                        " ORDER BY K_O_D"}));

    // With codes but no ticked level, the subquery stays and the level condition is again NUM_UR =
    // 0.
    EXPECT_FALSE(
        rows.SelectReportRows(request(classifier::Okved, Codes::Unmarked, std::vector(6, false))));
    EXPECT_EQ(lines(rows), (QStringList{"SELECT * FROM OKVED WHERE ", "(K_O_D IN ?) and ", "(",
                                        "NUM_UR = 0", ")", " ORDER BY K_O_D"}));
    EXPECT_EQ(rows.rowCount(), 0);
    EXPECT_TRUE(fake.allTexts().isEmpty()); // the generator tells, not the rows
}

TEST_F(ReportTest, AllCodesAtEveryLevelShareTheWorkingList) {
    session.open(*inst, QStringLiteral("OKVED"));
    session.show({"A", "01.1", "0101"}, {"01"});
    // Taken before the call so the report's source can be compared, by pointer, with the rows of
    // the working list.
    const ResultSet* list = session.list.rows().get();

    ASSERT_TRUE(
        rows.SelectReportRows(request(classifier::Okved, Codes::All, std::vector(6, true))));
    EXPECT_EQ(rows.source(), list);
    EXPECT_TRUE(rows.statementLines().isEmpty());
    // The report lists the same codes as the session, in the same order.
    EXPECT_EQ(reportCodes(rows), session.codes());

    // The option for every code overrides the codes and levels chosen.
    ReportRequest option = request(classifier::Okved, Codes::Marked, std::vector(6, false));
    option.allCodesOption = true;
    ASSERT_TRUE(rows.SelectReportRows(option));
    EXPECT_EQ(rows.source(), list);
    // Four rows: every shown code, marked or not, with no level condition.
    EXPECT_EQ(rows.rowCount(), 4);
}

TEST_F(ReportTest, AllCodesAtSomeLevelsKeepTheListOrderWithoutAStatement) {
    session.open(*inst, QStringLiteral("OKVED"));
    session.show(OkvedCodes, {});
    // The list in an order no statement gives: backwards.
    const auto sorted = session.list.rows();
    auto backwards = std::make_shared<ResultSet>(sorted->columns());
    // Copies each value with its byte length and its null flag, so the copy differs from the list
    // only in row order.
    for (int r = sorted->rowCount() - 1; r >= 0; --r) {
        for (int c = 0; c < sorted->columnCount(); ++c) {
            int length = 0;
            const char* p = sorted->data(r, c, &length);
            backwards->appendValue(p, length, sorted->isNull(r, c));
        }
        backwards->endRow();
    }
    // The working list now holds the reversed rows, which the report has to read as they stand.
    session.work.replaceRows(backwards);

    // Levels 1, 3 and 5 pick A, 01.1 and 01.11.1. The expected order is the reversed list's, not
    // the code order a statement would give.
    const std::vector<bool> oddLevels{true, false, true, false, true, false};
    ASSERT_TRUE(rows.SelectReportRows(request(classifier::Okved, Codes::All, oddLevels)));
    EXPECT_EQ(reportCodes(rows), (QStringList{"A", "01.11.1", "01.1"}));
    // Selecting by level still reads the replaced list directly.
    EXPECT_EQ(rows.source(), backwards.get());
    EXPECT_TRUE(rows.statementLines().isEmpty());

    // With no level ticked, even All selects nothing.
    EXPECT_FALSE(
        rows.SelectReportRows(request(classifier::Okved, Codes::All, std::vector(6, false))));
}

TEST_F(ReportTest, AClassifierWithoutLevelItemsReportsItsCodesWithoutALevelCondition) {
    session.open(*inst, QStringLiteral("OKONX"));
    session.show({"11000", "11100", "13000"}, {"11200", "91100"});

    // With no level items, the levels vector is empty and the statement has only the code
    // subquery.
    ASSERT_TRUE(rows.SelectReportRows(request(classifier::Okonx, Codes::Marked, {})));
    EXPECT_EQ(lines(rows),
              (QStringList{"SELECT * FROM OKONX WHERE ", "(K_O_D IN ?)", " ORDER BY K_O_D"}));
    EXPECT_EQ(reportCodes(rows), (QStringList{"11200", "91100"}));

    ASSERT_TRUE(rows.SelectReportRows(request(classifier::Okonx, Codes::Unmarked, {})));
    EXPECT_EQ(reportCodes(rows), (QStringList{"11000", "11100", "13000"}));

    ASSERT_TRUE(rows.SelectReportRows(request(classifier::Okonx, Codes::All, {})));
    EXPECT_EQ(rows.source(), session.list.rows().get());

    // Keeping the unmarked codes and emptying the marked set gives Marked the same NUM_UR = 0
    // statement as ОКВЭД.
    session.work.setCodeSets(session.work.UnmarkedCodes(), {});
    EXPECT_FALSE(rows.SelectReportRows(request(classifier::Okonx, Codes::Marked, {})));
    EXPECT_EQ(lines(rows), (QStringList{"SELECT * FROM OKONX WHERE ", "(", "NUM_UR = 0", ")",
                                        " ORDER BY K_O_D"}));
}

// Only a statement too large for the engine (here: a value longer than the
// connection allows) is told, its cause logged; any other refusal goes on.
TEST_F(ReportTest, ATooLargeStatementIsToldAndGivesNoRowsOthersGoOn) {
    // Makes the installation root the current folder for as long as current lives.
    const CurrentFolder current(inst->root());
    session.open(*inst, QStringLiteral("OKVED"));
    session.show({"A"}, {"01"});
    // Limits the longest value the connection accepts to 8 bytes, so the code list bound into the
    // statement is too long. sqlite3_limit returns the old limit, which is put back right after
    // the call.
    const int length = sqlite3_limit(session.db.handle(), SQLITE_LIMIT_LENGTH, 8);
    EXPECT_FALSE(
        rows.SelectReportRows(request(classifier::Okved, Codes::Marked, std::vector(6, true))));
    sqlite3_limit(session.db.handle(), SQLITE_LIMIT_LENGTH, length);
    EXPECT_EQ(rows.rowCount(), 0);
    // Exactly one error is shown: the message about a list too large.
    EXPECT_EQ(fake.errors, QStringList{"Операции с таким большим списком невозможны..."});
    EXPECT_FALSE(inst->takeErrorLog().isEmpty());

    // A Query with no database fails in another way. ReportRows lets that DbError through instead
    // of telling the user, so no further error is shown.
    Query unconnected;
    ReportRows refused(unconnected, session.work);
    EXPECT_THROW(
        refused.SelectReportRows(request(classifier::Okved, Codes::Marked, std::vector(6, true))),
        DbError);
    EXPECT_EQ(refused.rowCount(), 0);
    EXPECT_EQ(fake.errors.size(), 1);
}

// ---- Text rules ---------------------------------------------------------------------------

struct TextCase {
    const char* code;
    std::optional<QString> name, group, iskl; // nullopt: NULL
    QStringList cells;                        // code, name, group, iskl
};

TEST_F(ReportTest, CellTextFollowsTheTextRules) {
    session.open(*inst, QStringLiteral("OKVED"));
    // A tab and a CR LF pair each become one blank, so "a\r\n\r\nb" gives two blanks. A lone CR or
    // LF stays, and so does LF followed by CR.
    const std::vector<TextCase> cases{
        // Only the name gets a blank before "-"; the same text elsewhere stays.
        {"-1", "-минус", "-минус", "-минус", {"-1", " -минус", "-минус", "-минус"}},
        {"c2",
         "имя\tс табуляцией",
         "до\tпосле",
         "a\r\nb",
         {"c2", "имя с табуляцией", "до после", "a b"}},
        {"c3",
         "имя",
         "одинокий\rCR",
         "одинокий\nLF",
         {"c3", "имя", "одинокий\rCR", "одинокий\nLF"}},
        {"c4", "x", "a\r\n\r\nb", "\t\r\n", {"c4", "x", "a  b", "  "}},
        {"c5", std::nullopt, std::nullopt, std::nullopt, {"c5", "", "", ""}},
        {"c6", "", "\n\r", "-", {"c6", "", "\n\r", "-"}},
    };
    // The rows are built by hand with the columns the ОКВЭД parameters read, so each text below
    // reaches the cell rules as written.
    auto set = std::make_shared<ResultSet>(
        QStringList{"K_O_D", "INTERPRET", "REL_KOD", "NUM_UR", "GROUP_NAME", "ISKL"});
    // Appends the value as UTF-8 bytes. A nullopt becomes NULL with an empty value, and its cell
    // then shows empty text.
    auto value = [&](const std::optional<QString>& v) {
        const QByteArray b = v.value_or(QString()).toUtf8();
        set->appendValue(b.constData(), int(b.size()), !v);
    };
    for (const TextCase& c : cases) {
        value(QString::fromUtf8(c.code));
        value(c.name);
        // Every row has a NULL parent and level 1.
        value(QString());
        value(QStringLiteral("1"));
        value(c.group);
        value(c.iskl);
        set->endRow();
    }
    // Codes::All with every level ticked reads the replaced working list directly.
    session.work.replaceRows(set);

    ReportRequest r =
        request(classifier::Okved, Codes::All, std::vector(6, true), {Code, Name, Group, Iskl});
    // Only the name column's title changes; its parameter is still Name, and the title line shows
    // the new title.
    r.columns[1].title = QStringLiteral("Наименование");
    ASSERT_TRUE(rows.SelectReportRows(r));
    for (int row = 0; row < int(cases.size()); ++row) {
        SCOPED_TRACE(cases[std::size_t(row)].code);
        QStringList cells;
        for (int c = 0; c < 4; ++c)
            cells << rows.cellText(row, c);
        EXPECT_EQ(cells, cases[std::size_t(row)].cells);
        // ReportLine joins the cell texts with tabs and ends with CR LF; titleLine does the same
        // with the column titles.
        EXPECT_EQ(rows.ReportLine(row), cells.join(u'\t') + QStringLiteral("\r\n"));
    }
    EXPECT_EQ(rows.titleLine(),
              QStringLiteral("Код\tНаименование\tОписание группировки\tИсключения\r\n"));
    // The parameter's own value, before the rules.
    EXPECT_EQ(rows.ParameterValue(1, Group), QStringLiteral("до\tпосле"));
    // Row 4 is c5, whose ISKL is NULL and reads as a null QString.
    EXPECT_EQ(rows.ParameterValue(4, Iskl), QString());
}

// ---- Workbook ----------------------------------------------------------------------------

QByteArray unzip(const QString& file, const QString& part) {
    // Writes one part of the archive to stdout with unzip -p. A timeout or a nonzero exit gives an
    // empty array, which the XML readers below treat as having no content.
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

// "_xHHHH_" stands for a control character in a cell's XML.
QString unescapeControls(QString text) {
    static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QRegularExpressionMatch m;
    qsizetype from = 0;
    // Each match is replaced by its character, and the search resumes one place past it, so a
    // decoded character is never read again as the start of a new escape.
    while ((m = escaped.match(text, from)).hasMatch()) {
        text.replace(m.capturedStart(), m.capturedLength(),
                     QChar(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedStart() + 1;
    }
    return text;
}

// style stays -1 only for the placeholder of a missing cell; type is the cell's t attribute and is
// empty when the cell has none.
struct SheetCell {
    QString text;
    int style = -1;
    QString type;
};

// The cells of the first sheet by reference ("A1"), strings resolved; the styles of
// the <col> ranges; the number format of every cell style.
struct Sheet {
    QString name; // as the spreadsheet program shows it on the sheet's tab
    QHash<QString, SheetCell> cells;
    QList<int> columnStyles;
    QList<int> numberFormats; // numFmtId of each cellXfs entry
    QList<int> textFormats;   // the ids whose format is the text format "@"
    // The highest row number among all the cell references.
    int maxRow = 0;

    // True only for a cell that exists, holds this text, is stored as an inline or shared string,
    // and has a style whose number format is a text format. A missing cell gets a text that no
    // test expects.
    bool textCell(const QString& ref, const QString& text) const {
        const SheetCell c = cells.value(ref, SheetCell{QStringLiteral("<missing>"), -1, {}});
        return c.text == text && (c.type == QLatin1String("inlineStr") || c.type == u's') &&
               isTextFormat(c.style);
    }
    // A style is an index into cellXfs; -1 or an index out of range is not text.
    bool isTextFormat(int style) const {
        return style >= 0 && style < numberFormats.size() &&
               textFormats.contains(numberFormats[style]);
    }
};

// Reads the shared strings and the styles before the worksheet, because the cells need the shared
// strings to resolve, and textCell needs the formats.
Sheet readWorkbook(const QString& file) {
    Sheet sheet;
    QStringList shared;
    QXmlStreamReader strings(unzip(file, QStringLiteral("xl/sharedStrings.xml")));
    while (!strings.atEnd()) {
        strings.readNext();
        // Each si starts a shared string and its t runs are appended to it, so rich text with
        // several runs reads as one string.
        if (strings.isStartElement() && strings.name() == QLatin1String("si"))
            shared << QString();
        else if (strings.isStartElement() && strings.name() == QLatin1String("t") &&
                 !shared.isEmpty())
            shared.last() += strings.readElementText();
    }
    QXmlStreamReader styles(unzip(file, QStringLiteral("xl/styles.xml")));
    bool inCellXfs = false;
    // The built-in id is added first; any custom numFmt with the code "@" joins it.
    sheet.textFormats << 49; // built in
    while (!styles.atEnd()) {
        styles.readNext();
        // xf elements also appear outside cellXfs, so the flag keeps only the ones whose order
        // matches a cell's s index.
        if (styles.isStartElement() && styles.name() == QLatin1String("numFmt") &&
            styles.attributes().value(QStringLiteral("formatCode")) == QLatin1String("@"))
            sheet.textFormats << styles.attributes().value(QStringLiteral("numFmtId")).toInt();
        else if (styles.isStartElement() && styles.name() == QLatin1String("cellXfs"))
            inCellXfs = true;
        else if (styles.isEndElement() && styles.name() == QLatin1String("cellXfs"))
            inCellXfs = false;
        else if (inCellXfs && styles.isStartElement() && styles.name() == QLatin1String("xf"))
            sheet.numberFormats << styles.attributes().value(QStringLiteral("numFmtId")).toInt();
    }
    QXmlStreamReader book(unzip(file, QStringLiteral("xl/workbook.xml")));
    // Stops at the first sheet element.
    while (!book.atEnd() && sheet.name.isEmpty()) {
        if (book.readNext() == QXmlStreamReader::StartElement && book.name() == u"sheet")
            sheet.name = book.attributes().value(QStringLiteral("name")).toString();
    }
    QXmlStreamReader xml(unzip(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    QString ref;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1String("col")) {
            // A col element covering min to max adds one style for each column in that range.
            for (int c = a.value(QStringLiteral("min")).toInt();
                 c <= a.value(QStringLiteral("max")).toInt(); ++c)
                sheet.columnStyles << a.value(QStringLiteral("style")).toInt();
        } else if (xml.name() == QLatin1String("c")) {
            // ref is kept so that the t or v element that follows writes into this cell.
            ref = a.value(QStringLiteral("r")).toString();
            SheetCell& c = sheet.cells[ref];
            c.style =
                a.hasAttribute(QStringLiteral("s")) ? a.value(QStringLiteral("s")).toInt() : 0;
            c.type = a.value(QStringLiteral("t")).toString();
            static const QRegularExpression digits(QStringLiteral("\\d+$"));
            // The trailing digits of a reference are its row number.
            sheet.maxRow = std::max(sheet.maxRow, digits.match(ref).captured().toInt());
        } else if (xml.name() == QLatin1String("t") || xml.name() == QLatin1String("v")) {
            SheetCell& c = sheet.cells[ref];
            const QString text = xml.readElementText();
            // A shared-string cell's v is an index into the list, and other cells keep their own
            // text; escapes are undone after that.
            c.text = unescapeControls(c.type == u's' ? shared.value(text.toInt()) : text);
        }
    }
    return sheet;
}

// Each workbook test starts from ОКВЭД with the six codes shown and none marked, and reports into
// a folder that does not exist yet inside a fresh temporary directory.
class ReportWorkbookTest : public ReportTest {
protected:
    void SetUp() override {
        session.open(*inst, QStringLiteral("OKVED"));
        session.show(OkvedCodes, {});
        generator.folder = out.path() + QStringLiteral("/отчеты");
        generator.status = [this](const QString& t) { statusTexts << t; };
        generator.progress = [this](int p) { percents << p; };
        // The clipboard gets a text before the report, so tests can show that the report leaves it
        // unchanged.
        fake.clipboard = QStringLiteral("скопировано до отчета");
    }
    // All codes at every level, with the code, the name and both attribute columns.
    ReportRequest fourColumns() const {
        return request(classifier::Okved, Codes::All, std::vector(6, true),
                       {Code, Name, Group, Iskl});
    }
    // Hidden files are listed too, so a leftover temporary file would show up.
    QStringList filesMade() const {
        return QDir(generator.folder).entryList(QDir::Files | QDir::Hidden);
    }

    QTemporaryDir out;
    // The generator reads through the same query and working list as rows.
    ReportGenerator generator{query, session.work};
    QStringList statusTexts;
    QList<int> percents;
};

TEST_F(ReportWorkbookTest, TheWorkbookHoldsEveryValueAsTextInTheTextFormat) {
    ASSERT_EQ(generator.FormButtonClick(fourColumns(), QStringLiteral("OKVED")),
              ReportGenerator::Outcome::Opened);
    const QString path = generator.lastWorkbook;
    // The name is "Отчет", the classifier, then the date and the time to the second, every part
    // joined by dashes.
    EXPECT_TRUE(QFileInfo(path).fileName().contains(QRegularExpression(
        QStringLiteral("^Отчет OKVED \\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.xlsx$"))))
        << path.toStdString();
    EXPECT_EQ(filesMade(), QStringList{QFileInfo(path).fileName()}); // no temporary left
    EXPECT_EQ(fake.openedUrls, QStringList{QUrl::fromLocalFile(path).toString()});
    // Six rows, one for each shown code; row 1 holds the titles, so the last row is 7.
    EXPECT_EQ(generator.ReportRowCount, 6);
    EXPECT_TRUE(fake.allTexts().isEmpty());
    EXPECT_EQ(fake.clipboard, QStringLiteral("скопировано до отчета"));

    const Sheet sheet = readWorkbook(path);
    EXPECT_EQ(sheet.name, QStringLiteral("Отчет"));
    EXPECT_EQ(sheet.maxRow, 7);
    EXPECT_TRUE(sheet.textCell("A1", Code));
    EXPECT_TRUE(sheet.textCell("D1", Iskl));
    // The list's order: A, 01, 01.1, 01.11, 01.11.1, 0101 in rows 2 to 7.
    const QStringList codes = session.codes();
    for (int r = 0; r < codes.size(); ++r)
        EXPECT_TRUE(sheet.textCell(QStringLiteral("A%1").arg(r + 2), codes[r])) << r;
    // A code's row is its place in the list plus 2: one for the title row and one for counting
    // from 1.
    const int row1 = int(codes.indexOf("01")) + 2, row11 = int(codes.indexOf("01.1")) + 2;
    const int row111 = int(codes.indexOf("01.11.1")) + 2;
    EXPECT_TRUE(sheet.textCell(QStringLiteral("A%1").arg(row111), "01.11.1"));
    EXPECT_TRUE(sheet.textCell(QStringLiteral("A%1").arg(codes.indexOf("0101") + 2), "0101"));
    EXPECT_TRUE(sheet.textCell(QStringLiteral("B%1").arg(row111), "Выращивание пшеницы"));
    // Cells follow the same rules as cellText: a blank goes before a leading "-" in the name, a
    // tab becomes a blank, and a lone LF or CR stays.
    EXPECT_TRUE(sheet.textCell(QStringLiteral("B%1").arg(row11), " -минус"));
    EXPECT_TRUE(sheet.textCell(QStringLiteral("C%1").arg(row1), "-минус в описании"));
    EXPECT_TRUE(sheet.textCell(QStringLiteral("C%1").arg(row11), "до после"));
    EXPECT_TRUE(sheet.textCell(QStringLiteral("D%1").arg(row1), "первая строка\nвторая строка"));
    EXPECT_TRUE(sheet.textCell(QStringLiteral("D%1").arg(row11), "одинокий\rвозврат"));
    // An empty description is no cell, but its column is in the text format.
    EXPECT_FALSE(sheet.cells.contains(QStringLiteral("C%1").arg(row111)));
    // One style for each of the four report columns, and each one is a text format.
    ASSERT_EQ(sheet.columnStyles.size(), 4);
    for (int s : sheet.columnStyles)
        EXPECT_TRUE(sheet.isTextFormat(s));

    // The status is set while the report is made and cleared when it is done.
    EXPECT_EQ(statusTexts, (QStringList{"Формируется отчет. Ждите...", ""}));
    ASSERT_GE(percents.size(), 2);
    // Progress climbs to 100 and is then reset to 0, so only the rising part has to be in order.
    EXPECT_EQ(percents[percents.size() - 2], 100);
    EXPECT_EQ(percents.last(), 0);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end() - 1));
    // The wait state was entered once, without nesting, and left again.
    EXPECT_EQ(fake.waitDepth, 0);
    EXPECT_EQ(fake.maxWaitDepth, 1);
}

TEST_F(ReportWorkbookTest, NoProgramToOpenItTellsWhereTheWorkbookIs) {
    fake.openUrlWorks = false;
    ASSERT_EQ(generator.FormButtonClick(fourColumns(), QStringLiteral("OKVED")),
              ReportGenerator::Outcome::NotOpened);
    const QString path = generator.lastWorkbook;
    EXPECT_TRUE(QFileInfo::exists(path));
    // The message names the path of the workbook, which stays on disk.
    EXPECT_EQ(fake.errors, QStringList{QStringLiteral("Невозможно запустить программу для "
                                                      "электронных таблиц.\nОтчет записан в "
                                                      "файл:\n") +
                                       path});
    // A second report in the same second does not replace the first.
    ASSERT_EQ(generator.FormButtonClick(fourColumns(), QStringLiteral("OKVED")),
              ReportGenerator::Outcome::NotOpened);
    // The second workbook gets another name, and both files remain.
    EXPECT_NE(generator.lastWorkbook, path);
    EXPECT_EQ(filesMade().size(), 2);
    EXPECT_EQ(fake.clipboard, QStringLiteral("скопировано до отчета"));
}

TEST_F(ReportWorkbookTest, AnEmptyReportIsToldAndWritesNothing) {
    // The unmarked codes are kept and the marked set is emptied, so Marked finds nothing.
    session.work.setCodeSets(session.work.UnmarkedCodes(), {});
    EXPECT_EQ(generator.FormButtonClick(
                  request(classifier::Okved, Codes::Marked, std::vector(6, true)), "OKVED"),
              ReportGenerator::Outcome::Empty);
    EXPECT_EQ(fake.messages, QStringList{EmptyReport});
    EXPECT_TRUE(fake.errors.isEmpty());
    EXPECT_TRUE(fake.openedUrls.isEmpty());
    EXPECT_TRUE(filesMade().isEmpty());
    EXPECT_EQ(generator.ReportRowCount, 0);
    EXPECT_FALSE(query.isOpen()); // the rows of the statement are let go
    EXPECT_EQ(statusTexts, (QStringList{"Формируется отчет. Ждите...", ""}));
    // Progress gets only its reset to 0, since no row was written.
    EXPECT_EQ(percents, QList<int>{0});
    EXPECT_EQ(fake.waitDepth, 0);
    EXPECT_EQ(fake.clipboard, QStringLiteral("скопировано до отчета"));
}

// A report document saved after a failed attempt is registered with the rows of the
// workbook the user has, not with those of the attempt.
TEST_F(ReportWorkbookTest, TheRowCountStaysThatOfTheLastWorkbookWritten) {
    ASSERT_EQ(generator.FormButtonClick(fourColumns(), QStringLiteral("OKVED")),
              ReportGenerator::Outcome::Opened);
    ASSERT_EQ(generator.ReportRowCount, 6);
    // A plain file that the last attempt uses as a folder, so writing under it has to fail.
    const QString blocker = out.filePath("обычный файл");
    {
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The attempts run in order and each keeps the generator state the one before it left: "too
    // large" sets maxRows to 2, and "not written" first puts the limit back.
    const struct {
        const char* name;
        ReportGenerator::Outcome outcome;
        std::function<void()> prepare;
        ReportRequest request;
    } attempts[] = {
        {"empty", ReportGenerator::Outcome::Empty, [] {},
         request(classifier::Okved, Codes::Marked, std::vector(6, true))},
        {"too large", ReportGenerator::Outcome::TooLarge, [&] { generator.maxRows = 2; },
         fourColumns()},
        {"not written", ReportGenerator::Outcome::NotWritten,
         [&] {
             generator.maxRows = ReportWorkbook::MaxRows;
             generator.folder = blocker + QStringLiteral("/отчеты");
         },
         fourColumns()},
    };
    for (const auto& a : attempts) {
        SCOPED_TRACE(a.name);
        a.prepare();
        EXPECT_EQ(generator.FormButtonClick(a.request, QStringLiteral("OKVED")), a.outcome);
        // After each failure ReportRowCount is still 6, from the first workbook.
        EXPECT_EQ(generator.ReportRowCount, 6);
    }
}

TEST_F(ReportWorkbookTest, MoreRowsThanASheetHoldsAreRefused) {
    static_assert(ReportWorkbook::MaxRows + 1 == 1048576, "titles and rows fill a sheet");
    EXPECT_EQ(generator.maxRows, ReportWorkbook::MaxRows);
    // Six rows over a limit of five are refused; the message states the limit plus one, counting
    // the title row.
    generator.maxRows = 5;
    EXPECT_EQ(generator.FormButtonClick(fourColumns(), QStringLiteral("OKVED")),
              ReportGenerator::Outcome::TooLarge);
    EXPECT_EQ(fake.errors,
              QStringList{"Отчет не сформирован: в таблицу отчета помещается не более 6 строк."});
    EXPECT_EQ(generator.ReportRowCount, 0); // no report was made
    EXPECT_TRUE(filesMade().isEmpty());
    EXPECT_EQ(statusTexts.last(), QString());

    generator.maxRows = 6; // exactly as many rows as the limit
    EXPECT_EQ(generator.FormButtonClick(fourColumns(), QStringLiteral("OKVED")),
              ReportGenerator::Outcome::Opened);

    // Called directly with one row more than the limit, write refuses before asking for any cell
    // and creates no file.
    int asked = 0;
    QString error;
    EXPECT_FALSE(ReportWorkbook::write(
        out.filePath("big.xlsx"), {Code}, ReportWorkbook::MaxRows + 1,
        [&](int, int) {
            ++asked;
            return QByteArray();
        },
        {}, &error));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(QFileInfo::exists(out.filePath("big.xlsx")));
}

TEST_F(ReportWorkbookTest, AFolderThatCannotBeWrittenFailsCleanly) {
    const QString file = out.filePath("обычный файл");
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The path puts a folder inside a plain file, so that folder cannot exist or be created.
    const QString path = file + QStringLiteral("/отчет.xlsx");
    QString error;
    EXPECT_FALSE(ReportWorkbook::write(
        path, {Code}, 1, [](int, int) { return QByteArray("01"); }, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path));
    // Neither the workbook nor its .tmp file is left behind.
    EXPECT_FALSE(QFileInfo::exists(path + QStringLiteral(".tmp")));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files | QDir::NoDotAndDotDot),
              QStringList{"обычный файл"});

    generator.folder = file + QStringLiteral("/отчеты");
    EXPECT_EQ(generator.FormButtonClick(fourColumns(), QStringLiteral("OKVED")),
              ReportGenerator::Outcome::NotWritten);
    ASSERT_EQ(fake.errors.size(), 1);
    // The error begins with the file the report would have been written to: the folder, then
    // "Отчет OKVED " and the time.
    EXPECT_TRUE(fake.errors[0].startsWith(QStringLiteral("Отчет не записан в файл ") +
                                          generator.folder + QStringLiteral("/Отчет OKVED ")))
        << fake.errors[0].toStdString();
    EXPECT_TRUE(fake.openedUrls.isEmpty());
    // lastWorkbook stays empty when nothing was written.
    EXPECT_TRUE(generator.lastWorkbook.isEmpty());
    EXPECT_EQ(statusTexts.last(), QString());
}

// The files under `folder` this process holds open, deleted ones too.
QStringList openFilesUnder(const QString& folder) {
    // Reads the links under the Linux /proc/self/fd. A deleted file's target still begins with the
    // folder, so such files are listed too.
    QStringList open;
    QDirIterator fds(QStringLiteral("/proc/self/fd"), QDir::Files | QDir::System);
    while (fds.hasNext()) {
        const QString target = QFile::symLinkTarget(fds.next());
        if (target.startsWith(folder + u'/'))
            open << target;
    }
    return open;
}

// A report that runs the disk full is told and gives back all the room it took, so
// that the next one, however small, finds it.
TEST(ReportWorkbookFullDisk, AFailedReportLeavesNothingOpenOrBehind) {
    QTemporaryDir dir;
    // Mounts a small file system on the directory; without root the mount fails and the test is
    // skipped.
    FullFileSystem disk(dir.path());
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a small file system needs root";
    // Each cell is a long UTF-8 text, so 20000 rows of two columns overrun the small disk.
    const auto cell = [](int r, int c) {
        return QStringLiteral("строка %1, столбец %2: наименование группировки")
            .arg(r)
            .arg(c)
            .toUtf8();
    };
    QString error;
    EXPECT_FALSE(
        ReportWorkbook::write(dir.filePath("большой.xlsx"), {Code, Name}, 20000, cell, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    // No descriptor stays open under the folder, and no file, hidden or temporary, is left.
    EXPECT_EQ(openFilesUnder(dir.path()), QStringList());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());

    error.clear();
    // A small report then fits, which would not be possible if the failed report still held its
    // space.
    EXPECT_TRUE(
        ReportWorkbook::write(dir.filePath("малый.xlsx"), {Code, Name}, 21, cell, {}, &error))
        << error.toStdString();
    EXPECT_EQ(openFilesUnder(dir.path()), QStringList());
}

TEST(ReportWorkbookProgress, IsToldAboutEveryPercentUpToAHundred) {
    QTemporaryDir dir;
    QList<int> percents;
    QString error;
    // 1000 rows make ten rows per percent, so each value from 1 to 100 is reported exactly once.
    const int rows = 1000;
    ASSERT_TRUE(ReportWorkbook::write(
        dir.filePath("отчет.xlsx"), {Code, Name}, rows,
        [](int r, int c) { return QByteArray::number(r) + '.' + QByteArray::number(c); },
        [&](int p) { percents << p; }, &error))
        << error.toStdString();
    EXPECT_EQ(percents.size(), 100);
    EXPECT_EQ(percents.first(), 1);
    EXPECT_EQ(percents.last(), 100);
    EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));
    const Sheet sheet = readWorkbook(dir.filePath("отчет.xlsx"));
    EXPECT_EQ(sheet.maxRow, rows + 1);
    // Row 1001 holds the last data row, index 999, and column B is column 1.
    EXPECT_TRUE(sheet.textCell("B1001", "999.1"));
}

// Every number in the workbook's XML as a strict reader takes it, whatever the
// desktop's locale: the program runs with the user's, which writes "0,7".
TEST(ReportWorkbookLocale, NumbersUseADecimalPointUnderARussianLocale) {
    // The current locale is saved so it can be restored; under ru_RU.UTF-8 printf writes decimals
    // with a comma.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    ASSERT_TRUE(std::setlocale(LC_ALL, "ru_RU.UTF-8"))
        << "the locale ru_RU.UTF-8 is missing: scripts/setup generates it";
    char sample[16];
    // 0.7 is printed before and after the write, to show that the locale was in force and that
    // write leaves it as it was.
    std::snprintf(sample, sizeof sample, "%g", 0.7);
    const std::string russian = sample;

    QTemporaryDir dir;
    const QString path = dir.filePath("отчет.xlsx");
    QString error;
    const bool written = ReportWorkbook::write(
        path, {Code, Name}, 3, [](int r, int) { return QByteArray::number(r); }, {}, &error);
    std::snprintf(sample, sizeof sample, "%g", 0.7);
    const std::string afterwards = sample;
    std::setlocale(LC_ALL, before.c_str());
    ASSERT_EQ(russian, "0,7"); // the locale was in force
    EXPECT_EQ(afterwards, "0,7") << "the program's own locale is left as it was";
    ASSERT_TRUE(written) << error.toStdString();

    QProcess list;
    // unzip -Z1 lists the names of the archive's parts, one per line.
    list.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
    ASSERT_TRUE(list.waitForFinished(30000));
    const QStringList parts = QString::fromUtf8(list.readAllStandardOutput()).split(u'\n');
    // An attribute shaped like a decimal with either a point or a comma counts as a number, so a
    // comma would be caught.
    static const QRegularExpression decimal(QStringLiteral("^[-+]?[0-9]*[.,][0-9]+$"));
    int numbers = 0;
    for (const QString& part : parts) {
        if (!part.endsWith(QLatin1String(".xml")))
            continue;
        // unzip reads "[" as the start of a wildcard class.
        QXmlStreamReader xml(unzip(path, QString(part).replace(u'[', QLatin1String("[[]"))));
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            for (const QXmlStreamAttribute& a : xml.attributes()) {
                const QString value = a.value().toString();
                if (!decimal.match(value).hasMatch())
                    continue;
                ++numbers;
                EXPECT_FALSE(value.contains(u','))
                    << part.toStdString() << " " << a.qualifiedName().toString().toStdString()
                    << "=" << value.toStdString();
            }
        }
        // Every part must also parse as well-formed XML.
        EXPECT_FALSE(xml.hasError()) << part.toStdString();
    }
    EXPECT_GT(numbers, 0); // column widths and page margins are there to check
}

} // namespace
