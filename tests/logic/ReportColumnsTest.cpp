#include "reports/ReportColumns.h"

#include <gtest/gtest.h>

using namespace zedo;

namespace {

const QString Code = QStringLiteral("Код");
const QString Name = QStringLiteral("Наименование группировки");
const QString Description = QStringLiteral("Описание группировки");
const QString Exclusions = QStringLiteral("Исключения");

// Every column as "parameter|title|width", so that a column parted from its title
// or width shows.
QStringList columnTexts(const ReportColumns& columns) {
    QStringList out;
    for (const ReportColumns::Column& c : columns.columns())
        out << QStringLiteral("%1|%2|%3").arg(c.parameter, c.title, QString::number(c.width));
    return out;
}

// The four parameters of ОКВЭД chosen in order, the name column retitled.
ReportColumns chosen() {
    ReportColumns columns;
    columns.reset({Code, Name, Description, Exclusions});
    columns.addAll();
    columns.edit(1, QStringLiteral("Имя"), 70);
    return columns;
}

} // namespace

TEST(ReportColumnsTest, AChosenParameterIsTitledWithItsNameAndItsDefaultWidth) {
    ReportColumns columns;
    columns.reset({Code, Name, Description});
    EXPECT_TRUE(columns.add(1));
    EXPECT_TRUE(columns.add(0));
    EXPECT_FALSE(columns.add(1)); // only the description is left
    EXPECT_FALSE(columns.add(-1));
    EXPECT_EQ(columns.offered(), QStringList{Description});
    EXPECT_EQ(columnTexts(columns),
              QStringList({Name + "|" + Name + "|50", Code + "|" + Code + "|20"}));
    columns.addAll();
    EXPECT_TRUE(columns.offered().isEmpty());
    EXPECT_EQ(columns.parameters(), QStringList({Name, Code, Description}));
    EXPECT_EQ(columns.widths(), QStringList({"50", "20", "50"}));

    columns.reset({Code});
    EXPECT_EQ(columns.count(), 0);
    EXPECT_EQ(columns.offered(), QStringList{Code});
}

// A removed column's parameter is offered again, last and under its own name; the
// columns after it keep their titles and widths.
TEST(ReportColumnsTest, ARemovedColumnTakesItsTitleAndWidthAlong) {
    ReportColumns columns = chosen();
    columns.remove(0);
    EXPECT_TRUE(columns.remove(0)); // the retitled name column
    EXPECT_FALSE(columns.remove(2));
    EXPECT_EQ(columns.offered(), QStringList({Code, Name}));
    EXPECT_EQ(columnTexts(columns), QStringList({Description + "|" + Description + "|50",
                                                 Exclusions + "|" + Exclusions + "|50"}));
    EXPECT_TRUE(columns.add(1));
    EXPECT_EQ(columnTexts(columns).last(), Name + "|" + Name + "|50");
}

// Up on the first column and down on the last go round; the row to select is the
// one the column left then, else where it went. The columns move whole.
TEST(ReportColumnsTest, ColumnsMoveWholeAndGoRoundTheEnds) {
    const QString code = Code + "|" + Code + "|20";
    const QString name = Name + QStringLiteral("|Имя|70");
    const QString description = Description + "|" + Description + "|50";
    const QString exclusions = Exclusions + "|" + Exclusions + "|50";
    const struct {
        const char* what;
        int column;
        bool down;
        int selected;
        QStringList order;
    } cases[] = {
        {"first up", 0, false, 0, {name, description, exclusions, code}},
        {"last down", 3, true, 3, {exclusions, code, name, description}},
        {"inner down", 1, true, 2, {code, description, name, exclusions}},
        {"inner up", 2, false, 1, {code, description, name, exclusions}},
        {"first down", 0, true, 1, {name, code, description, exclusions}},
        {"last up", 3, false, 2, {code, name, exclusions, description}},
        {"no such column", 4, true, -1, {code, name, description, exclusions}},
        {"no column chosen", -1, false, -1, {code, name, description, exclusions}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReportColumns columns = chosen();
        EXPECT_EQ(columns.move(c.column, c.down), c.selected);
        EXPECT_EQ(columnTexts(columns), c.order);
    }

    ReportColumns one;
    one.reset({Code});
    one.addAll();
    EXPECT_EQ(one.move(0, false), 0);
    EXPECT_EQ(one.move(0, true), 0);
    EXPECT_EQ(one.parameters(), QStringList{Code});
}

// What the report is asked for: the chosen order, the typed titles and widths, the
// parameter each column reads unchanged by its title.
TEST(ReportColumnsTest, TheRequestHoldsTheColumnsAsArranged) {
    ReportColumns columns = chosen();
    EXPECT_FALSE(columns.edit(4, QStringLiteral("лишняя"), 10));
    EXPECT_FALSE(columns.edit(-1, QStringLiteral("лишняя"), 10));
    columns.move(1, true);
    columns.remove(0);
    const std::vector<ReportColumns::Column>& asked = columns.columns();
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[1].parameter, Name);
    EXPECT_EQ(asked[1].title, QStringLiteral("Имя"));
    EXPECT_EQ(asked[1].width, 70);
    EXPECT_EQ(columns.titles(), QStringList({Description, QStringLiteral("Имя"), Exclusions}));
    EXPECT_EQ(columns.widths(), QStringList({"50", "70", "50"}));
}
