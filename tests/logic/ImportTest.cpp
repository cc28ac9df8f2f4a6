/*
 * Tests the classifier import path from CSV text to stored database and catalogue. CsvReader
 * splits records, Installer::importClassifier checks a classifier file and its auxiliary tables
 * and writes the database, and Installer::demo also registers saved lists and a sample report in
 * the catalogue. Each test builds a fresh TestInstallation and runs the import through an
 * Installer bound to that installation's settings and data folder. It then checks the error text,
 * the settings, the files left in the classifiers folder, or the rows read back through Connection
 * and Query. A refused import must leave no settings entry and no database file, and a refused
 * reimport must leave the earlier database readable.
 */
#include "catalogue/ListFile.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "core/Statement.h"
#include "platform/SettingsStore.h"
#include "reports/RtfDocument.h"
#include "support/TestInstallation.h"
#include "tools/ClassifierImporter.h"
#include "tools/CsvReader.h"
#include "tools/Installer.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace zedo;

TEST(CsvReader, QuotedFieldsSpanLinesAndKeepTheirCommas) {
    CsvReader csv;
    // The input mixes CRLF and LF line ends, a doubled quote inside a quoted field, a quoted line
    // break and a blank line; the trailing "2,," must give two empty fields rather than dropping
    // them.
    csv.setText(QStringLiteral("a,b,c\r\n1,\"x, \"\"y\"\"\",\"two\nlines\"\n\n2,,\n"));
    QStringList f;
    ASSERT_TRUE(csv.next(f));
    EXPECT_EQ(f, QStringList({"a", "b", "c"}));
    ASSERT_TRUE(csv.next(f));
    EXPECT_EQ(f, QStringList({"1", "x, \"y\"", "two\nlines"}));
    EXPECT_EQ(csv.line(), 2);
    ASSERT_TRUE(csv.next(f));
    EXPECT_EQ(f, QStringList({"2", "", ""}));
    EXPECT_EQ(csv.line(), 5);
    // Running out of input returns false with an empty error, which is how the end is told apart
    // from a bad record.
    EXPECT_FALSE(csv.next(f));
    EXPECT_TRUE(csv.error().isEmpty());
}

TEST(Import, BadInputNamesFileLineAndProblemAndLeavesNothingBehind) {
    struct Case {
        const char* table;
        const char* file;
        const char* needle; // expected part of the message
    };
    // Each needle holds the file or line and the problem; the last case pairs the good OKVED.csv
    // with an unknown table name, so only the name can be at fault.
    const Case cases[] = {
        {"OKVED", "OKVED_missing_column.csv",
         "OKVED_missing_column.csv: строка 1: нет столбца ISKL"},
        {"OKVED", "OKVED_duplicate.csv", "строка 4: код a повторяется (впервые в строке 2)"},
        {"OKVED", "OKVED_orphan.csv", "строка 4: родительский код 01.9 кода 01.1 не существует"},
        {"OKVED", "OKVED_level.csv", "строка 3: уровень \"7\" кода 01 вне пределов 1..6"},
        {"OKVED", "OKVED_fields.csv", "строка 3: 4 полей вместо 6"},
        {"OKVED", "OKVED_quote.csv", "строка 3: кавычка не закрыта"},
        {"OKVED", "OKVED_parent_level.csv",
         "строка 4: уровень кода 02 не ниже уровня его родителя 01"},
        {"OKVED", "no_such_file.csv", "не удалось открыть файл"},
        {"NOSUCH", "OKVED.csv", "NOSUCH: нет такого классификатора"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh installation per case, so leftovers of one refusal cannot hide or cause
        // another's.
        TestInstallation inst;
        inst.install();
        SettingsStore settings = inst.settings();
        Installer installer(settings, inst.dataDir());
        // The empty third argument means no auxiliary tables are given.
        EXPECT_FALSE(installer.importClassifier(QString::fromUtf8(c.table), testData(c.file), {}));
        EXPECT_TRUE(installer.error().contains(QString::fromUtf8(c.needle)))
            << installer.error().toStdString();
        // The settings are asked of the installation again, not of the copy handed to the
        // Installer, so only what the import stored counts.
        EXPECT_FALSE(inst.settings().hasClassifier(QString::fromUtf8(c.table)));
        // The folder must hold no file at all, so a half-written database or a temporary file also
        // fails the case.
        const QStringList left =
            QDir(inst.dataDir() + QStringLiteral("/classifiers")).entryList(QDir::Files);
        EXPECT_TRUE(left.isEmpty()) << left.join(u' ').toStdString();
    }
}

TEST(Import, BadAuxiliaryTableRejectsTheWholeClassifier) {
    TestInstallation inst;
    inst.install();
    SettingsStore settings = inst.settings();
    Installer installer(settings, inst.dataDir());
    // The main TNVD.csv is good; only the auxiliary table file, given as a map from table name to
    // file, is bad.
    EXPECT_FALSE(
        installer.importClassifier(QStringLiteral("TNVD"), testData(QStringLiteral("TNVD.csv")),
                                   {{"TNVD_UNIT", testData(QStringLiteral("TNVD_UNIT_bad.csv"))}}));
    EXPECT_TRUE(installer.error().contains(QStringLiteral("строка 2: пустой ключ K_O_D")));
    // The second attempt names a table, OK_P_OKZ, that the error shows TNVD does not have; an
    // unknown auxiliary name is refused too.
    EXPECT_FALSE(installer.importClassifier(QStringLiteral("TNVD"),
                                            testData(QStringLiteral("TNVD.csv")),
                                            {{"OK_P_OKZ", testData(QStringLiteral("TNVD.csv"))}}));
    EXPECT_TRUE(installer.error().contains(QStringLiteral("нет таблицы OK_P_OKZ")));
    // Neither refusal may leave a TNVD database behind.
    EXPECT_FALSE(QFile::exists(inst.databasePath(QStringLiteral("TNVD"))));
}

TEST(Import, AFailedReimportKeepsTheGoodDatabase) {
    TestInstallation inst;
    inst.install();
    // A good import first, whose 12 rows the refused reimport below must not touch.
    inst.importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
    SettingsStore settings = inst.settings();
    Installer installer(settings, inst.dataDir());
    EXPECT_FALSE(installer.importClassifier(QStringLiteral("OKVED"),
                                            testData(QStringLiteral("OKVED_orphan.csv")), {}));
    Connection db;
    // The old database still opens with the stored password and still holds the 12 rows of the
    // good file.
    db.open(inst.databasePath(QStringLiteral("OKVED")), Connection::Mode::ReadOnly,
            inst.settings().databasePassword());
    Query q(&db);
    q.addLine(QStringLiteral("SELECT count(*) FROM OKVED"));
    q.open();
    EXPECT_EQ(q.fieldInt(0), 12);
    // The Path setting still points at the same database file, so the refusal did not move the
    // classifier elsewhere.
    EXPECT_EQ(inst.settings().classifierValue(QStringLiteral("OKVED"), QStringLiteral("Path")),
              inst.databasePath(QStringLiteral("OKVED")));
}

TEST(Import, KeysTheDatabaseWithThePasswordSetting) {
    TestInstallation inst;
    inst.install();
    {
        // The block saves and drops this store before the import reads the settings, so the import
        // sees the new Password.
        SettingsStore s = inst.settings();
        s.setProgramValue(QStringLiteral("Password"), QStringLiteral("другой ключ"));
        ASSERT_TRUE(s.save());
    }
    inst.importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
    Connection db;
    // Any key other than the Password setting must fail to open the database with DbError.
    EXPECT_THROW(db.open(inst.databasePath(QStringLiteral("OKVED")), Connection::Mode::ReadOnly,
                         QByteArray("71kqx48HRTme")),
                 DbError);
    // The setting's text is used as its UTF-8 bytes for the key.
    db.open(inst.databasePath(QStringLiteral("OKVED")), Connection::Mode::ReadOnly,
            QStringLiteral("другой ключ").toUtf8());
    Query q(&db);
    q.addLine(QStringLiteral("SELECT * FROM OKVED WHERE K_O_D = ?"));
    q.addValue(QStringLiteral("01"));
    q.open();
    // Columns by position: code, name, parent, level, then the descriptions.
    EXPECT_EQ(q.fieldNames(),
              QStringList({"K_O_D", "INTERPRET", "REL_KOD", "NUM_UR", "GROUP_NAME", "ISKL"}));
    // GROUP_NAME keeps the line breaks of its quoted field.
    EXPECT_EQ(q.fieldText(4),
              QStringLiteral("Эта группировка включает:\n- растениеводство;\n- животноводство"));
    // NUM_UR of code 01 reads back as the number 2.
    EXPECT_EQ(q.fieldInt(3), 2);
}

// The saved lists of the demonstration: registered with the counts of their files,
// and every code they hold is a code of their classifier.
static void expectDemoListsLoad(CatalogueStore& catalogue, Connection& db, const QString& table) {
    // At least two saved lists are expected for each classifier.
    const auto entries = catalogue.SelectEntries(table, CatalogueEntry::ListType);
    ASSERT_GE(entries.size(), 2u);
    // One statement is prepared once and reused for every code.
    Statement exists(db, QStringLiteral("SELECT count(*) FROM %1 WHERE K_O_D = ?").arg(table));
    for (const CatalogueEntry& e : entries) {
        SCOPED_TRACE(e.Name.toStdString());
        const ListFile::Contents list = ListFile::read(e.fullFileName(), table);
        ASSERT_TRUE(list.baseMatches);
        // CodeNum counts unselected plus selected codes, SelCodeNum only the selected ones.
        EXPECT_EQ(list.Unselect.size() + list.Select.size(), e.CodeNum);
        EXPECT_EQ(list.Select.size(), e.SelCodeNum);
        EXPECT_FALSE(e.Comment.isEmpty());
        // Each code of either part must exist exactly once in the classifier table, so count(*)
        // must be 1.
        for (const QString& code : list.Unselect.codes() + list.Select.codes()) {
            // The statement is reset before each bind so it can run again for the next code.
            exists.reset();
            exists.bindText(code);
            ASSERT_TRUE(exists.step());
            EXPECT_EQ(exists.integer(0), 1) << code.toStdString();
        }
    }
}

// The sample report of the demonstration: one registered document per classifier
// that the report view can read, its table the first top-level codes.
static void expectDemoReport(CatalogueStore& catalogue, Connection& db, const QString& table) {
    const auto entries = catalogue.SelectEntries(table, CatalogueEntry::ReportType);
    // Exactly one report per classifier, also after a repeated demo run below.
    ASSERT_EQ(entries.size(), 1u);
    const CatalogueEntry& e = entries[0];
    EXPECT_EQ(e.Ext, QStringLiteral("rtf"));
    EXPECT_FALSE(e.Comment.isEmpty());
    RtfDocument document(e.fullFileName());
    ASSERT_EQ(document.read(), RtfDocument::Outcome::Read) << document.error().toStdString();
    const QString text = document.text().plainText();
    // Level-1 codes in code order, the order the report is expected to list them in.
    Statement top(db, QStringLiteral("SELECT K_O_D, INTERPRET FROM %1 WHERE NUM_UR = 1 "
                                     "ORDER BY K_O_D")
                          .arg(table));
    int rows = 0;
    // At most 8 rows are checked, each as code, tab and name in the report's plain text.
    for (; rows < 8 && top.step(); ++rows)
        EXPECT_TRUE(text.contains(top.text(0) + u'\t' + top.text(1)))
            << top.text(0).toStdString() << " " << top.text(1).toStdString();
    // CodeNum must equal the rows found: a classifier with 5 level-1 codes gives rows 5 and needs
    // CodeNum 5, one with 20 gives 8.
    EXPECT_EQ(e.CodeNum, rows);
    EXPECT_TRUE(text.contains(QStringLiteral("образец отчета")));
}

TEST(Import, DemoInstallsAllFourteenClassifiers) {
    // The demonstration data lives under the compile-time ZEDO_DEMO_DATA path; without its
    // OKVED.csv the test is skipped.
    if (!QFile::exists(QStringLiteral(ZEDO_DEMO_DATA "/OKVED.csv")))
        GTEST_SKIP() << "no demonstration data";
    TestInstallation inst;
    SettingsStore settings = inst.settings();
    Installer installer(settings, inst.dataDir());
    // The demo runs on an installation that was not installed first.
    ASSERT_TRUE(installer.demo(QStringLiteral(ZEDO_DEMO_DATA))) << installer.error().toStdString();
    const SettingsStore after = inst.settings();
    Connection catalogueDb;
    // The catalogue database is opened read-write with no password.
    catalogueDb.open(installer.cataloguePath(), Connection::Mode::ReadWrite);
    SqliteCatalogueStore catalogue(catalogueDb);
    for (const ClassifierInfo& info : classifiers()) {
        SCOPED_TRACE(info.TableName.toStdString());
        ASSERT_TRUE(after.hasClassifier(info.TableName));
        Connection db;
        db.open(after.classifierValue(info.TableName, QStringLiteral("Path")),
                Connection::Mode::ReadOnly, after.databasePassword());
        Query q(&db);
        q.addLine(QStringLiteral("SELECT count(*), max(NUM_UR) FROM ") + info.TableName);
        q.open();
        // Every demonstration classifier holds at least 40 codes.
        EXPECT_GE(q.fieldInt(0), 40);
        EXPECT_EQ(q.fieldInt(1), info.LevelNames.size()); // a branch reaches the deepest level
        // Each auxiliary table the classifier declares must exist in its database.
        for (const AuxiliaryTable& a : info.AuxiliaryTables)
            EXPECT_TRUE(db.tableExists(a.Name)) << a.Name.toStdString();
        expectDemoListsLoad(catalogue, db, info.TableName);
        expectDemoReport(catalogue, db, info.TableName);
    }
    // The demo alone must leave an installation the program can use.
    EXPECT_TRUE(installer.hasUsableInstallation());

    // A second run registers the same files again: no entry is doubled.
    std::vector<std::size_t> before;
    // before[i] is paired with classifiers()[i] below, so this relies on classifiers() giving the
    // same order on each call.
    for (const ClassifierInfo& info : classifiers())
        before.push_back(catalogue.SelectEntries(info.TableName, CatalogueEntry::ListType).size());
    // The second run registers the same files again; list counts must stay and reports must remain
    // one each.
    ASSERT_TRUE(installer.demo(QStringLiteral(ZEDO_DEMO_DATA))) << installer.error().toStdString();
    for (std::size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(
            catalogue.SelectEntries(classifiers()[i].TableName, CatalogueEntry::ListType).size(),
            before[i]);
        EXPECT_EQ(
            catalogue.SelectEntries(classifiers()[i].TableName, CatalogueEntry::ReportType).size(),
            1u);
    }
}
