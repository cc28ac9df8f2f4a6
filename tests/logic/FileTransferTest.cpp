#include "catalogue/FileTransfer.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/Connection.h"
#include "support/BindMount.h"
#include "support/FakePlatform.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <iostream>
#include <unistd.h>

using namespace zedo;
using Outcome = FileTransfer::Outcome;
using Answer = Platform::Answer;

namespace {

// Every column of each entry, to compare catalogues.
QStringList rowsText(const std::vector<CatalogueEntry>& rows) {
    QStringList texts;
    for (const CatalogueEntry& e : rows)
        texts << e.fields().join(u'|');
    return texts;
}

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
        EXPECT_TRUE(store.registerEntry(entry));
        writeFile(entry.fullFileName(), content);
    }
    QString folder(const QString& name) const { return root.filePath(name); }
    // The catalogue and the source as SetUp left them.
    void reset() {
        db.exec(QStringLiteral("DELETE FROM Catalogue"));
        EXPECT_TRUE(store.registerEntry(entry));
        writeFile(entry.fullFileName(), content);
    }
    std::vector<CatalogueEntry> entries() { return store.SelectEntries("OKVED", "List"); }
    // A colleague's list of the same name in "to", registered there or not.
    CatalogueEntry namesake(bool registered) {
        CatalogueEntry other = entry;
        other.Path = folder(QStringLiteral("to"));
        other.Comment = QStringLiteral("чужой");
        other.CodeNum = 5;
        other.SelCodeNum = 2;
        other.stamp(QDateTime(QDate(2025, 5, 6), QTime(7, 8, 9)));
        writeFile(other.fullFileName(),
                  "[List]\r\nBase=OKVED\r\nComment=\xF7\xF3\xE6\xEE\xE9\r\n" // "чужой"
                  "Unselect=('01','02','03')\r\nSelect=('A','C')\r\n");
        if (registered) {
            EXPECT_TRUE(store.registerEntry(other));
        }
        return other;
    }

    QTemporaryDir root;
    FakePlatform fake;
    Connection db;
    SqliteCatalogueStore store{db};
    FileTransfer transfer{store};
    CatalogueEntry entry;
    const QByteArray content = QByteArray("[List]\r\nBase=OKVED\r\n").repeated(50000);
};

} // namespace

TEST_F(FileTransferTest, ACopyGetsItsOwnEntry) {
    ASSERT_EQ(transfer.copyEntry(entry, folder(QStringLiteral("to"))), Outcome::Done)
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

    // Again into the same folder, the user agreeing to replace the first copy: the
    // file is replaced and its one entry stays.
    writeFile(entry.fullFileName(), "changed");
    fake.answers = {Answer::Yes};
    ASSERT_EQ(transfer.copyEntry(entry, folder(QStringLiteral("to/"))), Outcome::Done);
    EXPECT_EQ(readFile(copy), QByteArray("changed"));
    rows = entries();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(fake.questions.size(), 1);
    EXPECT_TRUE(fake.messages.isEmpty() && fake.errors.isEmpty());
}

TEST_F(FileTransferTest, AMoveTakesTheEntryAlongAndRemovesTheSourceLast) {
    ASSERT_EQ(transfer.moveEntry(entry, folder(QStringLiteral("to"))), Outcome::Done);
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
        EXPECT_EQ(transfer.moveEntry(entry, target), Outcome::Failed);
        EXPECT_FALSE(transfer.error().isEmpty());
        EXPECT_EQ(transfer.copyEntry(entry, target), Outcome::Failed);
        EXPECT_EQ(readFile(entry.fullFileName()), content);
        const auto rows = entries();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0].Path, entry.Path);
    }
    EXPECT_TRUE(transfer.error().contains(QStringLiteral("none")))
        << transfer.error().toStdString();
    QFile::remove(entry.fullFileName());
    EXPECT_EQ(transfer.moveEntry(entry, folder(QStringLiteral("to"))), Outcome::Failed);
    EXPECT_TRUE(filesIn(folder(QStringLiteral("to"))).isEmpty());
    EXPECT_TRUE(fake.allTexts().isEmpty());
}

// The catalogue refusing the new folder: kept for the window, and the source stays, since its
// entry still names it.
TEST_F(FileTransferTest, ARefusedMoveKeepsTheSource) {
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON Catalogue "
                           "BEGIN SELECT RAISE(ABORT, 'no'); END"));
    EXPECT_EQ(transfer.moveEntry(entry, folder(QStringLiteral("to"))), Outcome::Done);
    const CatalogueChange& refused = transfer.catalogueChange();
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.kind(), CatalogueChange::Kind::Update);
    EXPECT_TRUE(refused.cause().message().contains(QStringLiteral("no")));
    EXPECT_TRUE(fake.allTexts().isEmpty()); // the window tells it
    EXPECT_EQ(readFile(entry.fullFileName()), content);
    EXPECT_EQ(entries()[0].Path, entry.Path);
}

// The folder the file is in, reached by another path: through a link to its parent,
// through a second mount of it, or a folder holding the file itself under a second
// name. Nothing is written over the file, no entry is added, and a move never
// deletes what would be the only copy.
TEST_F(FileTransferTest, TheFileItselfUnderAnotherPathIsNeitherCopiedNorMoved) {
    ASSERT_TRUE(QFile::link(root.path(), folder(QStringLiteral("alias"))));
    QDir(root.path()).mkpath(QStringLiteral("mirror"));
    const BindMount mirror(folder(QStringLiteral("from")), folder(QStringLiteral("mirror")), false);
    QDir(root.path()).mkpath(QStringLiteral("linked"));
    ASSERT_EQ(::link(QFile::encodeName(entry.fullFileName()).constData(),
                     QFile::encodeName(folder(QStringLiteral("linked/список.lst"))).constData()),
              0);
    QStringList targets = {folder(QStringLiteral("alias/from")), folder(QStringLiteral("linked"))};
    if (mirror.mounted())
        targets << folder(QStringLiteral("mirror"));
    else
        std::cout << "[ note     ] no bind mount here (needs root): that case is left out\n";
    for (const QString& target : targets) {
        SCOPED_TRACE(target.toStdString());
        for (const bool move : {true, false}) {
            const Outcome outcome =
                move ? transfer.moveEntry(entry, target) : transfer.copyEntry(entry, target);
            EXPECT_EQ(outcome, Outcome::Failed);
            EXPECT_TRUE(transfer.error().contains(QStringLiteral("уже находится")))
                << transfer.error().toStdString();
            EXPECT_EQ(readFile(entry.fullFileName()), content);
            ASSERT_EQ(entries().size(), 1u);
            EXPECT_EQ(entries()[0].Path, entry.Path);
        }
    }
    EXPECT_TRUE(
        FileTransfer::sameFile(entry.fullFileName(), folder(QStringLiteral("linked/список.lst"))));
    EXPECT_TRUE(fake.allTexts().isEmpty()) << fake.allTexts().join(u'|').toStdString();
}

// A colleague's list of the same name in the destination, registered or not: the
// question names both files with their comments and counts; "No" changes nothing,
// "Yes" replaces the file. A copy leaves the entry there as it was, comment and date
// included; a move, or a copy where there was no entry, registers the file copied.
TEST_F(FileTransferTest, AFileOfTheSameNameIsReplacedOnlyWhenTheUserAgrees) {
    const struct {
        const char* what;
        bool registered;
        bool move;
    } cases[] = {
        {"copy over a registered list", true, false},
        {"copy over an unregistered list", false, false},
        {"move over a registered list", true, true},
        {"move over an unregistered list", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        const CatalogueEntry other = namesake(c.registered);
        const QByteArray theirs = readFile(other.fullFileName());
        const auto before = entries();
        const auto run = [&] {
            return c.move ? transfer.moveEntry(entry, other.Path)
                          : transfer.copyEntry(entry, other.Path);
        };

        fake.questions.clear();
        fake.answers = {Answer::No};
        EXPECT_EQ(run(), Outcome::Declined);
        ASSERT_EQ(fake.questions.size(), 1);
        const QString question = fake.questions[0];
        for (const QString& part :
             {other.fullFileName(), entry.fullFileName(), QStringLiteral("«чужой»"),
              QStringLiteral("«для отчёта»"), QStringLiteral("кодов всего: 5, отмеченных: 2"),
              QStringLiteral("кодов всего: 3, отмеченных: 1")})
            EXPECT_TRUE(question.contains(part)) << part.toStdString() << " in\n"
                                                 << question.toStdString();
        EXPECT_EQ(question.contains(QStringLiteral("не внесён")), !c.registered);
        EXPECT_EQ(readFile(other.fullFileName()), theirs);
        EXPECT_EQ(readFile(entry.fullFileName()), content);
        EXPECT_EQ(rowsText(entries()), rowsText(before));

        fake.answers = {Answer::Yes};
        EXPECT_EQ(run(), Outcome::Done);
        EXPECT_EQ(readFile(other.fullFileName()), content);
        EXPECT_EQ(QFile::exists(entry.fullFileName()), !c.move);
        const auto rows = entries();
        ASSERT_EQ(rows.size(), c.move ? 1u : 2u);
        const CatalogueEntry& there = rows.back();
        const CatalogueEntry& described = c.registered && !c.move ? other : entry;
        EXPECT_EQ(there.Path, other.Path);
        EXPECT_EQ(there.Comment, described.Comment);
        EXPECT_EQ(there.CodeNum, described.CodeNum);
        EXPECT_EQ(there.SelCodeNum, described.SelCodeNum);
        if (c.registered && !c.move) {
            EXPECT_EQ(there.CreateDate, other.CreateDate);
            EXPECT_EQ(there.CreateTime, other.CreateTime);
        }
        EXPECT_TRUE(fake.messages.isEmpty() && fake.errors.isEmpty());
    }
}

// A move out of a folder that cannot be changed: the copy is made and registered,
// the original stays and keeps its entry, and the outcome says so.
TEST_F(FileTransferTest, AMoveWhoseSourceCannotBeRemovedSaysTheOriginalStayed) {
    QDir(root.path()).mkpath(QStringLiteral("readonly"));
    const BindMount readOnly(folder(QStringLiteral("from")), folder(QStringLiteral("readonly")),
                             true);
    CatalogueEntry source = entry;
    if (readOnly.mounted()) {
        source.Path = folder(QStringLiteral("readonly"));
        EXPECT_TRUE(store.deleteEntry(entry));
        EXPECT_TRUE(store.registerEntry(source));
    } else {
        QFile::setPermissions(entry.Path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        if (QFile(entry.fullFileName()).remove())
            GTEST_SKIP() << "SKIPPED: no read-only folder can be made here";
    }
    EXPECT_EQ(transfer.moveEntry(source, folder(QStringLiteral("to"))), Outcome::SourceKept);
    QFile::setPermissions(entry.Path,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString error = transfer.error();
    EXPECT_TRUE(error.contains(QStringLiteral("скопирован в папку ") + folder("to")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(source.fullFileName() + QStringLiteral(" удалить не удалось")))
        << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("оба файла"))) << error.toStdString();
    EXPECT_EQ(readFile(source.fullFileName()), content);
    EXPECT_EQ(readFile(folder(QStringLiteral("to/список.lst"))), content);
    const auto rows = entries();
    ASSERT_EQ(rows.size(), 2u);
    QStringList paths{rows[0].Path, rows[1].Path};
    paths.sort();
    EXPECT_EQ(paths, QStringList({source.Path, folder(QStringLiteral("to"))}));
    for (const CatalogueEntry& e : rows)
        EXPECT_EQ(e.Comment, entry.Comment);
}
