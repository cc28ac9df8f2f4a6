#include "core/ClassifierInfo.h"

#include <gtest/gtest.h>

using namespace zedo;

TEST(ClassifierIndexOf, ExactCaseSensitiveMatchElseZero) {
    const std::pair<const char*, int> cases[] = {
        {"ZEDO_VD", 0}, {"ZEDO", 1}, {"OKVED", 4}, {"OK_D", 8},   {"OKPD", 13},
        {"okpd", 0},    {"", 0},     {"OKPD ", 0}, {"NOSUCH", 0},
    };
    for (const auto& [name, index] : cases)
        EXPECT_EQ(ClassifierIndexOf(QString::fromLatin1(name)), index) << name;
    EXPECT_EQ(findClassifier(QStringLiteral("okpd")), -1);
}

TEST(ClassifierTable, EveryEntryIsConsistent) {
    for (int i = 0; i < ClassifierCount; ++i) {
        const ClassifierInfo& c = classifierInfo(i);
        SCOPED_TRACE(c.TableName.toStdString());
        EXPECT_EQ(ClassifierIndexOf(c.TableName), i);
        EXPECT_GE(c.LevelNames.size(), 1);
        EXPECT_LE(c.LevelNames.size(), 9);
        EXPECT_LE(c.DescriptionNames.size(), 4);
        // The level grid shows one row per level name.
        EXPECT_EQ(c.Geometry.grid1Rows, c.LevelNames.size());
        EXPECT_LE(c.Geometry.grid2Rows, 4);
        if (c.Source.kind == DescriptionSource::Kind::Columns) {
            EXPECT_EQ(c.DescriptionColumns.size(), c.Source.count);
        }
    }
}

TEST(ClassifierTable, PerClassifierFactsThatOtherCodeReliesOn) {
    EXPECT_EQ(classifierInfo(7).Title, classifierInfo(8).Title);
    EXPECT_NE(classifierInfo(7).LevelNames, classifierInfo(8).LevelNames);
    EXPECT_TRUE(classifierInfo(1).DescriptionMenu.isEmpty()); // ZEDO hides the command
    EXPECT_EQ(classifierInfo(2).DescriptionMenu, QStringLiteral("Примечания"));
    EXPECT_EQ(classifierInfo(5).DescriptionMenu, QStringLiteral("Группа амортизации"));
    EXPECT_EQ(classifierInfo(13).Title,
              QStringLiteral("Общероссийский классификатор продукции по видам экономической "
                             "деятельности"));
    EXPECT_EQ(classifierInfo(13).DescriptionColumns, QStringList({"Include", "Exclude"}));
    EXPECT_EQ(classifierInfo(11).LevelNames.last(), QStringLiteral("-- Подсубпозиция"));
    EXPECT_EQ(classifierInfo(8).Geometry.panel2Width, 132);
    EXPECT_EQ(classifierInfo(8).Geometry.grid2Rows, 2);
}
