// The ОКВЭД2 file as Rosstat publishes it goes in as it is: the same codes, names,
// parents and levels as the program's own CSV shape of the same edition.
#include "core/Connection.h"
#include "core/Query.h"
#include "platform/SettingsStore.h"
#include "support/AdminRun.h"
#include "support/TestInstallation.h"
#include "tools/CsvReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zedo;

namespace {

const QString Official =
    QStringLiteral(ZEDO_SHARED_DATA "/../official/okved2-rosstat-20231201.csv");
const QString OwnShape = QStringLiteral(ZEDO_SHARED_DATA "/okved2.csv");

// code -> "name|parent|level"
using Rows = QMap<QString, QString>;

Rows ownShapeRows() {
    Rows rows;
    CsvReader csv;
    EXPECT_TRUE(csv.load(OwnShape)) << csv.error().toStdString();
    QStringList f;
    csv.next(f); // header
    while (csv.next(f))
        rows.insert(f[0], f[1] + u'|' + f[2] + u'|' + f[3]);
    return rows;
}

Rows importedRows(const TestInstallation& inst, const QString& table = QStringLiteral("OKVED")) {
    Connection db;
    db.open(inst.settings().classifierValue(table, QStringLiteral("Path")),
            Connection::Mode::ReadOnly, inst.settings().databasePassword());
    Query q(&db);
    q.addLine(QStringLiteral("SELECT K_O_D, INTERPRET, REL_KOD, NUM_UR FROM ") + table);
    q.open();
    Rows rows;
    for (q.first(); !q.eof(); q.next())
        rows.insert(q.fieldText(0), q.fieldText(1) + u'|' + q.fieldText(2) + u'|' + q.fieldText(3));
    return rows;
}

// The official file with one line replaced (1-based), or cut after `cut` bytes.
QString brokenCopy(const QTemporaryDir& dir, int line, const QString& text, qsizetype cut = -1) {
    QFile in(Official);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    if (line > 0) {
        QList<QByteArray> lines = bytes.split('\n');
        QStringEncoder cp1251("windows-1251");
        lines[line - 1] = QByteArray(cp1251(text)) + '\r';
        bytes = lines.join('\n');
    }
    if (cut >= 0)
        bytes.truncate(cut);
    const QString path = dir.filePath(QStringLiteral("okved2.csv"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    return path;
}

bool haveSharedData() {
    return QFileInfo::exists(Official) && QFileInfo::exists(OwnShape);
}

} // namespace

TEST(OfficialImport, RosstatOkved2GivesTheCodesNamesParentsAndLevelsOfTheEdition) {
    if (!haveSharedData())
        GTEST_SKIP() << "no shared classifier data beside the project";
    TestInstallation inst;
    inst.install();
    const AdminRun run = admin({QStringLiteral("import"), QStringLiteral("OKVED"), Official});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    const Rows expected = ownShapeRows();
    const Rows imported = importedRows(inst);
    EXPECT_EQ(imported.size(), 2899);
    EXPECT_EQ(imported.size(), expected.size());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        EXPECT_EQ(imported.value(it.key()), it.value()) << it.key().toStdString();
}

TEST(OfficialImport, BrokenRosstatFilesAreRefusedWithTheirLineAndInstallNothing) {
    if (!haveSharedData())
        GTEST_SKIP() << "no shared classifier data beside the project";
    struct Case {
        int line;
        const char* text;
        qsizetype cut;
        const char* needle;
    };
    const Case cases[] = {
        // 01.1 is line 3: its children lose their parent.
        {3, R"("A";"01.9";"Нет такого подкласса")", -1,
         "строка 4: родительский код 01.1 кода 01.11 не существует"},
        {5, R"("A";"01.11.1.1";"Лишний уровень")", -1,
         "строка 5: код «01.11.1.1» раздела «A» не похож на код ОКВЭД2"},
        {5, R"("A";"01.11";"Дважды")", -1, "строка 5: код 01.11 повторяется (впервые: строка 4)"},
        {0, "", 200, "строка 3: строка не из трёх полей в кавычках"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        TestInstallation inst;
        inst.install();
        QTemporaryDir dir;
        const QString file = brokenCopy(dir, c.line, QString::fromUtf8(c.text), c.cut);
        const AdminRun run = admin({QStringLiteral("import"), QStringLiteral("OKVED"), file});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.needle))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(file)) << run.err.toStdString();
        EXPECT_TRUE(inst.settings()
                        .classifierValue(QStringLiteral("OKVED"), QStringLiteral("Path"))
                        .isEmpty());
    }
}

TEST(OfficialImport, ARosstatFileGoesOnlyIntoOkved) {
    if (!haveSharedData())
        GTEST_SKIP() << "no shared classifier data beside the project";
    TestInstallation inst;
    inst.install();
    const AdminRun run = admin({QStringLiteral("import"), QStringLiteral("OKPD"), Official});
    EXPECT_EQ(run.code, 2);
    EXPECT_TRUE(run.err.contains(QStringLiteral("загружается в таблицу OKVED")))
        << run.err.toStdString();
    // Several files and a date are for ТН ВЭД only; a format must be one of ours.
    const QStringList misuses[] = {
        {QStringLiteral("import"), QStringLiteral("OKVED"), Official, Official},
        {QStringLiteral("import"), QStringLiteral("OKVED"), Official, QStringLiteral("--date"),
         QStringLiteral("01.01.2020")},
        {QStringLiteral("import"), QStringLiteral("OKVED"), Official, QStringLiteral("--format"),
         QStringLiteral("xls")},
    };
    for (const QStringList& args : misuses) {
        const AdminRun misuse = admin(args);
        EXPECT_EQ(misuse.code, 2) << misuse.err.toStdString();
        EXPECT_TRUE(inst.settings()
                        .classifierValue(QStringLiteral("OKVED"), QStringLiteral("Path"))
                        .isEmpty());
    }
}

namespace {

const QString OkpdXml = QStringLiteral(ZEDO_SHARED_DATA "/../official/okpd2-open-data-sample.xml");

// The excerpt with one piece of text replaced: the file is a single line of XML.
QString brokenXml(const QTemporaryDir& dir, const QByteArray& from, const QByteArray& to) {
    QFile in(OkpdXml);
    EXPECT_TRUE(in.open(QIODevice::ReadOnly));
    QByteArray bytes = in.readAll();
    QStringEncoder cp1251("windows-1251");
    const QByteArray a = cp1251(QString::fromUtf8(from)), b = cp1251(QString::fromUtf8(to));
    EXPECT_TRUE(bytes.contains(a)) << from.toStdString();
    bytes.replace(a, b);
    const QString path = dir.filePath(QStringLiteral("okpd2.xml"));
    QFile out(path);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(bytes);
    return path;
}

} // namespace

TEST(OfficialImport, OkpdOpenDataXmlTakesItsLevelsParentsAndTextsFromTheCodes) {
    if (!QFileInfo::exists(OkpdXml))
        GTEST_SKIP() << "no shared classifier data beside the project";
    TestInstallation inst;
    inst.install();
    const AdminRun run = admin({QStringLiteral("import"), QStringLiteral("OKPD"), OkpdXml});
    ASSERT_EQ(run.code, 0) << run.err.toStdString();
    // What each level received is reported; ОКПД2 has no подразделы.
    EXPECT_TRUE(run.out.contains(QStringLiteral("уровень 2 (Подраздел): нет кодов")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("уровень 9 (Подкатегория): 158")));
    const Rows rows = importedRows(inst, QStringLiteral("OKPD"));
    EXPECT_EQ(rows.size(), 495);
    const auto parentAndLevel = [&](const char* code) {
        return rows.value(QString::fromLatin1(code)).section(u'|', 1);
    };
    const std::pair<const char*, const char*> cases[] = {
        {"A", "|1"},                        // a section from Razdel
        {"01", "A|3"},                      // a class from Idx, its zero back
        {"05", "B|3"},                      // no подраздел: level 2 stays empty
        {"01.1", "01|4"},                   //
        {"02.10", "02|5"},                  // the file has no подкласс 02.1
        {"01.11.11.110", "01.11.11|8"},     // a категория under its вид
        {"01.11.11.111", "01.11.11.110|9"}, // a подкатегория under its категория
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(parentAndLevel(code), QString::fromUtf8(expected)) << code;
    EXPECT_TRUE(
        rows.value(QStringLiteral("01.11"))
            .startsWith(QStringLiteral(
                "Культуры зерновые (кроме риса), зернобобовые, семена масличных культур|")));
}

TEST(OfficialImport, BrokenOkpdXmlIsRefusedWithItsRecordAndInstallsNothing) {
    if (!QFileInfo::exists(OkpdXml))
        GTEST_SKIP() << "no shared classifier data beside the project";
    struct Case {
        const char* from;
        const char* to;
        const char* needle;
    };
    const Case cases[] = {
        // Class 01 gone: its подкласс has no parent.
        {"<Kod>1</Kod>", "<Kod>09</Kod>", "родительский код 01 кода 01.1 не существует"},
        {"<Kod>01.11.1</Kod>", "<Kod>01.11.1.1.1</Kod>", "не похож на код ОКПД2"},
        {"<Kod>01.11.11.112</Kod>", "<Kod>01.11.11.111</Kod>", "код 01.11.11.111 повторяется"},
        {"</catalog>", "", "файл XML поврежден или обрезан"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        TestInstallation inst;
        inst.install();
        QTemporaryDir dir;
        const QString file = brokenXml(dir, c.from, c.to);
        const AdminRun run = admin({QStringLiteral("import"), QStringLiteral("OKPD"), file});
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.needle))) << run.err.toStdString();
        EXPECT_TRUE(inst.settings()
                        .classifierValue(QStringLiteral("OKPD"), QStringLiteral("Path"))
                        .isEmpty());
    }
}

namespace {

const QString TnvedDir = QStringLiteral(ZEDO_SHARED_DATA "/../official/tnved");

void writeCp866(const QString& path, const QString& text) {
    QStringEncoder cp866("IBM866");
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(cp866(text));
}

// The shared TNVED1..3 excerpts copied beside a TNVED4 of our own: ten-digit codes
// of heading 0101 with two periods for one of them.
QStringList tnvedFiles(const QTemporaryDir& dir, const QString& fourth) {
    QStringList files;
    for (const char* name : {"TNVED1.TXT", "TNVED2.TXT", "TNVED3.TXT"}) {
        const QString to = dir.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QFile::copy(TnvedDir + u'/' + QString::fromLatin1(name), to));
        files << to;
    }
    writeCp866(dir.filePath(QStringLiteral("TNVED4.TXT")), fourth);
    return files << dir.filePath(QStringLiteral("TNVED4.TXT"));
}

const QString Fourth =
    QStringLiteral("007|20220811|0000|\r\n"
                   "01|01|210000|- - чистопородные племенные животные|01.01.2012||\r\n"
                   "01|01|290000|- - прочие|01.01.2012|31.12.2016|\r\n"
                   "01|01|290000|- - прочие (кроме племенных)|01.01.2017||\r\n");

} // namespace

TEST(OfficialImport, TnvedFilesGiveTheEditionInForceOnTheDate) {
    if (!QFileInfo::exists(TnvedDir))
        GTEST_SKIP() << "no shared classifier data beside the project";
    TestInstallation inst;
    inst.install();
    QTemporaryDir dir;
    const QStringList files = tnvedFiles(dir, Fourth);
    struct Case {
        const char* date;
        const char* heading; // the name of 0101 then
        const char* other;   // the name of 0101290000 then
    };
    const Case cases[] = {
        {"01.06.2012", "ЛОШАДИ, ОСЛЫ, МУЛЫ И ЛОШАКИ ЖИВЫЕ:", "- - прочие"},
        {"01.06.2022", "ЛОШАДИ, ОСЛЫ, МУЛЫ И ЛОШАКИ ЖИВЫЕ", "- - прочие (кроме племенных)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const AdminRun run =
            admin(QStringList{QStringLiteral("import"), QStringLiteral("TNVD")}
                  << files << QStringLiteral("--date") << QString::fromLatin1(c.date));
        ASSERT_EQ(run.code, 0) << run.err.toStdString();
        const Rows rows = importedRows(inst, QStringLiteral("TNVD"));
        EXPECT_EQ(rows.value(QStringLiteral("01")), QStringLiteral("ЖИВЫЕ ЖИВОТНЫЕ||1"));
        EXPECT_EQ(rows.value(QStringLiteral("0101")),
                  QString::fromUtf8(c.heading) + QStringLiteral("|01|2"));
        EXPECT_EQ(rows.value(QStringLiteral("0101290000")),
                  QString::fromUtf8(c.other) + QStringLiteral("|0101|4"));
        EXPECT_FALSE(rows.contains(QStringLiteral("010129"))); // no субпозиции in the files
    }
}

TEST(OfficialImport, BrokenTnvedFilesAreRefusedWithTheirFileAndLine) {
    if (!QFileInfo::exists(TnvedDir))
        GTEST_SKIP() << "no shared classifier data beside the project";
    struct Case {
        QString fourth;
        const char* needle;
    };
    const Case cases[] = {
        {Fourth + QStringLiteral("01|01|290000|- - прочие снова|01.01.2016||\r\n"),
         "TNVED4.TXT: строка 5: код 0101290000 действует на 01.06.2016 дважды: строки 3 и 5"},
        {Fourth + QStringLiteral("99|99|100000|без позиции|01.01.2012||\r\n"),
         "TNVED4.TXT: строка 5: родительский код 9999 кода 9999100000 не существует"},
        {Fourth + QStringLiteral("01|01|3000"), "TNVED4.TXT: строка 5: строка не того вида"},
        {Fourth.mid(Fourth.indexOf(u'\n') + 1), "TNVED4.TXT: строка 1: нет строки версии"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.needle);
        TestInstallation inst;
        inst.install();
        QTemporaryDir dir;
        const AdminRun run = admin(QStringList{QStringLiteral("import"), QStringLiteral("TNVD")}
                                   << tnvedFiles(dir, c.fourth) << QStringLiteral("--date")
                                   << QStringLiteral("01.06.2016"));
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(c.needle))) << run.err.toStdString();
        EXPECT_TRUE(inst.settings()
                        .classifierValue(QStringLiteral("TNVD"), QStringLiteral("Path"))
                        .isEmpty());
    }
}

// The database keeps where it came from; status tells it.
TEST(OfficialImport, StatusTellsTheEditionEachImportRecorded) {
    if (!haveSharedData() || !QFileInfo::exists(TnvedDir))
        GTEST_SKIP() << "no shared classifier data beside the project";
    TestInstallation inst;
    inst.install();
    QTemporaryDir dir;
    // The name the publisher gives the file carries its date.
    const QString published = dir.filePath(QStringLiteral("data-20231201-structure-20180402.csv"));
    ASSERT_TRUE(QFile::copy(Official, published));
    ASSERT_EQ(admin({QStringLiteral("import"), QStringLiteral("OKVED"), published}).code, 0);
    QStringList tnved{QStringLiteral("import"), QStringLiteral("TNVD")};
    for (const char* name : {"TNVED2.TXT", "TNVED3.TXT"})
        tnved << TnvedDir + u'/' + QString::fromLatin1(name);
    ASSERT_EQ(admin(tnved << QStringLiteral("--date") << QStringLiteral("01.06.2022")).code, 0);

    const AdminRun status = admin({QStringLiteral("status")});
    for (const char* expected :
         {"редакция от 01.12.2023; файл ОКВЭД2 Росстата: data-20231201-structure-20180402.csv",
          "редакция TNVED2 036 от 11.08.2022, TNVED3 020 от 11.08.2022; на 01.06.2022"})
        EXPECT_TRUE(status.out.contains(QString::fromUtf8(expected))) << status.out.toStdString();
}
