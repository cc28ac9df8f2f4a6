// A new edition held against the installed one: what diff and import tell of it,
// and the saved lists it leaves with codes it no longer has.
#include "catalogue/ListFile.h"
#include "support/AdminRun.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "tools/ClassifierDiff.h"
#include "tools/CsvReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zedo;

namespace {

const QString TnvedDir = QStringLiteral(ZEDO_SHARED_DATA "/../official/tnved");

// The shared TNVED2 and TNVED3 excerpts beside a TNVED4 of our own, in code page 866:
// 0101290000 renamed from 2017, 0101300000 in force only until 2016.
QStringList tnvedFiles(const QTemporaryDir& dir) {
    QStringList files;
    for (const char* name : {"TNVED2.TXT", "TNVED3.TXT"}) {
        const QString to = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::copy(TnvedDir + u'/' + QString::fromLatin1(name), to));
        files << to;
    }
    QStringEncoder cp866("IBM866");
    const QString fourth = dir.filePath(QStringLiteral("TNVED4.TXT"));
    writeFile(fourth, cp866(QStringLiteral(
                          "007|20220811|0000|\r\n"
                          "01|01|210000|- - чистопородные племенные животные|01.01.2012||\r\n"
                          "01|01|290000|- - прочие|01.01.2012|31.12.2016|\r\n"
                          "01|01|290000|- - прочие (кроме племенных)|01.01.2017||\r\n"
                          "01|01|300000|- ослы|01.01.2012|31.12.2016|\r\n")));
    return files << fourth;
}

class EditionDiffTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!QFileInfo::exists(TnvedDir))
            GTEST_SKIP() << "no shared classifier data beside the project";
        inst.install();
        files = tnvedFiles(dir);
        const AdminRun run = tnved(QStringLiteral("import"), QStringLiteral("01.06.2012"));
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
    }
    // import into the installation's own data folder, not the user's.
    AdminRun tnved(const QString& command, const QString& date, const QStringList& more = {}) {
        QStringList args = QStringList{command, QStringLiteral("TNVD")}
                           << files << QStringLiteral("--date") << date << more;
        if (command == QLatin1String("import"))
            args << QStringLiteral("--data-dir") << inst.dataDir();
        return admin(args);
    }

    TestInstallation inst;
    QTemporaryDir dir;
    QStringList files;
};

// The rows of diff --csv, read back with the import's own CSV reader.
std::vector<QStringList> csvRows(const QString& text, QString* header) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("diff.csv"));
    writeFile(path, text.toUtf8());
    CsvReader csv;
    EXPECT_TRUE(csv.load(path)) << csv.error().toStdString();
    QStringList fields;
    EXPECT_TRUE(csv.next(fields));
    *header = fields.join(u',');
    std::vector<QStringList> rows;
    while (csv.next(fields))
        rows.push_back(fields);
    EXPECT_TRUE(csv.error().isEmpty()) << csv.error().toStdString();
    return rows;
}

} // namespace

// The edition in force ten years later: a group added, a code gone, names changed.
// diff tells it without touching the installation, and import then tells the same.
TEST_F(EditionDiffTest, DiffTellsWhatANewEditionChangesAndImportTheSameCounts) {
    const QString db =
        inst.settings().classifierValue(QStringLiteral("TNVD"), QStringLiteral("Path"));
    const QByteArray dbBefore = readFile(db);
    const QByteArray iniBefore = readFile(inst.settingsPath());

    const AdminRun diff = tnved(QStringLiteral("diff"), QStringLiteral("01.06.2022"));
    ASSERT_EQ(diff.code, 0) << diff.err.toStdString();
    const QStringList counts = diff.out.section(QStringLiteral("\n\n"), 0, 0).split(u'\n');
    EXPECT_EQ(counts,
              QStringList({"Добавлено: 1", "Удалено: 1", "Переименовано: 24", "Перемещено: 0"}));
    for (const char* expected :
         {"\nДобавлены:\n  0309  МУКА ТОНКОГО И ГРУБОГО ПОМОЛА",
          "\nУдалены:\n  0101300000  - ослы\n",
          "  0101290000\n    было:  - - прочие\n    стало: - - прочие (кроме племенных)\n",
          "  0101\n    было:  ЛОШАДИ, ОСЛЫ, МУЛЫ И ЛОШАКИ ЖИВЫЕ:\n"
          "    стало: ЛОШАДИ, ОСЛЫ, МУЛЫ И ЛОШАКИ ЖИВЫЕ\n"})
        EXPECT_TRUE(diff.out.contains(QString::fromUtf8(expected))) << diff.out.toStdString();
    EXPECT_EQ(readFile(db), dbBefore);
    EXPECT_EQ(readFile(inst.settingsPath()), iniBefore);

    QString header;
    const std::vector<QStringList> rows = csvRows(
        tnved(QStringLiteral("diff"), QStringLiteral("01.06.2022"), {QStringLiteral("--csv")}).out,
        &header);
    EXPECT_EQ(header, ClassifierDiff::csvHeader());
    EXPECT_EQ(rows.size(), 26u);
    const auto has = [&](const QStringList& row) {
        return std::find(rows.begin(), rows.end(), row) != rows.end();
    };
    EXPECT_TRUE(has({"removed", "0101300000", "- ослы", "", "0101", ""}));
    EXPECT_TRUE(has(
        {"renamed", "0101290000", "- - прочие", "- - прочие (кроме племенных)", "0101", "0101"}));
    for (const QStringList& row : rows)
        EXPECT_EQ(row.size(), 6) << row.join(u'|').toStdString();

    const AdminRun import = tnved(QStringLiteral("import"), QStringLiteral("01.06.2022"));
    ASSERT_EQ(import.code, 0) << import.err.toStdString();
    EXPECT_TRUE(import.out.contains(QStringLiteral("Против прежней редакции:\n  ") +
                                    counts.join(QStringLiteral("\n  "))))
        << import.out.toStdString();
}

// A file diff cannot read is refused as import refuses it, and nothing is compared.
TEST_F(EditionDiffTest, ABrokenEditionIsRefusedAsImportRefusesIt) {
    QFile fourth(files.last());
    ASSERT_TRUE(fourth.open(QIODevice::Append));
    fourth.write("99|99|100000|x|01.01.2012||\r\n");
    fourth.close();
    const AdminRun diff = tnved(QStringLiteral("diff"), QStringLiteral("01.06.2022"));
    const AdminRun import = tnved(QStringLiteral("import"), QStringLiteral("01.06.2022"));
    EXPECT_EQ(diff.code, 1);
    EXPECT_TRUE(diff.out.isEmpty()) << diff.out.toStdString();
    EXPECT_TRUE(diff.err.contains(QStringLiteral(
        "TNVED4.TXT: строка 6: родительский код 9999 кода 9999100000 не существует")))
        << diff.err.toStdString();
    EXPECT_EQ(import.code, 1);
    EXPECT_EQ(diff.err, import.err);
}

// A saved list naming the code the new edition removed: lists --check names it and
// fails; the same list is clean against the edition it was saved with.
TEST_F(EditionDiffTest, ListsCheckNamesTheCodesANewEditionRemoved) {
    QTemporaryDir lists;
    ASSERT_TRUE(ListFile::write(lists.filePath(QStringLiteral("Лошади.lst")),
                                {QStringLiteral("TNVD"), QStringLiteral("01.06.2012"), QString(),
                                 QStringLiteral("('0101','0101300000')"),
                                 QStringLiteral("('0101290000')")}));
    ASSERT_TRUE(ListFile::write(lists.filePath(QStringLiteral("Группы.lst")),
                                {QStringLiteral("TNVD"), QStringLiteral("01.06.2012"), QString(),
                                 QStringLiteral("('01','02')"), QString()}));
    const QByteArray before = readFile(lists.filePath(QStringLiteral("Лошади.lst")));
    const QStringList check{QStringLiteral("lists"), lists.path(), QStringLiteral("--check")};

    const AdminRun clean = admin(check);
    EXPECT_EQ(clean.code, 0) << clean.out.toStdString() << clean.err.toStdString();
    EXPECT_TRUE(clean.out.contains(QStringLiteral("с кодами, которых нет в классификаторе: 0")));

    ASSERT_EQ(tnved(QStringLiteral("import"), QStringLiteral("01.06.2022")).code, 0);
    const AdminRun found = admin(check);
    EXPECT_EQ(found.code, 1);
    EXPECT_TRUE(found.out.contains(
        QStringLiteral("Лошади.lst | TNVD | нет в классификаторе кодов: 1\n  0101300000\n")))
        << found.out.toStdString();
    EXPECT_TRUE(found.out.contains(QStringLiteral("Группы.lst | TNVD | все коды есть")));
    EXPECT_EQ(readFile(lists.filePath(QStringLiteral("Лошади.lst"))), before);
}

// Our own CSV shape: a code under another parent is moved, and a code written in
// other letter case is the same code.
TEST(EditionDiff, ParentsChangedAreMovesAndLetterCaseIsNoChange) {
    TestInstallation inst;
    inst.install();
    inst.importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
    QTemporaryDir dir;
    const QString edition = dir.filePath(QStringLiteral("OKVED.csv"));
    QByteArray csv = readFile(testData(QStringLiteral("OKVED.csv")));
    csv.replace("\nA,", "\na,");
    csv.replace("\n02.20,ЛЕСОМАТЕРИАЛЫ необработанные,02,4,",
                "\n02.20,ЛЕСОМАТЕРИАЛЫ необработанные,02.1,4,");
    writeFile(edition, csv);
    const AdminRun diff = admin({QStringLiteral("diff"), QStringLiteral("OKVED"), edition});
    ASSERT_EQ(diff.code, 0) << diff.err.toStdString();
    EXPECT_EQ(diff.out, QStringLiteral("Добавлено: 0\nУдалено: 0\nПереименовано: 0\nПеремещено: 1\n"
                                       "\nПеремещены:\n  02.20  был под 02, стал под 02.1\n"));
}

// Nothing to compare with: the classifier is not installed.
TEST(EditionDiff, AClassifierNotInstalledHasNothingToCompare) {
    TestInstallation inst;
    inst.install();
    const AdminRun diff = admin(
        {QStringLiteral("diff"), QStringLiteral("OKVED"), testData(QStringLiteral("OKVED.csv"))});
    EXPECT_EQ(diff.code, 1);
    EXPECT_TRUE(diff.err.contains(QStringLiteral("не установлен"))) << diff.err.toStdString();
}
