#include "worklist/ExitRestore.h"

#include "core/Configuration.h"
#include "core/Connection.h"
#include "core/Statement.h"
#include "platform/SettingsStore.h"
#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/OkvedSuite.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "worklist/ExitSave.h"
#include "worklist/Snapshot.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace zedo;
using Result = ExitRestore::Result;

namespace {

void exec(const QString& path, const QString& sql) {
    Connection db;
    db.open(path, Connection::Mode::ReadWrite);
    db.exec(sql);
}

// Rewrites the first chunk of rows of a snapshot, as bytes.
void editChunk(const QString& path, const std::function<void(QByteArray&)>& edit) {
    Connection db;
    db.open(path, Connection::Mode::ReadWrite);
    QByteArray chunk;
    {
        Statement select(db, QStringLiteral("SELECT rows FROM zedo_rows WHERE chunk = 0"));
        ASSERT_TRUE(select.step());
        int length = 0;
        const char* p = select.blob(0, &length);
        chunk = QByteArray(p, length);
    }
    edit(chunk);
    sqlite3_stmt* update = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(), "UPDATE zedo_rows SET rows = ? WHERE chunk = 0", -1,
                                 &update, nullptr),
              SQLITE_OK);
    sqlite3_bind_blob(update, 1, chunk.constData(), int(chunk.size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(update), SQLITE_DONE);
    sqlite3_finalize(update);
}

void replaceBytes(const QString& path, const std::function<QByteArray(QByteArray)>& change) {
    writeFile(path, change(readFile(path)));
}

class ExitRestoreTest : public OkvedSuite {
protected:
    void SetUp() override {
        QFile::remove(inst->iniFilePath());
        OkvedSuite::SetUp();
    }

    QString exitPath() const { return session.work.exitPath(); }
    QString backupPath() const { return exitPath() + QStringLiteral(".bak"); }

    // A list saved at exit, as the program saves it, over whatever lay there.
    void saveList(const QStringList& unmarked, const QStringList& marked) {
        QDir(exitPath()).removeRecursively();
        QFile::remove(exitPath());
        session.show(unmarked, marked);
        ExitSave save(session.work, config, QStringLiteral("OKVED"));
        ASSERT_TRUE(save.save()) << save.error().toStdString();
    }
    void saveOld() { saveList({"01", "01.1", "16"}, {"16.10"}); }
    void saveNew() { saveList({"02", "02.1"}, {"02.20", "A"}); }

    // What the next start does with the files there: the sets and the generation
    // read from Doda.ini as the program reads them, then the list.
    Result startAgain() {
        const ClassifierChoice choice =
            config.ChooseClassifier(config.DetectInstalledClassifiers());
        EXPECT_TRUE(choice.WorkStateRead);
        EXPECT_TRUE(choice.KeptReason.isEmpty()) << choice.KeptReason.toStdString();
        session.work.OpenTopLevel();
        session.work.setCodeSets(CodeSet::fromLiteral(choice.UnmarkedCodes),
                                 CodeSet::fromLiteral(choice.MarkedCodes));
        ExitRestore restore(session.work, inst->iniFilePath(), choice.Generation);
        const Result result = restore.restore();
        message = restore.message();
        // What the user is told of a saved list not brought back is also logged.
        EXPECT_EQ(takeErrorLog().isEmpty(), message.isEmpty());
        return result;
    }
    void expectOldList() {
        EXPECT_EQ(session.codes(), QStringList({"01", "01.1", "16", "16.10"}));
        EXPECT_EQ(session.marked(), QStringList{"16.10"});
    }

    SettingsStore settings = inst->settings();
    Configuration config{settings, inst->iniFilePath()};
    QString message;
};

} // namespace

TEST_F(ExitRestoreTest, AnExitSnapshotThatCannotBeReadGivesTheListOfDodasSetsAndIsTold) {
    const struct {
        const char* name;
        std::function<void(const QString&)> damage;
    } shapes[] = {
        {"empty", [](const QString& p) { writeFile(p, {}); }},
        {"half",
         [](const QString& p) {
             replaceBytes(p, [](QByteArray b) { return b.left(b.size() / 2); });
         }},
        {"garbled header",
         [](const QString& p) {
             replaceBytes(p, [](QByteArray b) { return b.replace(0, 16, "garbage garbage!"); });
         }},
        {"zeroed",
         [](const QString& p) {
             replaceBytes(p, [](QByteArray b) { return QByteArray(b.size(), '\0'); });
         }},
        {"a flipped length",
         [](const QString& p) { editChunk(p, [](QByteArray& c) { c[0] ^= 1; }); }},
        {"absurd lengths",
         [](const QString& p) {
             editChunk(p,
                       [](QByteArray& c) { c.replace(0, 4, QByteArray("\xF0\xFF\xFF\x7F", 4)); });
         }},
        {"a partial row", [](const QString& p) { editChunk(p, [](QByteArray& c) { c.chop(4); }); }},
        {"a missing column",
         [](const QString& p) {
             exec(p, QStringLiteral("DELETE FROM zedo_columns WHERE position = "
                                    "(SELECT max(position) FROM zedo_columns)"));
         }},
        {"reordered columns",
         [](const QString& p) {
             exec(p, QStringLiteral("UPDATE zedo_columns SET position = -1 WHERE position = 0"));
             exec(p, QStringLiteral("UPDATE zedo_columns SET position = 0 WHERE position = 1"));
             exec(p, QStringLiteral("UPDATE zedo_columns SET position = 1 WHERE position = -1"));
         }},
        {"an extra column",
         [](const QString& p) {
             exec(p, QStringLiteral("INSERT INTO zedo_columns VALUES (99, 'EXTRA')"));
         }},
        {"no columns",
         [](const QString& p) { exec(p, QStringLiteral("DELETE FROM zedo_columns")); }},
        {"no rows table",
         [](const QString& p) { exec(p, QStringLiteral("DROP TABLE zedo_rows")); }},
        {"a later version",
         [](const QString& p) {
             exec(p, QStringLiteral("UPDATE zedo_snapshot SET version = version + 1"));
         }},
        {"a classifier database in its place",
         [](const QString& p) {
             QFile::remove(p);
             ASSERT_TRUE(QFile::copy(inst->databasePath(QStringLiteral("OKVED")), p));
         }},
        {"a folder in its place",
         [](const QString& p) {
             QFile::remove(p);
             ASSERT_TRUE(QDir().mkpath(p));
         }},
        {"NULL codes", [](const QString& p) { ASSERT_TRUE(dropSnapshotCodes(p, true)); }},
        {"empty codes", [](const QString& p) { ASSERT_TRUE(dropSnapshotCodes(p, false)); }},
    };
    for (const auto& shape : shapes) {
        SCOPED_TRACE(shape.name);
        saveOld();
        shape.damage(exitPath());
        const QByteArray exitBefore = readFile(exitPath());
        const QByteArray iniBefore = readFile(inst->iniFilePath());
        const QStringList filesBefore = filesIn(session.folder.path());

        EXPECT_EQ(startAgain(), Result::Rebuilt);
        // Every code Doda.ini names is in the list, with its mark: a save at exit
        // writes back no smaller list than was saved.
        expectOldList();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(exitPath())))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("Список восстановлен по кодам из файла ") +
                                     QDir::toNativeSeparators(inst->iniFilePath())))
            << message.toStdString();
        EXPECT_EQ(readFile(exitPath()), exitBefore);
        EXPECT_EQ(readFile(inst->iniFilePath()), iniBefore);
        EXPECT_EQ(filesIn(session.folder.path()), filesBefore);
    }
}

TEST_F(ExitRestoreTest, EachSaveWritesOneNewGenerationIntoBothFiles) {
    saveOld();
    const qint64 first = Snapshot::generation(exitPath());
    EXPECT_GT(first, 0);
    EXPECT_EQ(config.savedGeneration(), first);
    saveNew();
    EXPECT_GT(Snapshot::generation(exitPath()), first);
    EXPECT_EQ(config.savedGeneration(), Snapshot::generation(exitPath()));
    EXPECT_EQ(startAgain(), Result::Restored);
    EXPECT_EQ(session.codes(), QStringList({"02", "02.1", "02.20", "A"}));
    EXPECT_EQ(session.marked(), QStringList({"02.20", "A"}));
    EXPECT_TRUE(message.isEmpty());
}

// The states a save leaves when it is cut short between its steps, and what the
// next start makes of them.
TEST_F(ExitRestoreTest, ASaveCutShortGivesTheOldOrTheNewPairWhole) {
    saveOld();
    const QByteArray oldExit = readFile(exitPath());
    const QByteArray oldIni = readFile(inst->iniFilePath());
    saveNew();

    // Between the two renames: the new Exit.db, the old one as the backup, the old
    // Doda.ini. The backup goes back in place.
    writeFile(backupPath(), oldExit);
    writeFile(inst->iniFilePath(), oldIni);
    EXPECT_EQ(startAgain(), Result::Restored);
    expectOldList();
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_EQ(readFile(exitPath()), oldExit);
    EXPECT_EQ(filesIn(session.folder.path()), QStringList{"Exit.db"});

    // After Doda.ini, before the backup went: the new pair, the backup ignored.
    saveNew();
    writeFile(backupPath(), oldExit);
    EXPECT_EQ(startAgain(), Result::Restored);
    EXPECT_EQ(session.codes(), QStringList({"02", "02.1", "02.20", "A"}));
    EXPECT_TRUE(message.isEmpty()) << message.toStdString();

    // A snapshot of another save and no backup: the list of Doda.ini's sets, told.
    saveNew();
    writeFile(inst->iniFilePath(), oldIni);
    const QByteArray mismatched = readFile(exitPath());
    EXPECT_EQ(startAgain(), Result::Rebuilt);
    expectOldList();
    EXPECT_TRUE(message.contains(QStringLiteral("записаны при разных сохранениях")))
        << message.toStdString();
    EXPECT_EQ(readFile(exitPath()), mismatched);
}

TEST_F(ExitRestoreTest, FilesSavedWithoutAGenerationStillLoad) {
    session.show({"01", "16"}, {"16"});
    Snapshot::save(*session.list.rows(), exitPath());
    writeFile(inst->iniFilePath(), "[Work]\r\nBase=OKVED\r\nList=('01')\r\nSelect=('16')\r\n");
    EXPECT_EQ(startAgain(), Result::Restored);
    EXPECT_EQ(session.codes(), QStringList({"01", "16"}));
    EXPECT_EQ(session.marked(), QStringList{"16"});
    EXPECT_TRUE(message.isEmpty());

    // Without Exit.db the top level, as before: the sets stay for a save at exit.
    QFile::remove(exitPath());
    EXPECT_EQ(startAgain(), Result::TopLevel);
    EXPECT_EQ(session.codes(), QStringList({"A", "C"}));
    EXPECT_EQ(session.work.MarkedCodes().literal(), QStringLiteral("('16')"));
}

// A new edition installed since the exit lacks some codes of the saved list: the
// user is told how many and which (all of them in the details), and the list comes
// back without them, read afresh; a list none of whose codes is left gives the top
// level. Neither file is written by the start.
TEST_F(ExitRestoreTest, CodesTheClassifierLacksAreToldAndTheRestComesBack) {
    // Doda.ini's sets as a list of an edition that still had 99.99 and ZZ names them.
    const auto withSets = [](const QByteArray& list, const QByteArray& select) {
        return [=](QByteArray ini) {
            QList<QByteArray> lines = ini.split('\n');
            for (QByteArray& line : lines) {
                const QByteArray end = line.endsWith('\r') ? "\r" : "";
                if (line.startsWith("List="))
                    line = "List=" + list + end;
                else if (line.startsWith("Select="))
                    line = "Select=" + select + end;
            }
            return lines.join('\n');
        };
    };
    // Saved after the classifier's database, the snapshot's rows are its own and are
    // shown; saved before it was replaced, they are read afresh from the sets.
    const struct {
        bool savedBefore;
        Result result;
    } cases[] = {{false, Result::Restored}, {true, Result::Rebuilt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.savedBefore);
        saveOld();
        replaceBytes(inst->iniFilePath(), withSets("('01','99.99','01.1','16')", "('16.10','ZZ')"));
        if (c.savedBefore) {
            QFile exit(exitPath());
            ASSERT_TRUE(exit.open(QIODevice::ReadWrite));
            const QDateTime classifier =
                QFileInfo(inst->databasePath(QStringLiteral("OKVED"))).lastModified();
            ASSERT_TRUE(
                exit.setFileTime(classifier.addDays(-1), QFileDevice::FileModificationTime));
        }
        const QByteArray exitBefore = readFile(exitPath());
        const QByteArray iniBefore = readFile(inst->iniFilePath());
        const ClassifierChoice choice =
            config.ChooseClassifier(config.DetectInstalledClassifiers());
        session.work.OpenTopLevel();
        session.work.setCodeSets(CodeSet::fromLiteral(choice.UnmarkedCodes),
                                 CodeSet::fromLiteral(choice.MarkedCodes));
        ExitRestore restore(session.work, inst->iniFilePath(), choice.Generation);
        EXPECT_EQ(restore.restore(), c.result);
        expectOldList();
        EXPECT_EQ(session.work.UnmarkedCodes().codes(), QStringList({"01", "01.1", "16"}));
        EXPECT_EQ(session.work.MarkedCodes().codes(), QStringList{"16.10"});
        EXPECT_TRUE(restore.message().isEmpty()) << restore.message().toStdString();
        EXPECT_TRUE(restore.missingMessage().contains(
            QStringLiteral("нет 2 из 6 кодов списка, сохраненного при выходе: '99.99', 'ZZ'")))
            << restore.missingMessage().toStdString();
        EXPECT_EQ(restore.missingDetails(), QStringLiteral("99.99\nZZ"));
        EXPECT_EQ(readFile(exitPath()), exitBefore);
        EXPECT_EQ(readFile(inst->iniFilePath()), iniBefore);
    }

    replaceBytes(inst->iniFilePath(), withSets("('99.99')", "('ZZ')"));
    const QByteArray allGone = readFile(inst->iniFilePath());
    session.work.OpenTopLevel();
    const QStringList topLevel = session.codes();
    const ClassifierChoice choice = config.ChooseClassifier(config.DetectInstalledClassifiers());
    session.work.setCodeSets(CodeSet::fromLiteral(choice.UnmarkedCodes),
                             CodeSet::fromLiteral(choice.MarkedCodes));
    ExitRestore restore(session.work, inst->iniFilePath(), choice.Generation);
    EXPECT_EQ(restore.restore(), Result::TopLevel);
    EXPECT_EQ(session.codes(), topLevel);
    // The exit question decides about this run's list as it does for any other.
    EXPECT_TRUE(restore.keptReason().isEmpty()) << restore.keptReason().toStdString();
    EXPECT_TRUE(restore.missingMessage().contains(QStringLiteral("Список не загружен")));
    EXPECT_EQ(readFile(inst->iniFilePath()), allGone);
}
