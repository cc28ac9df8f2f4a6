/*
 * Checks that SafeFileWriter replaces a file only as a whole: the new bytes arrive together with
 * the old permissions. A failure forced at the write, sync, close, rename or folder-sync step
 * leaves the old file in place and no temporary file behind, and the error names the file and the
 * step. Failures are armed through static calls, so they also reach the writers used inside
 * SettingsStore::save, Configuration::SaveWorkState and Installer::importClassifier, which must
 * pass the error on. Two tests fill a real tmpfs instead and are skipped where one cannot be
 * mounted.
 */
#include "platform/SafeFileWriter.h"
#include "core/Configuration.h"
#include "platform/SettingsStore.h"
#include "support/FullFileSystem.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "tools/Installer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

using namespace zedo;
using Step = SafeFileWriter::Step;

namespace {

// An injected failure never outlives its test.
class SafeFileWriterTest : public ::testing::Test {
protected:
    // gtest runs TearDown even after a fatal assertion, and the failures are static, so clearing
    // here keeps them from reaching the next test's writers.
    void TearDown() override { SafeFileWriter::clearInjectedFailures(); }
    // Each test gets its own folder, so a listing of it shows exactly what the writes left behind.
    QTemporaryDir dir;
};

} // namespace

TEST_F(SafeFileWriterTest, ReplacesTheFileWholeAndKeepsItsRights) {
    const QString path = dir.path() + QStringLiteral("/ZEDO.ini");
    writeFile(path, "old");
    // Owner-only rights are set first, so the check below can tell whether the replacement kept
    // them.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
    QString error;
    ASSERT_TRUE(SafeFileWriter::writeFile(path, QByteArray(100000, 'n'), &error))
        << error.toStdString();
    EXPECT_EQ(readFile(path), QByteArray(100000, 'n'));
    // Owner, group and others; Qt adds the same rights again as those of the "user".
    EXPECT_EQ(QFile::permissions(path) & QFileDevice::Permissions(0x7077),
              QFile::ReadOwner | QFile::WriteOwner);
    // A single entry means the temporary file used for the write is gone.
    EXPECT_EQ(filesIn(dir.path()), QStringList{"ZEDO.ini"});

    // A file that does not exist yet is created, and empty data gives an empty file rather than a
    // failure; the error pointer may be omitted.
    ASSERT_TRUE(SafeFileWriter::writeFile(dir.path() + QStringLiteral("/new.ini"), {}));
    EXPECT_EQ(readFile(dir.path() + QStringLiteral("/new.ini")), QByteArray());
}

TEST_F(SafeFileWriterTest, AFailureAtAnyStepLeavesTheOldFileAndIsReported) {
    const QString path = dir.path() + QStringLiteral("/Doda.ini");
    const QByteArray old = "[Work]\r\nBase=OKVED\r\nList=('01')\r\nSelect=\r\n";
    // The last case fails the second write, after the first went through.
    const struct {
        Step step;
        int nth;
        const char* where;
    } cases[] = {
        {Step::Write, 1, "запись"},   {Step::Sync, 1, "сброс на диск"},
        {Step::Close, 1, "закрытие"}, {Step::Rename, 1, "замена прежнего файла"},
        {Step::Write, 2, "запись"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        writeFile(path, old);
        // Cleared for each case so that only this case's failure is armed.
        SafeFileWriter::clearInjectedFailures();
        SafeFileWriter::injectFailure(c.step, c.nth);
        SafeFileWriter w(path);
        // The && chain stops at the first step that returns false, so the steps after the injected
        // failure never run; committed() must then stay false.
        const bool ok = w.open() && w.write("[Work]\r\n") && w.write("Base=OKP\r\n") &&
                        w.finish() && w.commit();
        EXPECT_FALSE(ok);
        EXPECT_FALSE(w.committed());
        EXPECT_TRUE(w.error().contains(QStringLiteral("Doda.ini"))) << w.error().toStdString();
        // The message names both the file and the failing step, and the word for the step comes
        // from the case table.
        EXPECT_TRUE(w.error().contains(QString::fromUtf8(c.where))) << w.error().toStdString();
        // The old bytes survive every failing step, a failed rename included.
        EXPECT_EQ(readFile(path), old);
        EXPECT_EQ(filesIn(dir.path()), QStringList{"Doda.ini"}); // no temporary file left
    }

    // A folder that cannot be synced: the new file is in place, yet it is reported.
    SafeFileWriter::injectFailure(Step::SyncFolder);
    QString error;
    // The folder is synced after the rename, so this failure comes when the new content is already
    // in place; writeFile still returns false with a message.
    EXPECT_FALSE(SafeFileWriter::writeFile(path, "new", &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(path), QByteArray("new"));
}

TEST_F(SafeFileWriterTest, SettingsAndWorkStateReportAFailedWrite) {
    const QString settingsPath = dir.path() + QStringLiteral("/ZEDO.ini");
    const QString iniPath = dir.path() + QStringLiteral("/Doda.ini");
    writeFile(settingsPath, "[ZEDO]\nPath=/c\n");
    writeFile(iniPath, "[Work]\r\nBase=OKVED\r\n");
    SettingsStore store(settingsPath);
    ASSERT_TRUE(store.load());
    // Adding a classifier gives the store a change it must write out.
    store.addClassifier(QStringLiteral("OKVED"));

    // The close is where a full disk shows with buffered writes.
    SafeFileWriter::injectFailure(Step::Close);
    QString error;
    // The save must fail, name ZEDO.ini and leave the old text untouched.
    EXPECT_FALSE(store.save(&error));
    EXPECT_TRUE(error.contains(QStringLiteral("ZEDO.ini")));
    EXPECT_EQ(readFile(settingsPath), QByteArray("[ZEDO]\nPath=/c\n"));

    SafeFileWriter::injectFailure(Step::Sync);
    error.clear();
    EXPECT_FALSE(Configuration(store, iniPath)
                     .SaveWorkState(QStringLiteral("OKP"), QStringLiteral("('1')"), {}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Doda.ini")));
    EXPECT_EQ(readFile(iniPath), QByteArray("[Work]\r\nBase=OKVED\r\n"));
    // Besides the two originals there is nothing, so neither failed save left a temporary file.
    EXPECT_EQ(filesIn(dir.path()), QStringList({"Doda.ini", "ZEDO.ini"}));
}

TEST_F(SafeFileWriterTest, ImportReportsSettingsItCouldNotWrite) {
    // The same import runs twice: once with a forced write failure, once against a truly full
    // folder.
    for (bool fullDisk : {false, true}) {
        SCOPED_TRACE(fullDisk ? "full configuration folder" : "failure at the write");
        TestInstallation inst;
        FullFileSystem fs(inst.configDir());
        // Only this iteration is dropped; GTEST_SKIP would mark the whole test skipped although
        // the first iteration already ran.
        if (fullDisk && !fs.mounted()) {
            std::puts("SKIPPED: cannot mount a tmpfs here (needs root)");
            continue;
        }
        inst.install();
        const QByteArray before = readFile(inst.settingsPath());
        SettingsStore settings = inst.settings();
        Installer installer(settings, inst.dataDir());
        if (fullDisk)
            ASSERT_TRUE(fs.fill());
        else
            SafeFileWriter::injectFailure(Step::Write);
        EXPECT_FALSE(installer.importClassifier(QStringLiteral("OKVED"),
                                                testData(QStringLiteral("OKVED.csv")), {}));
        // The import's own error names the settings file, so the reported failure comes from
        // saving the settings.
        EXPECT_TRUE(installer.error().contains(QStringLiteral("ZEDO.ini")))
            << installer.error().toStdString();
        EXPECT_EQ(readFile(inst.settingsPath()), before);
    }
}

TEST_F(SafeFileWriterTest, OnAFullFileSystemTheOldFilesStay) {
    FullFileSystem fs(dir.path());
    if (!fs.mounted())
        GTEST_SKIP() << "SKIPPED: cannot mount a tmpfs here (needs root)";
    const QString settingsPath = dir.path() + QStringLiteral("/ZEDO.ini");
    const QString iniPath = dir.path() + QStringLiteral("/Doda.ini");
    const QByteArray settingsText = "[ZEDO]\nPath=/c/Catalog.db\n[ZEDO\\OKVED]\nPath=/db/OKVED\n";
    const QByteArray stateText = "[Work]\r\nBase=OKVED\r\nList=('01','02')\r\nSelect=('02')\r\n";
    writeFile(settingsPath, settingsText);
    writeFile(iniPath, stateText);
    // The folder is filled only after the originals are written, so they keep their full text and
    // every later write must run out of space.
    ASSERT_TRUE(fs.fill());

    SettingsStore store(settingsPath);
    ASSERT_TRUE(store.load());
    store.addClassifier(QStringLiteral("OKP"));
    QString error;
    EXPECT_FALSE(store.save(&error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(settingsPath), settingsText);

    error.clear();
    EXPECT_FALSE(Configuration(store, iniPath)
                     .SaveWorkState(QStringLiteral("OKVED"), QStringLiteral("('01')"), {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(iniPath), stateText);
    // Only the two originals and "filler" are there, so neither failed save left a temporary file.
    EXPECT_EQ(filesIn(dir.path()), QStringList({"Doda.ini", "ZEDO.ini", "filler"}));
}
