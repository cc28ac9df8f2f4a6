/*
 * Checks the classifier table: ClassifierIndexOf finds a name only by exact, case-sensitive match
 * and gives -1 otherwise, and each table entry's name, level names, description names and grid
 * sizes fit its own lookup and limits.
 */
#include "core/ClassifierInfo.h"

#include <gtest/gtest.h>

using namespace zedo;

// "Not found" is no classifier at all, never the first one.
TEST(ClassifierIndexOf, ExactCaseSensitiveMatchElseNone) {
    // Lowercase, empty and trailing-blank names must all give -1 rather than index 0.
    const std::pair<const char*, int> cases[] = {
        {"ZEDO_VD", classifier::ZedoVd},
        {"OKVED", classifier::Okved},
        {"OK_D", classifier::OkD},
        {"OKPD", classifier::Okpd},
        {"okpd", -1},
        {"", -1},
        {"OKPD ", -1},
        {"NOSUCH", -1},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(ClassifierIndexOf(QString::fromLatin1(name)), index) << name;
}

TEST(ClassifierTable, EveryEntryIsConsistent) {
    for (int i = 0; i < ClassifierCount; ++i) {
        const ClassifierInfo& c = classifierInfo(i);
        SCOPED_TRACE(c.TableName.toStdString());
        // Each index must round-trip through its table name.
        EXPECT_EQ(ClassifierIndexOf(c.TableName), i);
        EXPECT_GE(c.LevelNames.size(), 1);
        EXPECT_LE(c.LevelNames.size(), 9);
        EXPECT_LE(c.DescriptionNames.size(), 4);
        // The level grid shows one row per level name.
        EXPECT_EQ(c.Geometry.grid1Rows, c.LevelNames.size());
        EXPECT_LE(c.Geometry.grid2Rows, 4);
        // Only descriptions drawn from columns have a column count to check against their column
        // list.
        if (c.Source.kind == DescriptionSource::Kind::Columns) {
            EXPECT_EQ(c.DescriptionColumns.size(), c.Source.count);
        }
    }
}
