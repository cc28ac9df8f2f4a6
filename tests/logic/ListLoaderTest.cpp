#include "catalogue/ListLoader.h"
#include "catalogue/FileTransfer.h"
#include "catalogue/ListFile.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/Connection.h"
#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zedo;
using Mode = ListLoader::Mode;
using Outcome = ListLoader::Outcome;

namespace {

class ListLoaderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        inst = new TestInstallation();
        inst->install();
        inst->importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
    }
    static void TearDownTestSuite() {
        delete inst;
        inst = nullptr;
    }
    void SetUp() override {
        session.open(*inst, QStringLiteral("OKVED"));
        // The working list: A, C and 01, with C marked.
        session.show({"A", "01"}, {"C"});
    }
    // A saved list of these codes, the second group marked.
    QString saved(const QStringList& unmarked, const QStringList& marked,
                  const QString& base = QStringLiteral("OKVED")) {
        const QString path = folder.filePath(QStringLiteral("saved.lst"));
        EXPECT_TRUE(ListFile::write(path, {base, QStringLiteral("13.12.2026"), QString(),
                                           CodeSet::fromCodes(unmarked).literal(),
                                           CodeSet::fromCodes(marked).literal()}));
        return path;
    }
    Outcome load(const QString& path, Mode mode) {
        return loader.LoadListFile(path, QStringLiteral("OKVED"), mode);
    }

    static TestInstallation* inst;
    FakePlatform fake;
    QTemporaryDir folder;
    ListSession session;
    ListLoader loader{session.work};
};
TestInstallation* ListLoaderTest::inst = nullptr;

} // namespace

// Each mode against the same working list (01 and A unmarked, C marked) and the
// same saved list (02, 16 unmarked and A marked): the codes and marks after, and
// undo bringing the list back.
TEST_F(ListLoaderTest, TheFourModesCombineCodesAndMarks) {
    const struct {
        Mode mode;
        QStringList codes;
        QStringList marked;
    } cases[] = {
        {Mode::Replace, {"02", "16", "A"}, {"A"}},             // the saved list with its marks
        {Mode::Add, {"01", "02", "16", "A", "C"}, {"A", "C"}}, // both sets joined
        {Mode::Cross, {"A"}, {}},                              // A stays, with its current mark
        {Mode::Exclude, {"01", "C"}, {"C"}},                   // the rest keeps its mark
    };
    const QString path = saved({"02", "16"}, {"A"});
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SetUp();
        ASSERT_EQ(load(path, c.mode), Outcome::Loaded);
        EXPECT_EQ(session.codes(), c.codes);
        EXPECT_EQ(session.marked(), c.marked);
        session.work.MUndoClick();
        EXPECT_EQ(session.codes(), QStringList({"01", "A", "C"}));
    }
    EXPECT_TRUE(fake.allTexts().isEmpty()) << fake.allTexts().join(u'|').toStdString();
}

// An intersection with nothing in common and an exclusion of everything leave the
// list as it was.
TEST_F(ListLoaderTest, AnEmptyResultKeepsTheList) {
    EXPECT_EQ(load(saved({"02", "16"}, {}), Mode::Cross), Outcome::EmptyResult);
    EXPECT_EQ(session.codes(), QStringList({"01", "A", "C"}));
    EXPECT_EQ(session.marked(), QStringList{"C"});
    EXPECT_EQ(load(saved({"01", "A"}, {"C"}), Mode::Exclude), Outcome::EmptyResult);
    EXPECT_EQ(session.codes(), QStringList({"01", "A", "C"}));
    EXPECT_EQ(session.marked(), QStringList{"C"});
}

// A list of another classifier, or a file that is gone, is refused with a message
// and changes nothing; the sets of the last list read stay for viewing.
TEST_F(ListLoaderTest, AListOfAnotherClassifierIsNotLoaded) {
    ASSERT_TRUE(loader.ReadListFile(saved({"02"}, {"16"}), QStringLiteral("OKVED")));
    EXPECT_EQ(load(saved({"01.11"}, {}, QStringLiteral("OKPD")), Mode::Replace),
              Outcome::NotLoaded);
    EXPECT_EQ(load(folder.filePath(QStringLiteral("gone.lst")), Mode::Replace), Outcome::NotLoaded);
    EXPECT_EQ(session.codes(), QStringList({"01", "A", "C"}));
    EXPECT_EQ(fake.allTexts().size(), 2);
    EXPECT_TRUE(fake.messages.value(0).contains(QStringLiteral("OKPD")));
    EXPECT_EQ(loader.ListUnselect.codes(), QStringList{"02"});
    EXPECT_EQ(loader.MergeListSets().codes(), QStringList({"02", "16"}));
}

// A file written by hand the earlier program's way (Windows-1251, CR LF, a Cyrillic
// comment, a comment line naming a key) loads with its marks.
TEST_F(ListLoaderTest, AFileOfTheEarlierProgramLoads) {
    const QString path = folder.filePath(QStringLiteral("old.lst"));
    writeFile(path, "[List]\r\nBase=OKVED\r\nDate=05.03.2009\r\nComment=" +
                        QByteArray::fromHex("CCEEE920F1EFE8F1EEEA") +
                        "\r\n; Select=('C')\r\nUnselect=('02','16')\r\nSelect=('A')\r\n");
    ASSERT_EQ(load(path, Mode::Replace), Outcome::Loaded);
    EXPECT_EQ(session.codes(), QStringList({"02", "16", "A"}));
    EXPECT_EQ(session.marked(), QStringList{"A"});
    EXPECT_TRUE(fake.allTexts().isEmpty()) << fake.allTexts().join(u'|').toStdString();
}

namespace {

class FileTransferTest : public ::testing::Test {
protected:
    void SetUp() override {
        db.open(root.filePath(QStringLiteral("Catalog.db")), Connection::Mode::Create);
        db.exec(QStringLiteral("CREATE TABLE Catalogue (Keyword TEXT, Name TEXT, Ext TEXT, "
                               "Path TEXT, CreateDate TEXT, CreateTime TEXT, Comment TEXT, "
                               "CodeNum INTEGER, SelCodeNum INTEGER, Type TEXT)"));
        QDir(root.path()).mkpath(QStringLiteral("from"));
        QDir(root.path()).mkpath(QStringLiteral("to"));
        entry.Keyword = QStringLiteral("OKVED");
        entry.Name = QStringLiteral("список");
        entry.Ext = QStringLiteral("lst");
        entry.Path = folder(QStringLiteral("from"));
        entry.Comment = QStringLiteral("для отчёта");
        entry.CodeNum = 3;
        entry.SelCodeNum = 1;
        entry.Type = CatalogueEntry::ListType;
        entry.stamp(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)));
        store.InsertEntry(entry);
        writeFile(entry.fullFileName(), content);
    }
    QString folder(const QString& name) const { return root.filePath(name); }
    std::vector<CatalogueEntry> entries() { return store.SelectEntries("OKVED", "List"); }

    QTemporaryDir root;
    FakePlatform fake;
    Connection db;
    SqliteCatalogueStore store{db};
    FileTransfer transfer{store};
    CatalogueEntry entry;
    const QByteArray content = QByteArray("[List]\r\nBase=OKVED\r\n").repeated(50000);
};

} // namespace

TEST_F(FileTransferTest, ACopyGetsItsOwnEntryUnlessTheFolderHasOne) {
    ASSERT_TRUE(transfer.copyEntry(entry, folder(QStringLiteral("to"))))
        << transfer.error().toStdString();
    const QString copy = folder(QStringLiteral("to/список.lst"));
    EXPECT_EQ(readFile(copy), content);
    EXPECT_EQ(readFile(entry.fullFileName()), content);
    auto rows = entries();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].Path, folder(QStringLiteral("to")));
    EXPECT_EQ(rows[1].Comment, entry.Comment);
    EXPECT_EQ(rows[1].CodeNum, 3);
    EXPECT_EQ(rows[1].SelCodeNum, 1);
    EXPECT_NE(rows[1].CreateDate, entry.CreateDate);

    // Again into the same folder: the file is replaced, its entry left as it was.
    writeFile(entry.fullFileName(), "changed");
    ASSERT_TRUE(transfer.copyEntry(entry, folder(QStringLiteral("to/"))));
    EXPECT_EQ(readFile(copy), QByteArray("changed"));
    rows = entries();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(fake.allTexts().isEmpty());
}

TEST_F(FileTransferTest, AMoveTakesTheEntryAlongAndRemovesTheSourceLast) {
    ASSERT_TRUE(transfer.moveEntry(entry, folder(QStringLiteral("to"))));
    EXPECT_FALSE(QFile::exists(entry.fullFileName()));
    EXPECT_EQ(readFile(folder(QStringLiteral("to/список.lst"))), content);
    const auto rows = entries();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Path, folder(QStringLiteral("to")));
}

// The folder the file is in, a folder that cannot be written and a source that is
// gone: nothing is copied, moved, deleted or registered, and the reason is given.
TEST_F(FileTransferTest, AFailedCopyChangesNothing) {
    writeFile(folder(QStringLiteral("plain")), "x"); // a file where a folder should be
    const QString targets[] = {folder(QStringLiteral("from")), folder(QStringLiteral("plain")),
                               folder(QStringLiteral("none/deeper"))};
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_FALSE(transfer.moveEntry(entry, target));
        EXPECT_FALSE(transfer.error().isEmpty());
        EXPECT_FALSE(transfer.copyEntry(entry, target));
        EXPECT_EQ(readFile(entry.fullFileName()), content);
        const auto rows = entries();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].Path, entry.Path);
    }
    EXPECT_TRUE(transfer.error().contains(QStringLiteral("none")))
        << transfer.error().toStdString();
    QFile::remove(entry.fullFileName());
    EXPECT_FALSE(transfer.moveEntry(entry, folder(QStringLiteral("to"))));
    EXPECT_TRUE(filesIn(folder(QStringLiteral("to"))).isEmpty());
}

// The catalogue refusing the new folder: told, and the source stays, since its
// entry still names it.
TEST_F(FileTransferTest, ARefusedMoveKeepsTheSource) {
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Catalogue "
                           "BEGIN SELECT RAISE(ABORT, 'no'); END"));
    EXPECT_TRUE(transfer.moveEntry(entry, folder(QStringLiteral("to"))));
    EXPECT_EQ(fake.errors, QStringList{CatalogueStore::UpdateFailed});
    EXPECT_EQ(readFile(entry.fullFileName()), content);
    EXPECT_EQ(entries()[0].Path, entry.Path);
}
