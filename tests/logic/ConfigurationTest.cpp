/*
 * Exercises the INI reader, the Configuration logic that picks which classifier opens at start and
 * reads or writes the saved work list in Doda.ini, and the error log. The fixture writes a
 * ZEDO.ini settings store in a temporary folder. It holds program values and four classifiers,
 * three of them with database paths. Each test then writes its own Doda.ini and calls choose(),
 * which detects the installed classifiers and hands those flags to ChooseClassifier, the order a
 * Configuration expects. A FakePlatform records what the code under test shows, so tests count
 * those messages and match them against the expected Russian texts.
 */
#include "core/Configuration.h"
#include "core/ErrorLog.h"
#include "platform/IniFile.h"
#include "platform/SettingsStore.h"
#include "support/FakePlatform.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace zedo;

namespace {

// Runs the body as a user who may not read a file without read rights (root reads
// any file). False when the test cannot give up root.
template <class Body> bool asUnprivileged(Body body) {
    // An effective user that is already not root meets the condition, so the body runs as it is
    // and the call counts as run.
    if (::geteuid() != 0) {
        body();
        return true;
    }
    // Only the effective id is dropped, so the real root id remains and the seteuid(0) below can
    // take root back; if the drop fails the body is not run and the caller skips.
    if (::seteuid(65534) != 0)
        return false;
    body();
    // True only when root is restored after the body has run.
    return ::seteuid(0) == 0;
}

// Builds a parenthesised list of quoted five-digit codes, for example count 2 gives
// ('00000','00001'). Each code takes 7 characters and n codes add n-1 commas and 2 parentheses, so
// the length is 8n+1: 625 codes give 5001 characters.
QString codeSet(int count) {
    QStringList codes;
    for (int i = 0; i < count; ++i)
        codes << QStringLiteral("'%1'").arg(i, 5, 10, QChar(u'0'));
    return u'(' + codes.join(u',') + u')';
}

class ConfigurationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Doda.ini is only a path at this point: it exists only in tests that write it, and the
        // tests that do not write it cover the start without a saved list.
        ini = dir.path() + QStringLiteral("/Doda.ini");
        settings = std::make_unique<SettingsStore>(dir.path() + QStringLiteral("/ZEDO.ini"));
        settings->setProgramValue(QStringLiteral("Help"), QStringLiteral("/h"));
        settings->setProgramValue(QStringLiteral("Path"), QStringLiteral("/c/Catalog.db"));
        settings->setProgramValue(QStringLiteral("Upgrade"), QStringLiteral("/w"));
        // These three classifiers get a Path under their own section; ZEDO, added below, gets
        // none, so a choice must pass over it.
        for (const char* t : {"OKP", "OKVED", "OKPD"}) {
            settings->addClassifier(QString::fromLatin1(t));
            settings->setClassifierValue(QString::fromLatin1(t), QStringLiteral("Path"),
                                         QStringLiteral("/db/") + QString::fromLatin1(t));
        }
        settings->addClassifier(QStringLiteral("ZEDO")); // installed, but without a path
    }
    // A fresh Configuration is built on every call so that the settings and Doda.ini are read
    // anew, and installed classifiers are detected before the choice uses them.
    ClassifierChoice choose() {
        Configuration c(*settings, ini);
        return c.ChooseClassifier(c.DetectInstalledClassifiers());
    }
    // Writes only a [Work] section with CRLF line ends, inserting the values as they are, so
    // damaged sets reach the disk unchanged.
    void writeDoda(const QString& base, const QString& list, const QString& select) {
        writeFile(ini, QStringLiteral("[Work]\r\nBase=%1\r\nList=%2\r\nSelect=%3\r\n")
                           .arg(base, list, select)
                           .toLatin1());
    }

    QTemporaryDir dir;
    QString ini;
    std::unique_ptr<SettingsStore> settings;
};

} // namespace

// Lookup ignores case in both section and key: "list" finds [List] and "Base" finds "base". The
// first of two duplicate keys wins. A value keeps its surrounding spaces and everything after the
// first '=', and a key that is absent gives no value at all.
TEST(IniFile, ReadsWindowsStyleAndWritesSafely) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/a.ini");
    QStringEncoder enc("windows-1251");
    writeFile(path, enc(QStringLiteral("; comment\r\n[List]\r\nComment=  Лесные коды \r\n"
                                       "base=OKVED\r\nBASE=ignored\r\n[Other]\r\nx=1=2\r\n")));
    IniFile f(path, IniFile::Encoding::Windows1251, true);
    ASSERT_TRUE(f.load());
    EXPECT_EQ(f.text(QStringLiteral("list"), QStringLiteral("Comment")),
              QStringLiteral("  Лесные коды "));
    EXPECT_EQ(f.text(QStringLiteral("List"), QStringLiteral("Base")), QStringLiteral("OKVED"));
    EXPECT_EQ(f.text(QStringLiteral("Other"), QStringLiteral("x")), QStringLiteral("1=2"));
    EXPECT_FALSE(f.value(QStringLiteral("Other"), QStringLiteral("y")).has_value());
    // After a section is erased and a new one is added, the save keeps the remaining sections in
    // order with the new one last and re-encodes them in windows-1251; the comment line is not
    // written back.
    f.eraseSection(QStringLiteral("list"));
    f.setValue(QStringLiteral("Work"), QStringLiteral("Base"), QStringLiteral("ОКП"));
    ASSERT_TRUE(f.save());
    EXPECT_EQ(readFile(path), enc(QStringLiteral("[Other]\r\nx=1=2\r\n[Work]\r\nBase=ОКП\r\n")));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"a.ini"})); // no temporary left
}

// Help and Path come back as they are stored, while the Upgrade folder gains a trailing slash.
TEST_F(ConfigurationTest, ProgramSettingsAndInstalledClassifiers) {
    Configuration c(*settings, ini);
    const ProgramSettings p = c.LoadProgramSettings();
    EXPECT_EQ(p.HelpFile, QStringLiteral("/h"));
    EXPECT_EQ(p.CataloguePath, QStringLiteral("/c/Catalog.db"));
    EXPECT_EQ(p.WorkFolder, QStringLiteral("/w/"));
    const InstalledFlags f = c.DetectInstalledClassifiers();
    EXPECT_TRUE(f[1] && f[2] && f[4] && f[13]);
    EXPECT_FALSE(f[0] || f[3] || f[12]);
    EXPECT_EQ(c.ReadClassifierSetting(QStringLiteral("OKVED"), QStringLiteral("Path")),
              QStringLiteral("/db/OKVED"));
    // A classifier with no section reads as an empty string rather than failing.
    EXPECT_EQ(c.ReadClassifierSetting(QStringLiteral("OKONX"), QStringLiteral("Path")), QString());

    // A settings file that does not exist loads as an empty store: programKeyFound is false and no
    // work folder or catalogue path is made up.
    SettingsStore empty(dir.path() + QStringLiteral("/none.ini"));
    const ProgramSettings none = Configuration(empty, ini).LoadProgramSettings();
    EXPECT_FALSE(none.programKeyFound);
    EXPECT_TRUE(none.WorkFolder.isEmpty() && none.CataloguePath.isEmpty());
}

// Without Doda.ini the choice falls to the first installed classifier that has a Path, and since
// no list was read both code sets stay empty.
TEST_F(ConfigurationTest, WithoutDodaTheFirstInstalledClassifierWithAPathOpens) {
    const ClassifierChoice c = choose();
    EXPECT_EQ(c.ClassifierTable, QStringLiteral("OKP")); // ZEDO comes first but has no path
    EXPECT_EQ(c.DatabasePath, QStringLiteral("/db/OKP"));
    EXPECT_TRUE(c.UnmarkedCodes.isEmpty() && c.MarkedCodes.isEmpty());
}

TEST_F(ConfigurationTest, DodaNamingAnInstalledClassifierGivesItsSets) {
    const QString list = codeSet(625); // 5001 characters, more than an INI reader may return
    ASSERT_EQ(list.size(), 5001);
    // Only List carries data here; Select is written as an empty value.
    writeDoda(QStringLiteral("OKVED"), list, QString());
    const ClassifierChoice c = choose();
    EXPECT_EQ(c.ClassifierTable, QStringLiteral("OKVED"));
    EXPECT_EQ(c.DatabasePath, QStringLiteral("/db/OKVED"));
    EXPECT_EQ(c.UnmarkedCodes, list);
    EXPECT_EQ(c.MarkedCodes, QString());
    // WorkStateRead is false in the kept cases below, where the message says the current list will
    // not be saved at exit; a Doda.ini that was read stays on disk.
    EXPECT_TRUE(c.WorkStateRead);
    EXPECT_TRUE(QFile::exists(ini));
}

// Each base that cannot be used is checked: one that is empty, unknown, matching a classifier only
// in another letter case, or naming a classifier whose section or path is missing. Each leaves the
// file byte for byte as it was and shows exactly one error that ends with the note about keeping
// the list. Each also falls back to OKP while keeping the sets already read.
TEST_F(ConfigurationTest, UnusableDodaIsKeptToldAndTheFirstInstalledOpens) {
    const struct {
        const char* base;
        const char* told;
    } cases[] = {
        {"", "в нем не указан классификатор"},
        {"NOSUCH", "неизвестный классификатор «NOSUCH»"},
        {"okved", "неизвестный классификатор «okved»"},
        // Only a damaged ZEDO.ini loses the section or the path of the saved classifier.
        {"OKONX", "нет раздела [ZEDO\\OKONX]"},
        {"ZEDO", "не указан путь к базе классификатора (Path в разделе [ZEDO\\ZEDO])"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.base);
        writeDoda(QString::fromLatin1(k.base), QStringLiteral("('1')"), QStringLiteral("('2')"));
        const QByteArray before = readFile(ini);
        // Created inside the loop so that each case counts only its own errors.
        FakePlatform fake;
        const ClassifierChoice c = choose();
        // Byte comparison proves the choice never rewrote the kept file.
        EXPECT_EQ(readFile(ini), before);
        EXPECT_FALSE(c.WorkStateRead);
        EXPECT_TRUE(c.KeptReason.contains(QString::fromUtf8(k.told))) << c.KeptReason.toStdString();
        ASSERT_EQ(fake.errors.size(), 1);
        EXPECT_TRUE(fake.errors[0].contains(QString::fromUtf8(k.told)))
            << fake.errors[0].toStdString();
        EXPECT_TRUE(fake.errors[0].endsWith(QStringLiteral(
            "Сохраненный список оставлен без изменений; текущий список при выходе сохранен не "
            "будет.")));
        EXPECT_EQ(c.ClassifierTable, QStringLiteral("OKP"));
        EXPECT_EQ(c.DatabasePath, QStringLiteral("/db/OKP"));
        // The sets already read stay.
        EXPECT_EQ(c.UnmarkedCodes, QStringLiteral("('1')"));
        EXPECT_EQ(c.MarkedCodes, QStringLiteral("('2')"));
    }
}

// Settings that name no work folder are a broken installation, whatever Doda.ini
// names: the saved list is neither looked for nor replaced in the current folder.
TEST_F(ConfigurationTest, SettingsWithoutTheProgramSectionKeepTheSavedList) {
    // The fixture's store is saved first so that its real file can be copied and damaged.
    ASSERT_TRUE(settings->save());
    const QString path = settings->path();
    QByteArray withoutProgram = readFile(path);
    // Breaking the program section header leaves the classifier sections intact, which is why this
    // case alone still opens OKVED.
    const qsizetype from = withoutProgram.indexOf("[ZEDO]");
    ASSERT_GE(from, 0);
    withoutProgram.replace(from, 6, "\x8f\x13ZEDO]");
    const struct {
        const char* name;
        QByteArray bytes; // empty with `missing`: no file
        bool missing;
        const char* told;
        const char* opens;
    } cases[] = {
        {"empty", QByteArray(), false, "нет раздела [ZEDO]", ""},
        {"zeroed", QByteArray(400, '\0'), false, "нет раздела [ZEDO]", ""},
        {"no [ZEDO]", withoutProgram, false, "нет раздела [ZEDO]", "OKVED"},
        {"missing", QByteArray(), true, "файл настроек ", ""},
    };
    writeDoda(QStringLiteral("OKVED"), QStringLiteral("('1')"), QStringLiteral("('2')"));
    const QByteArray before = readFile(ini);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.missing)
            QFile::remove(path);
        else
            writeFile(path, k.bytes);
        // The store must load in every case, even from a missing file; the damage is noticed only
        // when the classifier is chosen.
        SettingsStore store(path);
        ASSERT_TRUE(store.load());
        FakePlatform fake;
        Configuration config(store, ini);
        const ClassifierChoice c = config.ChooseClassifier(config.DetectInstalledClassifiers());
        EXPECT_EQ(readFile(ini), before);
        // The reason starts with the broken-installation wording, names the settings file with
        // native separators and then names what is lacking.
        EXPECT_TRUE(c.KeptReason.startsWith(QStringLiteral("установка программы повреждена: ")))
            << c.KeptReason.toStdString();
        EXPECT_TRUE(c.KeptReason.contains(QDir::toNativeSeparators(path)));
        EXPECT_TRUE(c.KeptReason.contains(QString::fromUtf8(k.told)));
        ASSERT_EQ(fake.errors.size(), 1);
        EXPECT_TRUE(fake.errors[0].startsWith(QStringLiteral("Установка программы повреждена: ")));
        // A classifier still opens only when its sections survived; otherwise the table name is
        // empty.
        EXPECT_EQ(c.ClassifierTable, QString::fromUtf8(k.opens));
    }
}

// Every set is kept exactly as written, even when its syntax is broken, and the work state still
// counts as read. Only damaged values are reported, in one message naming List, Select or both.
// Spaces around codes, an empty List and "()" count as well formed. An unbalanced quote, a missing
// closing parenthesis, an empty entry and an empty quoted code count as damage.
TEST_F(ConfigurationTest, DamagedSetsAreToldAndReadAsFarAsTheyGo) {
    const struct {
        const char* list;
        const char* select;
        const char* told; // empty: nothing to tell
    } cases[] = {
        {"('01','02')", "( '03' , '04' )", ""},
        {"", "()", ""},
        {"('01','02,'03')", "('04')", "в значении List "},
        {"('01')", "('04','05','0", "в значении Select "},
        {"('01','02'", "'04')", "в значениях List и Select "},
        {"('01',,'02')", "('04')", "в значении List "},
        {"('01','')", "('04')", "в значении List "},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.list + std::string(" ") + k.select);
        writeDoda(QStringLiteral("OKVED"), QString::fromLatin1(k.list),
                  QString::fromLatin1(k.select));
        const QByteArray before = readFile(ini);
        FakePlatform fake;
        const ClassifierChoice c = choose();
        EXPECT_TRUE(c.WorkStateRead);
        EXPECT_TRUE(c.KeptReason.isEmpty());
        EXPECT_EQ(readFile(ini), before);
        // What can be read of a damaged value is kept.
        EXPECT_EQ(c.UnmarkedCodes, QString::fromLatin1(k.list));
        EXPECT_EQ(c.MarkedCodes, QString::fromLatin1(k.select));
        // An empty expected text marks the well-formed cases, which must show nothing.
        if (*k.told == 0) {
            EXPECT_TRUE(fake.errors.isEmpty()) << fake.errors.join(u'\n').toStdString();
            continue;
        }
        ASSERT_EQ(fake.errors.size(), 1);
        EXPECT_TRUE(fake.errors[0].startsWith(
            QStringLiteral("Файл %1 поврежден: ").arg(QDir::toNativeSeparators(ini))))
            << fake.errors[0].toStdString();
        EXPECT_TRUE(fake.errors[0].contains(QString::fromUtf8(k.told)))
            << fake.errors[0].toStdString();
    }
}

// Whether Doda.ini itself or ZEDO.ini is the unreadable file, the choice must not touch Doda.ini,
// must leave the work state unread and must report one read failure naming that file.
TEST_F(ConfigurationTest, ADodaReadWithoutItsSettingsOrNotReadAtAllIsKept) {
    ASSERT_TRUE(settings->save());
    const QString settingsPath = settings->path();
    // The folder lets anybody delete the file: only the choice keeps it.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::Permissions(0x7777)));
    for (const QString& unreadable : {ini, settingsPath}) {
        SCOPED_TRACE(unreadable.toStdString());
        writeDoda(QStringLiteral("OKVED"), QStringLiteral("('01')"), QStringLiteral("('02')"));
        const QByteArray before = readFile(ini);
        // Clearing every permission bit makes the file unreadable for any user except root, hence
        // the unprivileged run below.
        ASSERT_TRUE(QFile::setPermissions(unreadable, {}));
        FakePlatform fake;
        ClassifierChoice c;
        // The store and the Configuration are built inside the body so that every file read
        // happens without root.
        const bool ran = asUnprivileged([&] {
            SettingsStore store(settingsPath);
            // Loading fails only when the settings file is the unreadable one.
            EXPECT_EQ(store.load(), unreadable != settingsPath);
            Configuration config(store, ini);
            c = config.ChooseClassifier(config.DetectInstalledClassifiers());
        });
        // Permissions come back before any assertion or skip can leave the test, so the next case
        // and the removal of the temporary folder both find a readable file.
        ASSERT_TRUE(QFile::setPermissions(unreadable, QFile::ReadOwner | QFile::WriteOwner |
                                                          QFile::ReadGroup | QFile::ReadOther));
        if (!ran)
            GTEST_SKIP() << "cannot give up root here";
        EXPECT_EQ(readFile(ini), before);
        EXPECT_FALSE(c.WorkStateRead);
        ASSERT_EQ(fake.errors.size(), 1);
        EXPECT_TRUE(fake.errors[0].startsWith(QStringLiteral("Не удалось прочитать файл ") +
                                              QDir::toNativeSeparators(unreadable)))
            << fake.errors[0].toStdString();
    }
}

// Whether Upgrade is absent or present but empty, the work folder becomes the work subfolder of
// the folder named by ZEDO_DATA_DIR, with a trailing slash. LoadProgramSettings is the only call
// that could create it before the isDir check.
TEST_F(ConfigurationTest, WithoutUpgradeTheInstallationsOwnWorkFolder) {
    // The previous value is kept so that after the loop it is restored, or unset when it was
    // absent before.
    const QByteArray oldData = qgetenv("ZEDO_DATA_DIR");
    const QString data = dir.path() + QStringLiteral("/data");
    qputenv("ZEDO_DATA_DIR", data.toUtf8());
    for (bool present : {false, true}) {
        SCOPED_TRACE(present ? "Upgrade=" : "no Upgrade");
        SettingsStore store(dir.path() + QStringLiteral("/none.ini"));
        store.setProgramValue(QStringLiteral("Help"), QStringLiteral("/h"));
        if (present)
            store.setProgramValue(QStringLiteral("Upgrade"), QString());
        const ProgramSettings p = Configuration(store, ini).LoadProgramSettings();
        EXPECT_EQ(p.WorkFolder, data + QStringLiteral("/work/"));
        EXPECT_TRUE(QFileInfo(p.WorkFolder).isDir());
    }
    if (oldData.isNull())
        qunsetenv("ZEDO_DATA_DIR");
    else
        qputenv("ZEDO_DATA_DIR", oldData);
}

TEST_F(ConfigurationTest, ACutValueIsReadAgainWhole) {
    // A value that does not end with ")" is scanned again from the file.
    writeFile(ini, "[Work]\r\nBase=OKVED\r\nList=('1','2')\r\nSelect=('7'\r\n");
    // The scan returns the raw text after the key, even when it has no closing parenthesis.
    EXPECT_EQ(Configuration::LongValueScan(ini, QStringLiteral("Select")), QStringLiteral("('7'"));
    EXPECT_EQ(Configuration::LongValueScan(ini, QStringLiteral("Base")), QStringLiteral("OKVED"));
    // The key is matched with case: "base" finds nothing where "Base" is stored.
    EXPECT_EQ(Configuration::LongValueScan(ini, QStringLiteral("base")), QString());
    // A file that does not exist gives an empty string.
    EXPECT_EQ(
        Configuration::LongValueScan(dir.path() + QStringLiteral("/none"), QStringLiteral("List")),
        QString());
    // The choice reaches the same unterminated Select value as the direct scan.
    const ClassifierChoice c = choose();
    EXPECT_EQ(c.MarkedCodes, QStringLiteral("('7'"));
}

// Only [Work] is rewritten: the sections before it keep their place and bytes, and keys other than
// Base, List and Select disappear. A 3000-code list of 24001 characters is written whole and read
// back intact.
TEST_F(ConfigurationTest, SaveWorkStateReplacesOnlyTheWorkSection) {
    writeFile(ini, "[Other]\r\nkeep=1\r\n[Work]\r\nBase=OKP\r\nStale=x\r\n");
    Configuration c(*settings, ini);
    const QString big = codeSet(3000);
    ASSERT_TRUE(c.SaveWorkState(QStringLiteral("OKVED"), big, QString()));
    const QByteArray text = readFile(ini);
    EXPECT_TRUE(text.startsWith("[Other]\r\nkeep=1\r\n[Work]\r\nBase=OKVED\r\nList=("));
    EXPECT_TRUE(text.endsWith(")\r\nSelect=\r\n"));
    EXPECT_FALSE(text.contains("Stale"));
    const ClassifierChoice back = choose();
    EXPECT_EQ(back.UnmarkedCodes, big);
    // A save without a generation writes no Generation key, and it reads back as 0.
    EXPECT_EQ(back.Generation, 0);
    EXPECT_EQ(c.savedGeneration(), 0);

    // The exit save's generation goes after the sets and comes back.
    QByteArray content;
    // WorkStateContent builds the bytes without writing them; the test writes them itself so the
    // generation can be read back through both the choice and savedGeneration.
    ASSERT_TRUE(c.WorkStateContent(QStringLiteral("OKVED"), QStringLiteral("('1')"), QString(), 42,
                                   content));
    EXPECT_TRUE(content.endsWith("[Work]\r\nBase=OKVED\r\nList=('1')\r\nSelect=\r\n"
                                 "Generation=42\r\n"));
    writeFile(ini, content);
    EXPECT_EQ(choose().Generation, 42);
    EXPECT_EQ(c.savedGeneration(), 42);

    // A Doda.ini inside a folder that does not exist cannot be written, so SaveWorkState returns
    // false.
    Configuration unwritable(*settings, dir.path() + QStringLiteral("/no/such/folder/Doda.ini"));
    EXPECT_FALSE(unwritable.SaveWorkState(QStringLiteral("OKVED"), QString(), QString()));
}

// Each entry is a time line followed by the message line, each ending in CRLF, appended as UTF-8.
// The hour has no leading zero, so 7:04:09 is followed five hours later by 12:04:09. A missing
// folder makes append return false.
TEST(ErrorLog, AppendsDateTimeAndMessageWithCrLf) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/Error.log");
    const QDateTime when(QDate(2026, 3, 5), QTime(7, 4, 9));
    ASSERT_TRUE(ErrorLog::append(QStringLiteral("Первая ошибка"), when, path));
    ASSERT_TRUE(ErrorLog::append(QStringLiteral("second"), when.addSecs(3600 * 5), path));
    EXPECT_EQ(
        QString::fromUtf8(readFile(path)),
        QStringLiteral("05.03.2026 7:04:09\r\nПервая ошибка\r\n05.03.2026 12:04:09\r\nsecond\r\n"));
    EXPECT_FALSE(
        ErrorLog::append(QStringLiteral("x"), when, dir.path() + QStringLiteral("/no/Error.log")));
}
