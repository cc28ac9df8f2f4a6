/*
 * Checks how SettingsStore picks the database password: a missing key, an empty value or an empty
 * file all fall back to the program default, and a key written in lower case is still read. It
 * also checks that importing a classifier with the password cleared still produces an encrypted
 * database that opens with the default key. ClassifierImporter itself refuses an empty key and
 * creates no file.
 */
#include "platform/SettingsStore.h"
#include "core/Connection.h"
#include "core/Query.h"
#include "platform/DefaultSettings.h"
#include "support/TestInstallation.h"
#include "tools/ClassifierImporter.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zedo;

namespace {

// These are the first 15 bytes of an unencrypted SQLite file; an encrypted file starts otherwise.
const QByteArray PlainHeader("SQLite format 3", 15);

QByteArray headerOf(const QString& path) {
    QFile f(path);
    // Returns empty on a failed open, so the size assertion in the caller also catches a missing
    // database.
    return f.open(QIODevice::ReadOnly) ? f.read(PlainHeader.size()) : QByteArray();
}

} // namespace

TEST(DatabasePassword, AnEmptySettingMeansTheDefault) {
    const QByteArray fallback = defaultProgramSetting(QStringLiteral("Password")).toUtf8();
    // The fallback must not be empty, or the first cases could not tell the default from no key at
    // all.
    ASSERT_FALSE(fallback.isEmpty());
    const struct {
        const char* text; // ZEDO.ini
        QByteArray password;
    } cases[] = {
        {"[ZEDO]\nPath=/c\n", fallback},
        {"[ZEDO]\nPassword=\n", fallback},
        {"", fallback},
        {"[ZEDO]\npassword=свой ключ\n", QStringLiteral("свой ключ").toUtf8()},
    };
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/ZEDO.ini");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QFile f(path);
        // Truncate drops the text left by the case before.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.text);
        f.close();
        SettingsStore store(path);
        // A fresh store for each case; the last case shows the key "password" is found whatever
        // its letter case.
        ASSERT_TRUE(store.load());
        EXPECT_EQ(store.databasePassword(), c.password);
    }
}

TEST(DatabasePassword, AClassifierDatabaseIsNeverWrittenWithoutAKey) {
    TestInstallation inst;
    inst.install();
    {
        SettingsStore s = inst.settings();
        // The password is cleared and saved before the import, so the import sees an empty
        // setting.
        s.setProgramValue(QStringLiteral("Password"), QString());
        ASSERT_TRUE(s.save());
    }
    inst.importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
    const QString db = inst.databasePath(QStringLiteral("OKVED"));
    const QByteArray header = headerOf(db);
    ASSERT_EQ(header.size(), PlainHeader.size());
    // A full header that differs from the plain one means the file was written encrypted.
    EXPECT_NE(header, PlainHeader);
    Connection keyed;
    // Opening with the default key and counting the rows shows that this key was the one used.
    keyed.open(db, Connection::Mode::ReadOnly,
               defaultProgramSetting(QStringLiteral("Password")).toUtf8());
    Query q(&keyed);
    q.addLine(QStringLiteral("SELECT count(*) FROM OKVED"));
    q.open();
    EXPECT_EQ(q.fieldInt(0), 12);

    // The builder itself refuses to write one without a key.
    ClassifierImporter importer;
    const QString plain = inst.dataDir() + QStringLiteral("/classifiers/plain.db");
    EXPECT_FALSE(importer.import(QStringLiteral("OKVED"), testData(QStringLiteral("OKVED.csv")), {},
                                 plain, QByteArray()));
    EXPECT_TRUE(importer.error().contains(QStringLiteral("пароль")));
    // The refusal comes before any file is made.
    EXPECT_FALSE(QFile::exists(plain));
}
