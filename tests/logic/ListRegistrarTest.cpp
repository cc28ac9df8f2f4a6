#include "tools/ListRegistrar.h"
#include "catalogue/ListFile.h"
#include "catalogue/PostgresCatalogueStore.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/Connection.h"
#include "platform/DefaultSettings.h"
#include "support/PgTestSchema.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "tools/Installer.h"
#include "tools/ListsCommand.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <gtest/gtest.h>
#include <iostream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace zedo;
using Status = ListRegistrar::Status;

namespace {

// "Мой список" in Windows-1251.
const QByteArray MyList = QByteArray::fromHex("CCEEE920F1EFE8F1EEEA");

QByteArray lines(std::initializer_list<QByteArray> items) {
    QByteArray bytes;
    for (const QByteArray& line : items)
        bytes += line + "\r\n";
    return bytes;
}

// Each file's bytes and modification time, to prove nothing was written.
QMap<QString, QString> fingerprints(const QString& folder) {
    QMap<QString, QString> result;
    for (const QString& name : filesIn(folder)) {
        const QString path = folder + u'/' + name;
        result[name] =
            QString::fromLatin1(
                QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex()) +
            u' ' + QFileInfo(path).lastModified().toString(Qt::ISODateWithMs);
    }
    return result;
}

class ListRegistrarTest : public ::testing::Test {
protected:
    void SetUp() override {
        inst.install();
        inst.importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
        settings = std::make_unique<SettingsStore>(inst.settings());
        // Registered here, but its database is gone: not installed either.
        settings->addClassifier(QStringLiteral("TNVD"));
        settings->setClassifierValue(QStringLiteral("TNVD"), QStringLiteral("Path"),
                                     inst.dataDir() + QStringLiteral("/classifiers/TNVD.db"));
        folder = inst.root() + QStringLiteral("/copied");
        QDir().mkpath(folder + QStringLiteral("/inner.lst"));
        db.open(inst.cataloguePath(), Connection::Mode::ReadWrite);
    }

    // The folder a user copied: two lists of the installed classifier and the
    // files that are not to be entered, each for its own reason.
    void writeFixtures() {
        write(
            QStringLiteral("Старый список.lst"),
            lines({"[List]", "Base=OKVED", "Date=05.03.2009", "Comment=  " + MyList + "  ",
                   "; Select=('C') was the first choice", "Unselect=('02','16')", "Select=('A')"}),
            QDateTime(QDate(2010, 1, 2), QTime(13, 14, 15)));
        // A code twice and a code both unmarked and marked count once; a date the
        // catalogue cannot hold gives way to the file's own.
        write(QStringLiteral("second.LST"),
              lines({"[List]", "Base=OKVED", "Date=5/3/09", "Comment=", "Unselect=('01','01','C')",
                     "Select=('C')"}),
              QDateTime(QDate(2020, 7, 14), QTime(9, 5, 3)));
        write(QStringLiteral("notes.lst"), lines({"[Other]", "Base=OKVED", "Select=('A')"}));
        write(QStringLiteral("unknown.lst"), lines({"[List]", "Base=XYZ", "Select=('A')"}));
        write(QStringLiteral("okpd.lst"), lines({"[List]", "Base=OKPD", "Select=('01.11')"}));
        write(QStringLiteral("tnvd.lst"), lines({"[List]", "Base=TNVD", "Select=('01')"}));
        write(QStringLiteral("cut.lst"), lines({"[List]", "Base=OKVED", "Unselect=('01','0"}));
        write(QStringLiteral("readme.txt"), lines({"[List]", "Base=OKVED", "Select=('A')"}));
        write(QStringLiteral("inner.lst/deeper.lst"), lines({"[List]", "Base=OKVED"}));
    }
    void write(const QString& name, const QByteArray& bytes, const QDateTime& modified = {}) {
        const QString path = folder + u'/' + name;
        writeFile(path, bytes);
        if (modified.isValid()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
        }
    }
    std::vector<CatalogueEntry> entries() { return store.SelectEntries("OKVED", "List"); }
    int run(int (*command)(const QString&, SettingsStore&, QTextStream&, QTextStream&)) {
        output.clear();
        errors.clear();
        QTextStream out(&output);
        QTextStream err(&errors);
        return command(folder, *settings, out, err);
    }

    TestInstallation inst;
    std::unique_ptr<SettingsStore> settings;
    QString folder;
    Connection db;
    SqliteCatalogueStore store{db};
    QString output;
    QString errors;
};

} // namespace

// The file as the earlier program wrote it: every key read, the comment decoded
// with its blanks, the comment line mentioning Select not taken for the key.
TEST_F(ListRegistrarTest, AFileOfTheEarlierProgramReadsWhole) {
    writeFixtures();
    const ListFile::Contents c =
        ListFile::read(folder + QStringLiteral("/Старый список.lst"), QStringLiteral("OKVED"));
    ASSERT_TRUE(c.readable && c.baseMatches);
    EXPECT_EQ(c.Date, QStringLiteral("05.03.2009"));
    EXPECT_EQ(c.Comment, QStringLiteral("  Мой список  "));
    EXPECT_EQ(c.Unselect.codes(), QStringList({"02", "16"}));
    EXPECT_EQ(c.Select.codes(), QStringList{"A"});
    EXPECT_TRUE(c.setsWellFormed);

    // Set texts: what the program writes and blanks around codes pass; a cut or
    // mistyped text does not, though part of it would still parse.
    const struct {
        const char* text;
        bool wellFormed;
    } sets[] = {
        {"", true},          {"()", true},          {"('01')", true},   {"( '01' , 'A' )", true},
        {"('01','0", false}, {"('01','02'", false}, {"(01,02)", false}, {"('01''02')", false},
        {"('01',)", false},  {"'01'", false},       {"('')", false},    {"('01'),('02')", false},
    };
    for (const auto& s : sets) {
        SCOPED_TRACE(s.text);
        write(QStringLiteral("set.lst"),
              lines({"[List]", "Base=OKVED", "Unselect=", QByteArray("Select=") + s.text}));
        const ListFile::Contents set =
            ListFile::read(folder + QStringLiteral("/set.lst"), QStringLiteral("OKVED"));
        EXPECT_EQ(set.setsWellFormed, s.wellFormed);
        EXPECT_TRUE(set.Date.isEmpty() && set.Comment.isEmpty());
    }
}

// Each list entered once with what the file gives; every other file skipped with
// its reason; a second run enters nothing; no file is touched.
TEST_F(ListRegistrarTest, EachListIsEnteredOnceAndTheFilesStayAsTheyWere) {
    writeFixtures();
    const auto before = fingerprints(folder);
    ListRegistrar registrar(*settings, store);
    std::vector<ListRegistrar::Finding> found;
    // The folder as the user typed it; the entries name it absolute and clean.
    ASSERT_TRUE(registrar.scan(folder + QStringLiteral("/inner.lst/../"), found))
        << registrar.error().toStdString();

    const struct {
        const char* file;
        Status status;
        const char* reason;
    } expected[] = {
        {"cut.lst", Status::Skipped, "файл поврежден: нет строки Select"},
        {"notes.lst", Status::Skipped, "не файл списка"},
        {"okpd.lst", Status::Skipped, "классификатор OKPD здесь не установлен"},
        {"second.LST", Status::New, ""},
        {"tnvd.lst", Status::Skipped, "классификатор TNVD здесь не установлен"},
        {"unknown.lst", Status::Skipped, "неизвестный классификатор «XYZ»"},
        {"Старый список.lst", Status::New, ""},
    };
    ASSERT_EQ(found.size(), std::size(expected));
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(expected[i].file);
        EXPECT_EQ(found[i].fileName, QString::fromUtf8(expected[i].file));
        EXPECT_EQ(found[i].status, expected[i].status);
        EXPECT_TRUE(found[i].reason.contains(QString::fromUtf8(expected[i].reason)))
            << found[i].reason.toStdString();
    }
    EXPECT_TRUE(entries().empty());

    ASSERT_TRUE(registrar.registerNew(found)) << registrar.error().toStdString();
    EXPECT_EQ(found[3].status, Status::Registered);
    EXPECT_EQ(found[6].status, Status::Registered);
    const auto rows = entries();
    ASSERT_EQ(rows.size(), 2u);
    const struct {
        const char *name, *ext, *date, *time, *comment;
        int codes, marked;
    } rowsExpected[] = {
        {"second", "LST", "14.07.2020", "9:05:03", "", 2, 1},
        {"Старый список", "lst", "05.03.2009", "13:14:15", "Мой список", 3, 1},
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const auto& e = rowsExpected[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(rows[i].Keyword, QStringLiteral("OKVED"));
        EXPECT_EQ(rows[i].Path, folder);
        EXPECT_EQ(rows[i].Name, QString::fromUtf8(e.name));
        EXPECT_EQ(rows[i].Ext, QString::fromUtf8(e.ext));
        EXPECT_EQ(rows[i].CreateDate, QString::fromUtf8(e.date));
        EXPECT_EQ(rows[i].CreateTime, QString::fromUtf8(e.time));
        EXPECT_EQ(rows[i].Comment, QString::fromUtf8(e.comment));
        EXPECT_EQ(rows[i].CodeNum, e.codes);
        EXPECT_EQ(rows[i].SelCodeNum, e.marked);
        EXPECT_EQ(rows[i].Type, CatalogueEntry::ListType);
        EXPECT_TRUE(QFile::exists(rows[i].fullFileName()));
    }

    // Again: both found in the catalogue, nothing added.
    ASSERT_TRUE(registrar.scan(folder, found));
    EXPECT_EQ(found[3].status, Status::Present);
    EXPECT_EQ(found[6].status, Status::Present);
    ASSERT_TRUE(registrar.registerNew(found));
    EXPECT_EQ(entries().size(), 2u);
    EXPECT_EQ(fingerprints(folder), before);
}

// The commands: what each file gets, reasons also on err, exit code 3 for the
// skipped ones. Listing leaves even the catalogue file byte for byte.
TEST_F(ListRegistrarTest, TheCommandsShowListRegisterAndThenFindEverything) {
    writeFixtures();
    const auto files = fingerprints(folder);
    db.close();
    const QByteArray catalogue = readFile(inst.cataloguePath());

    EXPECT_EQ(run(listSavedLists), 3) << errors.toStdString();
    EXPECT_EQ(readFile(inst.cataloguePath()), catalogue);
    QStringList out = output.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(out.size(), 8) << output.toStdString();
    EXPECT_EQ(out[6], QStringLiteral("Старый список.lst | OKVED | 05.03.2009 | Мой список | "
                                     "кодов 3, отмечено 1 | будет внесён"));
    EXPECT_TRUE(out[1].startsWith(QStringLiteral("notes.lst | пропущен: не файл списка")))
        << out[1].toStdString();
    EXPECT_EQ(out[7],
              QStringLiteral("Будет внесено в каталог: 2, уже в каталоге: 0, пропущено: 5"));
    EXPECT_EQ(errors.count(QStringLiteral(": пропущен: ")), 5);
    EXPECT_TRUE(errors.contains(QStringLiteral("okpd.lst: пропущен: классификатор OKPD")));

    EXPECT_EQ(run(registerSavedLists), 3);
    EXPECT_TRUE(output.contains(QStringLiteral("second.LST | OKVED | 14.07.2020 |  | кодов 2, "
                                               "отмечено 1 | внесён\n")))
        << output.toStdString();
    EXPECT_TRUE(
        output.endsWith(QStringLiteral("Внесено в каталог: 2, уже в каталоге: 0, пропущено: 5\n")));

    EXPECT_EQ(run(registerSavedLists), 3);
    EXPECT_EQ(output.count(QStringLiteral("| уже в каталоге\n")), 2);
    EXPECT_TRUE(
        output.endsWith(QStringLiteral("Внесено в каталог: 0, уже в каталоге: 2, пропущено: 5\n")));
    db.open(inst.cataloguePath(), Connection::Mode::ReadWrite);
    EXPECT_EQ(entries().size(), 2u);
    EXPECT_EQ(fingerprints(folder), files);

    // Only lists of installed classifiers: nothing skipped, exit code 0.
    for (const char* name : {"cut.lst", "notes.lst", "okpd.lst", "tnvd.lst", "unknown.lst"})
        QFile::remove(folder + u'/' + QString::fromUtf8(name));
    EXPECT_EQ(run(listSavedLists), 0);
    EXPECT_TRUE(errors.isEmpty()) << errors.toStdString();
}

// A refused insert: the message reaches err with the engine's reason, and the
// lists entered before it are taken back, so a later run enters them all.
TEST_F(ListRegistrarTest, ARefusedStatementLeavesTheCatalogueAsItWas) {
    writeFixtures();
    db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Catalogue "
                           "WHEN NEW.Name = 'Старый список' "
                           "BEGIN SELECT RAISE(ABORT, 'refused here'); END"));
    db.close();
    EXPECT_EQ(run(registerSavedLists), 1);
    EXPECT_TRUE(
        errors.contains(QStringLiteral("Старый список.lst: ") + CatalogueChange::InsertFailed))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("refused here")));
    db.open(inst.cataloguePath(), Connection::Mode::ReadWrite);
    EXPECT_TRUE(entries().empty());

    db.exec(QStringLiteral("DROP TRIGGER refuse"));
    db.close();
    EXPECT_EQ(run(registerSavedLists), 3);
    db.open(inst.cataloguePath(), Connection::Mode::ReadWrite);
    EXPECT_EQ(entries().size(), 2u);
}

// No installation, no catalogue file, no folder: a message and exit code 1.
TEST_F(ListRegistrarTest, WithoutInstallationOrFolderNothingIsDone) {
    writeFixtures();
    const auto check = [&](const char* what, const char* message) {
        SCOPED_TRACE(what);
        for (auto* command : {listSavedLists, registerSavedLists}) {
            EXPECT_EQ(run(command), 1);
            EXPECT_TRUE(errors.contains(QString::fromUtf8(message))) << errors.toStdString();
            EXPECT_TRUE(output.isEmpty());
        }
    };
    const QString saved = folder;
    folder = inst.root() + QStringLiteral("/nowhere");
    check("no folder", "nowhere: нет такой папки");
    folder = saved + QStringLiteral("/Старый список.lst");
    check("a file for a folder", "нет такой папки");
    folder = saved;

    db.close();
    ASSERT_TRUE(QFile::rename(inst.cataloguePath(), inst.cataloguePath() + ".away"));
    check("no catalogue", "нет файла каталога");
    *settings = SettingsStore(inst.root() + QStringLiteral("/none/ZEDO.ini"));
    check("no installation", "установки нет");
}

// A file that cannot be opened is skipped with the system's reason.
TEST_F(ListRegistrarTest, AnUnreadableFileIsSkippedWithTheReason) {
    writeFixtures();
    const QString path = folder + QStringLiteral("/second.LST");
    QFile::setPermissions(path, QFileDevice::Permissions());
    QFile probe(path);
    if (probe.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "SKIPPED: permissions are not enforced here (running as root)";
    ListRegistrar registrar(*settings, store);
    std::vector<ListRegistrar::Finding> found;
    ASSERT_TRUE(registrar.scan(folder, found));
    ASSERT_EQ(found[3].fileName, QStringLiteral("second.LST"));
    EXPECT_EQ(found[3].status, Status::Skipped);
    EXPECT_TRUE(found[3].reason.contains(probe.errorString())) << found[3].reason.toStdString();
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Thousands of files and a list of two hundred thousand codes: one pass each, the
// check of every code against the classifier included.
TEST_F(ListRegistrarTest, AFolderOfThousandsOfListsIsEnteredWhole) {
    QByteArray classifier = "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\nA,Раздел,,1,,\r\n";
    QByteArray big = "[List]\r\nBase=OKVED\r\nUnselect=(";
    for (int i = 0; i < 200000; ++i) {
        big += (i ? ",'" : "'") + QByteArray::number(i) + '\'';
        classifier += QByteArray::number(i) + ",Код,A,2,,\r\n";
    }
    big += ")\r\nSelect=('A','7')\r\n";
    const QString csv = inst.root() + QStringLiteral("/big.csv");
    writeFile(csv, classifier);
    Installer installer(*settings, inst.dataDir());
    ASSERT_TRUE(installer.importClassifier(QStringLiteral("OKVED"), csv, {}))
        << installer.error().toStdString();
    write(QStringLiteral("big.lst"), big);
    for (int i = 0; i < 2000; ++i)
        write(QStringLiteral("l%1.lst").arg(i),
              lines({"[List]", "Base=OKVED", "Unselect=", "Select=('A')"}));
    EXPECT_EQ(run(registerSavedLists), 0) << errors.toStdString();
    EXPECT_EQ(entries().size(), 2001u);
    const auto e = store.SelectEntry("OKVED", folder, "big", "lst");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->CodeNum, 200001);
    EXPECT_EQ(e->SelCodeNum, 2);
}

// Files that are not whole lists are refused with the reason and nothing of them is
// entered: the good list beside them is. A pipe or a device named like a list is
// refused at once, and a name in Windows-1251 bytes is told in words one can read.
TEST_F(ListRegistrarTest, DamagedFilesAreRefusedWithTheReason) {
    const QByteArray head = "[List]\r\nBase=OKVED\r\nDate=05.03.2009\r\nComment=" + MyList + "\r\n";
    const QByteArray sets = "Unselect=('01','02')\r\nSelect=('A','C')\r\n";
    write(QStringLiteral("good.lst"), head + sets);
    const struct {
        const char* file;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"cut.lst", head + "Unselect=('01','02')\r\n", "нет строки Select"},
        {"cut-select.lst", head + "Unselect=('01','02')\r\nSelect=('A','", "набор кодов Select"},
        {"no-unselect.lst", head + "Select=('A')\r\n", "нет строки Unselect"},
        {"no-sets.lst", head, "нет строк Unselect и Select"},
        {"nul-line.lst", head + "Unselect=('01')\r\n" + QByteArray(20, '\0') + "\r\n",
         "нулевые байты"},
        {"nul-code.lst", head + "Unselect=('0" + QByteArray(1, '\0') + "1')\r\nSelect=\r\n",
         "нулевые байты"},
        {"utf8.lst",
         QStringLiteral("[List]\r\nBase=OKVED\r\nComment=Мой список\r\n").toUtf8() + sets, "UTF-8"},
        {"byte98.lst", head + "Unselect=('01','0\x98')\r\nSelect=\r\n", "байт 0x98"},
        {"foreign.lst", head + "Unselect=('01','99.99')\r\nSelect=('Z1','A')\r\n",
         "в классификаторе OKVED нет кодов списка (2): 'Z1', '99.99'"},
        {"nul-base.lst", "[List]\r\n" + QByteArray(10, '\0') + "\r\n" + sets, "нулевые байты"},
    };
    for (const auto& c : cases)
        write(QString::fromUtf8(c.file), c.bytes);
    ASSERT_EQ(::mkfifo(QFile::encodeName(folder + QStringLiteral("/fifo.lst")).constData(), 0600),
              0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), folder + QStringLiteral("/zero.lst")));
    // "Мой список.lst" as a file copied from Windows names it.
    const QByteArray windowsName = MyList + ".lst";
    {
        // The name's bytes as they are: Qt would garble them.
        const QByteArray path = QFile::encodeName(folder) + '/' + windowsName;
        FILE* f = std::fopen(path.constData(), "wb");
        ASSERT_TRUE(f);
        const QByteArray bytes = head + sets;
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f);
        std::fclose(f);
    }

    EXPECT_EQ(run(registerSavedLists), 3) << errors.toStdString();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString line = QString::fromUtf8(c.file) + QStringLiteral(": пропущен: ");
        const qsizetype at = errors.indexOf(line);
        ASSERT_GE(at, 0) << errors.toStdString();
        EXPECT_TRUE(
            errors.mid(at, errors.indexOf(u'\n', at) - at).contains(QString::fromUtf8(c.reason)))
            << errors.toStdString();
    }
    EXPECT_TRUE(errors.contains(QStringLiteral("fifo.lst: пропущен: Не удалось прочитать файл "
                                               "списка")));
    EXPECT_TRUE(errors.contains(QStringLiteral("zero.lst: пропущен: ")));
    EXPECT_EQ(errors.count(QStringLiteral("это не обычный файл")), 2) << errors.toStdString();
    EXPECT_TRUE(
        errors.contains(QStringLiteral("\\xCC\\xEE\\xE9 \\xF1\\xEF\\xE8\\xF1\\xEE\\xEA.lst: "
                                       "пропущен: имя файла записано не в UTF-8 (в "
                                       "кодировке Windows-1251 это «Мой список.lst»)")))
        << errors.toStdString();
    EXPECT_TRUE(output.endsWith(QStringLiteral("Внесено в каталог: 1, уже в каталоге: 0, "
                                               "пропущено: %1\n")
                                    .arg(std::size(cases) + 3)))
        << output.toStdString();
    const auto rows = entries();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Name, QStringLiteral("good"));
    // Qt could not remove it with the folder: its name is not UTF-8.
    ::unlink((QFile::encodeName(folder) + '/' + windowsName).constData());
}

namespace {

// Runs zedo-admin register-lists on the folder in `programs` processes at once;
// their exit codes and outputs.
struct ProgramRun {
    int exitCode;
    QString output;
};
std::vector<ProgramRun> registerAtOnce(const QString& folder, int programs) {
    std::vector<std::unique_ptr<QProcess>> started;
    for (int i = 0; i < programs; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral(ZEDO_ADMIN), {QStringLiteral("register-lists"), folder});
        started.push_back(std::move(p));
    }
    std::vector<ProgramRun> runs;
    for (auto& p : started) {
        if (!p->waitForFinished(60000)) {
            p->kill();
            p->waitForFinished();
        }
        runs.push_back({p->exitStatus() == QProcess::NormalExit ? p->exitCode() : -1,
                        QString::fromUtf8(p->readAll())});
    }
    return runs;
}

} // namespace

// Four programs registering one folder at once, on the catalogue file and on a
// server: every list is entered once, and a program that finds a list entered by
// another tells it as already in the catalogue, never as a failure.
TEST_F(ListRegistrarTest, ProgramsRegisteringOneFolderAtOnceAllSucceed) {
    constexpr int Lists = 60;
    for (int i = 0; i < Lists; ++i)
        write(QStringLiteral("l%1.lst").arg(i),
              lines({"[List]", "Base=OKVED", "Unselect=('01')", "Select=('A')"}));
    std::unique_ptr<PgTestSchema> schema;
    for (const bool server : {false, true}) {
        SCOPED_TRACE(server ? "server" : "file");
        if (server) {
            if (PgTestSchema::server().isEmpty()) {
                std::cout << "[ note     ] " << PgTestSchema::NoServer << "\n";
                break;
            }
            schema = std::make_unique<PgTestSchema>();
            SettingsStore s = inst.settings();
            s.setProgramValue(QString::fromUtf16(setting::CatalogueServer), schema->connection());
            ASSERT_TRUE(s.save());
        }
        int entered = 0;
        for (const ProgramRun& run : registerAtOnce(folder, 4)) {
            EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
            EXPECT_FALSE(run.output.contains(QStringLiteral("Ни один")))
                << run.output.toStdString();
            static const QRegularExpression summary(
                QStringLiteral("Внесено в каталог: (\\d+), уже в каталоге: (\\d+), пропущено: 0"));
            const QRegularExpressionMatch m = summary.match(run.output);
            ASSERT_TRUE(m.hasMatch()) << run.output.toStdString();
            EXPECT_EQ(m.captured(1).toInt() + m.captured(2).toInt(), Lists);
            entered += m.captured(1).toInt();
        }
        EXPECT_EQ(entered, Lists);
        std::vector<CatalogueEntry> rows;
        if (server) {
            PostgresCatalogueStore pg(schema->connection());
            pg.open();
            rows = pg.SelectEntries("OKVED", "List");
        } else {
            rows = entries();
        }
        std::set<QString> names;
        for (const CatalogueEntry& e : rows)
            names.insert(e.Name);
        EXPECT_EQ(rows.size(), std::size_t(Lists));
        EXPECT_EQ(names.size(), std::size_t(Lists));
    }
}
