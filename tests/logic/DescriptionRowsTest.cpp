// The texts of the description panel and the additional units, on small classifiers
// whose descriptions carry blanks and whose related tables miss some rows.
#include "details/DescriptionRows.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "support/TestInstallation.h"
#include "tools/Installer.h"

#include <QMap>
#include <gtest/gtest.h>

using namespace zedo;

namespace {

QString fixture(const QString& name) {
    return testData(QStringLiteral("description/") + name + QStringLiteral(".csv"));
}

// One installation with every fixture classifier and its related tables.
class DescriptionRowsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        inst = new TestInstallation;
        inst->install();
        for (const char* table : {"OKVED", "OKP", "EKPS", "OK_P", "OK_D", "TNVD", "TNVDR"}) {
            const ClassifierInfo& info = classifierInfo(ClassifierIndexOf(QString::fromUtf8(table)));
            QMap<QString, QString> aux;
            for (const AuxiliaryTable& a : info.AuxiliaryTables)
                aux.insert(a.Name, fixture(a.Name));
            SettingsStore settings = inst->settings();
            Installer installer(settings, inst->dataDir());
            ASSERT_TRUE(installer.importClassifier(info.TableName, fixture(info.TableName), aux))
                << installer.error().toStdString();
        }
        inst->importClassifier(QStringLiteral("ZEDO"), QStringLiteral("ZEDO.csv"));
    }
    static void TearDownTestSuite() {
        delete inst;
        inst = nullptr;
    }

    // The classifier opened as the program opens it, the code as the current record.
    void open(const QString& table, const QString& code) {
        db.open(inst->databasePath(table), Connection::Mode::ReadOnly,
                inst->settings().databasePassword());
        list.addLine(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE K_O_D = ?"));
        list.addValue(code);
        list.open();
        ASSERT_EQ(list.recordCount(), 1) << code.toStdString();
    }

    QStringList texts(int classifierIndex) {
        const DescriptionRows rows(classifierIndex);
        QStringList t;
        for (int r = 0; r < rows.rowCount(); ++r)
            t << rows.text(r, list, lookup);
        return t;
    }

    static TestInstallation* inst;
    Connection db;
    Query list{&db};
    Query lookup{&db};
};

TestInstallation* DescriptionRowsTest::inst = nullptr;

struct RowsCase {
    const char* table;
    const char* code;
    QStringList expected;
};

TEST_F(DescriptionRowsTest, RowsPerClassifier) {
    const RowsCase cases[] = {
        // Descriptions and exclusions exactly as stored, blanks and line breaks kept.
        {"OKVED",
         "A",
         {"  Эта группировка включает:\n- растениеводство;  ",
          "Эта группировка не включает:\n- лесное хозяйство "}},
        {"OKVED", "01", {"", ""}},
        // Notes without their outer blanks and line breaks; an empty note stays empty.
        {"OKP", "010000", {"Примечание", "п. 3", "ПП 19", ""}},
        {"EKPS", "10", {"Включает оружие", "Не включает", "Минобороны"}},
        // The two digits after the second blank pick the handbook issue ("51", not "5").
        {"OK_P", "11176 9 51", {"ЕТКС, выпуск 51", "5132 - Бармены"}},
        {"OK_P", "13590 3 04", {"ЕТКС, выпуск 4", " - "}},
        {"OK_P", "99999 9 77", {"", " - "}},
        {"OK_P", "99998", {"", " - "}}, // no second blank: no key
        {"OK_D",
         "20656 4 1",
         {"Руководители", "1211 - Руководители финансово-экономических подразделений"}},
        {"OK_D", "20055 3 2", {"Специалисты", " - "}},
        {"TNVD", "0101210000", {""}},
        // Goods and services of the second part have no descriptions at all.
        {"ZEDO", "1 000000", {}},
    };
    for (const RowsCase& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.code);
        const QString table = QString::fromUtf8(c.table);
        open(table, QString::fromUtf8(c.code));
        EXPECT_EQ(texts(ClassifierIndexOf(table)), c.expected);
        list.close();
        list.clear();
        db.close();
    }
}

struct UnitsCase {
    const char* table;
    const char* code;
    const char* expected;
};

TEST_F(DescriptionRowsTest, UnitsOnlyAtTheDeepestLevel) {
    const UnitsCase cases[] = {
        {"TNVD", "0101210000", "Доп. ед. изм.: шт"},
        {"TNVD", "0101290000", ""}, // level 4 without a unit row
        {"TNVD", "0101", ""},       // a unit row, but level 2
        {"TNVDR", "2402209001", "Доп. ед. изм.: 1000 шт"},
        {"TNVDR", "240220900", ""}, // level 5
        {"OKVED", "A", ""},
    };
    for (const UnitsCase& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.code);
        const QString table = QString::fromUtf8(c.table);
        open(table, QString::fromUtf8(c.code));
        EXPECT_EQ(DescriptionRows(ClassifierIndexOf(table)).additionalUnits(list, lookup),
                  QString::fromUtf8(c.expected));
        list.close();
        list.clear();
        db.close();
    }
}

// A classifier imported without its units file still has the (empty) unit table:
// moving to a code of the unit level reads no row rather than failing.
TEST(DescriptionRows, NoUnitsFileMeansNoUnits) {
    TestInstallation inst;
    inst.install();
    inst.importClassifier(QStringLiteral("TNVD"), QStringLiteral("TNVD.csv"));
    Connection db;
    db.open(inst.databasePath(QStringLiteral("TNVD")), Connection::Mode::ReadOnly,
            inst.settings().databasePassword());
    Query list(&db), lookup(&db);
    list.addLine(QStringLiteral("SELECT * FROM TNVD WHERE NUM_UR = 4"));
    list.open();
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(DescriptionRows(classifier::Tnvd).additionalUnits(list, lookup), QString());
}

TEST(DescriptionRows, RelatedKeyFollowsTheSecondBlank) {
    EXPECT_EQ(DescriptionRows::relatedKey(QStringLiteral("11176 9 51"), 2), QStringLiteral("51"));
    EXPECT_EQ(DescriptionRows::relatedKey(QStringLiteral("20656 4 1"), 1), QStringLiteral("1"));
    EXPECT_EQ(DescriptionRows::relatedKey(QStringLiteral("20656 4 12 x"), 1), QStringLiteral("1"));
    EXPECT_EQ(DescriptionRows::relatedKey(QStringLiteral("20656 4"), 2), QString());
    EXPECT_EQ(DescriptionRows::relatedKey(QStringLiteral("20656 4 "), 2), QString());
}

// A related table that cannot be read is an error for the caller, not an empty row.
TEST_F(DescriptionRowsTest, AMissingRelatedTableThrows) {
    open(QStringLiteral("OKVED"), QStringLiteral("A"));
    EXPECT_THROW(DescriptionRows(classifier::OkP).text(0, list, lookup), DbError);
}

} // namespace
