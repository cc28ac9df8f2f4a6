/*
 * Tests that the classifier importer refuses malformed CSV input: bad UTF-8, files without codes
 * or parents, codes holding characters the list files cannot carry, lenient quoting, NUL bytes and
 * files that are not regular files. Each refusal must name the path and the physical line and
 * leave the installation byte for byte as it was. GuardedInstallation imports the good OKVED.csv
 * once and snapshots the settings file and the database, so expectUnchanged can compare bytes
 * after every refusal. Other tests drive ClassifierImporter directly in a temporary folder with a
 * fixed key. They cover the Windows-1251 option, case-insensitive codes, how levels are read, a
 * file read in 1 MiB pieces, and where a byte order mark is skipped.
 */
#include "core/Connection.h"
#include "core/Query.h"
#include "platform/SettingsStore.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"
#include "tools/ClassifierImporter.h"
#include "tools/CsvReader.h"
#include "tools/Installer.h"
#include "worklist/CodeSet.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace zedo;

namespace {

const QByteArray Header = "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\n";
const QByteArray Top = "A,Раздел,,1,,\n";
// A one-byte array holding zero, since a NUL inside a string literal would end it when appended as
// a C string.
const QByteArray Nul(1, '\0');
const QByteArray Key = "k"; // a classifier database is never written without one

// Builds file bytes in the Windows-1251 code page from UTF-8 source text.
QByteArray cp1251(const char* utf8) {
    QStringEncoder encoder("windows-1251");
    return encoder(QString::fromUtf8(utf8));
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // A missing file yields a fixed marker instead of empty bytes, so it is told apart from an
    // empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

int rowCount(const QString& path, const QByteArray& key, const QString& table) {
    Connection db;
    db.open(path, Connection::Mode::ReadOnly, key);
    Query q(&db);
    q.addLine(QStringLiteral("SELECT count(*) FROM ") + table);
    q.open();
    return q.fieldInt(0);
}

// Reads one column, by position, of the row with the given code: 1 name, 2 parent, 3 level, 4
// GROUP_NAME; an absent code gives a marker that fails any comparison.
QString textOf(const QString& path, const QByteArray& key, const QString& code, int column) {
    Connection db;
    db.open(path, Connection::Mode::ReadOnly, key);
    Query q(&db);
    q.addLine(QStringLiteral("SELECT * FROM OKVED WHERE K_O_D = ?"));
    q.addValue(code);
    q.open();
    return q.eof() ? QStringLiteral("<no code>") : q.fieldText(column);
}

// An installation with the good ОКВЭД of tests/data, and what a refused import
// must leave exactly as it was.
class GuardedInstallation {
public:
    // Imports the good file, then snapshots the settings file and the database so later refusals
    // can be compared with them.
    GuardedInstallation() {
        m_inst.install();
        m_inst.importClassifier(QStringLiteral("OKVED"), QStringLiteral("OKVED.csv"));
        m_settings = fileBytes(m_inst.settingsPath());
        m_database = fileBytes(m_inst.databasePath(QStringLiteral("OKVED")));
    }

    // Files are written in the installation root, outside the classifiers folder, so the bad
    // inputs never count as leftovers there.
    QString file(const QString& name) const { return m_inst.root() + u'/' + name; }

    // A fresh Installer per call, built on the settings as they are now, with the encoding chosen
    // for the CSV.
    bool import(const QString& path, QString& error,
                CsvReader::Encoding encoding = CsvReader::Encoding::Utf8) {
        SettingsStore settings = m_inst.settings();
        Installer installer(settings, m_inst.dataDir());
        installer.setCsvEncoding(encoding);
        const bool ok = installer.importClassifier(QStringLiteral("OKVED"), path, {});
        error = installer.error();
        return ok;
    }

    void expectUnchanged() const {
        EXPECT_EQ(fileBytes(m_inst.settingsPath()), m_settings);
        EXPECT_EQ(fileBytes(m_inst.databasePath(QStringLiteral("OKVED"))), m_database);
        const QStringList files =
            QDir(m_inst.dataDir() + QStringLiteral("/classifiers")).entryList(QDir::Files);
        // The classifiers folder must hold only OKVED.db, so a temporary or half-written file left
        // by a refusal fails the check.
        EXPECT_EQ(files, QStringList{QStringLiteral("OKVED.db")});
    }

    int rows() const {
        return rowCount(m_inst.databasePath(QStringLiteral("OKVED")),
                        m_inst.settings().databasePassword(), QStringLiteral("OKVED"));
    }
    QString name(const QString& code) const {
        return textOf(m_inst.databasePath(QStringLiteral("OKVED")),
                      m_inst.settings().databasePassword(), code, 1);
    }

private:
    TestInstallation m_inst;
    QByteArray m_settings;
    QByteArray m_database;
};

// One refused file: its bytes, the line the message must name and a fragment of the message.
struct Refusal {
    const char* what;
    QByteArray bytes;
    int line;
    const char* needle;
};

} // namespace

TEST(ImportValidation, MalformedFilesAreRefusedAtTheirLineAndChangeNothing) {
    const Refusal cases[] = {
        // Not UTF-8.
        {"Windows-1251 text", Header + "A," + cp1251("СЕЛЬСКОЕ ХОЗЯЙСТВО") + ",,1,,\n", 2,
         "--encoding windows-1251"},
        {"KOI8-R text", Header + Top + "01,\xEC\xE5\xF3,A,2,,\n", 3, "не текст в UTF-8"},
        {"stray byte", Header + Top + "01,Лес\xFF,A,2,,\n", 3, "FF"},
        {"overlong two bytes", Header + "A,a\xC0\xAF,,1,,\n", 2, "C0 AF"},
        {"overlong three bytes", Header + Top + "01,\xE0\x80\xAF,A,2,,\n", 3, "E0 80 AF"},
        {"overlong four bytes", Header + Top + "01,\xF0\x80\x80\xAF,A,2,,\n", 3, "F0 80 80 AF"},
        {"surrogate", Header + Top + "01,\xED\xA0\x80,A,2,,\n", 3, "ED A0 80"},
        {"above U+10FFFF", Header + Top + "01,\xF4\x90\x80\x80,A,2,,\n", 3, "F4 90 80 80"},
        {"sequence cut by the end", Header + "A,Раздел\xD0", 2, "D0"},
        {"bad byte in a field's second line", Header + "A,\"первая\nвторая\xFF\",,1,,\n", 3,
         "UTF-8"},
        // Rows.
        {"header only", Header, 1, "нет ни одного кода"},
        {"header and blank lines", Header + "\n\r\n\n", 1, "нет ни одного кода"},
        {"level 2 without a parent", Header + Top + "01,Класс,,2,,\n", 3, "нет родительского кода"},
        {"no level-1 code", Header + "01,Класс,,2,,\n", 2, "нет ни одного кода уровня 1"},
        // Codes the working state and the list files cannot hold.
        {"apostrophe", Header + Top + "O'K,Класс,A,2,,\n", 3, "апостроф"},
        {"apostrophe in the parent", Header + Top + "01,Класс,A',2,,\n", 3, "апостроф"},
        {"tab", Header + Top + "\"0\t1\",Класс,A,2,,\n", 3, "U+0009"},
        {"line break", Header + Top + "\"0\n1\",Класс,A,2,,\n", 3, "U+000A"},
        {"carriage return", Header + Top + "\"0\r1\",Класс,A,2,,\n", 3, "U+000D"},
        {"control character", Header + Top + "0\x01,Класс,A,2,,\n", 3, "U+0001"},
        {"delete character", Header + Top + "0\x7F,Класс,A,2,,\n", 3, "U+007F"},
        {"C1 control character", Header + Top + "0\xC2\x85,Класс,A,2,,\n", 3, "U+0085"},
        {"letter outside Windows-1251", Header + Top + "Ü1,Класс,A,2,,\n", 3, "Windows-1251"},
        // U+FEFF marks the start of a file only: in a code it is an invisible character.
        {"BOM starting a code",
         Header + Top +
             "\xEF\xBB\xBF"
             "01,Класс,A,2,,\n",
         3, "U+FEFF"},
        {"BOM inside a code",
         Header + Top +
             "0\xEF\xBB\xBF"
             "1,Класс,A,2,,\n",
         3, "U+FEFF"},
        {"BOM starting the parent",
         Header + Top +
             "01,Класс,\xEF\xBB\xBF"
             "A,2,,\n",
         3, "U+FEFF"},
        {"character outside the BMP", Header + Top + "01,Класс,A\xF0\x9F\x98\x80,2,,\n", 3,
         "U+1F600"},
        // Lenient quoting.
        {"quote inside a plain field", Header + "A,Раз\"дел,,1,,\n", 2, "кавычка внутри поля"},
        {"text after the closing quote", Header + "A,\"Раздел\"x,,1,,\n", 2,
         "после закрывающей кавычки"},
        {"blank after the closing quote", Header + Top + "01,\"Класс\" ,A,2,,\n", 3,
         "после закрывающей кавычки"},
        {"NUL after a level", Header + Top + "01,Класс,A,2" + Nul + ",,\n", 3, "NUL"},
        {"NUL in the header", "K_O_D" + Nul + Header.mid(5) + Top, 1, "NUL"},
        {"NUL in a quoted field", Header + "A,\"Раз\n" + Nul + "дел\",,1,,\n", 3, "NUL"},
    };
    // One guarded installation serves every case, so each case also shows that the earlier
    // refusals left nothing behind.
    GuardedInstallation inst;
    const QString path = inst.file(QStringLiteral("bad.csv"));
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.what);
        // The same path is overwritten for each case.
        writeFile(path, c.bytes);
        QString error;
        EXPECT_FALSE(inst.import(path, error));
        // The message must begin with the path and the line, then name the problem.
        const QString where = QStringLiteral("%1: строка %2: ").arg(path).arg(c.line);
        EXPECT_TRUE(error.startsWith(where)) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.needle))) << error.toStdString();
        inst.expectUnchanged();
    }
    // After all refusals the 12 rows of the good import are still there.
    EXPECT_EQ(inst.rows(), 12);
}

TEST(ImportValidation, WindowsCodePageFileIsReadWithTheEncodingOption) {
    // CRLF ends, a quoted comma, a quoted two-line field, a Cyrillic code and an apostrophe in a
    // name: the apostrophe is refused only in codes.
    const QByteArray file = cp1251("K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n"
                                   "A,\"СЕЛЬСКОЕ, ЛЕСНОЕ ХОЗЯЙСТВО\",,1,,\r\n"
                                   "01,Растениеводство,A,2,\"Включает:\r\n- «злаки» №1\",\r\n"
                                   "Б1,Д'Артаньян — ёлки,01,3,,\r\n");
    GuardedInstallation inst;
    const QString path = inst.file(QStringLiteral("okved-1251.csv"));
    writeFile(path, file);
    QString error;
    // Read as UTF-8 by default, the code-page file is refused and nothing changes.
    EXPECT_FALSE(inst.import(path, error));
    inst.expectUnchanged();

    // With the Windows-1251 option the same bytes import as 3 rows, replacing the good database.
    ASSERT_TRUE(inst.import(path, error, CsvReader::Encoding::Windows1251)) << error.toStdString();
    EXPECT_EQ(inst.rows(), 3);
    EXPECT_EQ(inst.name(QStringLiteral("A")), QStringLiteral("СЕЛЬСКОЕ, ЛЕСНОЕ ХОЗЯЙСТВО"));
    EXPECT_EQ(inst.name(QStringLiteral("Б1")), QStringLiteral("Д'Артаньян — ёлки"));

    // A UTF-8 file given as Windows-1251 would turn into mojibake: its mark gives it away.
    writeFile(path, "\xEF\xBB\xBF" + Header + Top);
    EXPECT_FALSE(inst.import(path, error, CsvReader::Encoding::Windows1251));
    EXPECT_TRUE(error.contains(QStringLiteral("строка 1: файл начинается с метки UTF-8")))
        << error.toStdString();

    // e starts as Utf8, so the check below shows the call set it; names match without regard to
    // case.
    CsvReader::Encoding e = CsvReader::Encoding::Utf8;
    EXPECT_TRUE(CsvReader::encodingFromName(QStringLiteral("Windows-1251"), e));
    EXPECT_EQ(e, CsvReader::Encoding::Windows1251);
    // An encoding name the reader does not know returns false.
    EXPECT_FALSE(CsvReader::encodingFromName(QStringLiteral("koi8-r"), e));
}

TEST(ImportValidation, CodesTheListsCanHoldAreKept) {
    // A comma, a euro sign and a no-break space are Windows-1251 characters, and
    // the code-set text keeps them because it finds codes by their apostrophes.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.csv"));
    const QString database = dir.filePath(QStringLiteral("OKVED.db"));
    // The codes are "01,1" in quotes, one with a euro sign and one with a no-break space between 0
    // and 3.
    writeFile(path, Header + Top +
                        "\"01,1\",Класс,A,2,,\n€2,Евро,A,2,,\n0\xC2\xA0"
                        "3,Пробел,A,2,,\n");
    ClassifierImporter importer;
    ASSERT_TRUE(importer.import(QStringLiteral("OKVED"), path, {}, database, Key))
        << importer.error().toStdString();
    // Four rows: the three codes plus Top.
    EXPECT_EQ(importer.rowCount(), 4);
    const QStringList codes{QStringLiteral("01,1"), QStringLiteral("€2"),
                            QStringLiteral("0\u00A03")};
    for (const QString& code : codes)
        EXPECT_EQ(textOf(database, Key, code, 2), QStringLiteral("A")) << code.toStdString();
    // The three codes survive a round trip through the code-set text, in order.
    EXPECT_EQ(CodeSet::fromLiteral(CodeSet::fromCodes(codes).literal()).codes(), codes);
}

// Codes are matched without regard to case and levels read with blanks around them,
// Cyrillic and other non-ASCII text included, as the database itself compares them.
TEST(ImportValidation, CodesAndLevelsAreReadAsTheDatabaseComparesThem) {
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* error; // nullptr: accepted
    };
    // Case-insensitive matching makes б1 a repeat of Б1, and lets a child name its parent in
    // another case even before the parent's row, so parents are checked only once all rows are
    // read. No-break spaces count as blanks, so a code of them alone is empty. Blanks and leading
    // zeros around a level are accepted, while a level written in non-ASCII digits is refused.
    const Case cases[] = {
        {"Cyrillic codes differing in case", Header + Top + "Б1,Класс,A,2,,\nб1,Класс,A,2,,\n",
         "строка 4: код б1 повторяется (впервые в строке 3)"},
        {"parent in another case", Header + "Ж,Раздел,,1,,\nЖ1,Класс,ж,2,,\n", nullptr},
        {"parent only in another case later", Header + "Ж1,Класс,ж,2,,\nЖ,Раздел,,1,,\n", nullptr},
        {"no-break spaces only", Header + Top + "\xC2\xA0\xC2\xA0,Класс,A,2,,\n",
         "строка 3: пустой код"},
        {"levels with blanks and zeros", Header + "A,Раздел,, 1 ,,\n01,Класс,A,02,,\n", nullptr},
        {"level in other digits", Header + Top + "01,Класс,A,\xD9\xA2,,\n",
         "строка 3: уровень \"\xD9\xA2\" кода 01 вне пределов 1..6"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("in.csv"));
    const QString database = dir.filePath(QStringLiteral("OKVED.db"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, c.bytes);
        ClassifierImporter importer;
        const bool ok = importer.import(QStringLiteral("OKVED"), path, {}, database, Key);
        // An accepted case must succeed and a refused one fail with its fragment.
        EXPECT_EQ(ok, c.error == nullptr) << importer.error().toStdString();
        if (c.error) {
            EXPECT_TRUE(importer.error().contains(QString::fromUtf8(c.error)))
                << importer.error().toStdString();
        }
        // Each case starts without a database.
        QFile::remove(database);
    }
    // The level is stored as the number it reads as.
    writeFile(path, Header + "A,Раздел,, 1 ,,\n01,Класс,A,02,,\n");
    ClassifierImporter importer;
    // The levels " 1 " and "02" of the same file must be stored as 1 and 2.
    ASSERT_TRUE(importer.import(QStringLiteral("OKVED"), path, {}, database, Key));
    EXPECT_EQ(textOf(database, Key, QStringLiteral("A"), 3), QStringLiteral("1"));
    EXPECT_EQ(textOf(database, Key, QStringLiteral("01"), 3), QStringLiteral("2"));
}

TEST(ImportValidation, LargeFileIsReadInPiecesAcrossCharacterBoundaries) {
    QByteArray file = Header + Top;
    int rows = 1;
    // Rows are added until the file passes 3 MiB; each row takes two lines because its description
    // holds a quoted line break.
    while (file.size() < 3 * (1 << 20)) {
        file += "A" + QByteArray::number(rows) + ",Выращивание зерновых культур номер " +
                QByteArray::number(rows) + ",A,2,\"Описание,\nв две строки\",\n";
        ++rows;
    }
    // The first piece of the file ends in the middle of a letter.
    constexpr qsizetype piece = 1 << 20;
    // Each x inserted into Top's name shifts every later byte by one, until the last byte of the
    // first 1 MiB piece is 0xD0 or 0xD1, the first byte of a two-byte UTF-8 Cyrillic letter.
    while (uchar(file[piece - 1]) != 0xD0 && uchar(file[piece - 1]) != 0xD1)
        file.insert(Header.size() + 2, 'x');
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.csv"));
    const QString database = dir.filePath(QStringLiteral("OKVED.db"));
    writeFile(path, file);
    {
        ClassifierImporter importer;
        ASSERT_TRUE(importer.import(QStringLiteral("OKVED"), path, {}, database, Key))
            << importer.error().toStdString();
        EXPECT_EQ(importer.rowCount(), rows);
        EXPECT_EQ(rowCount(database, Key, QStringLiteral("OKVED")), rows);
        // The last row starting before the piece boundary is the one the cut falls in; only row
        // starts begin with "\nA", since second lines begin with other text.
        const qsizetype lineStart = file.lastIndexOf("\nA", piece) + 1;
        const QByteArray cutCode = file.mid(lineStart, file.indexOf(',', lineStart) - lineStart);
        // The cut row's name and two-line description must come through whole.
        EXPECT_EQ(textOf(database, Key, QString::fromUtf8(cutCode), 1),
                  QStringLiteral("Выращивание зерновых культур номер ") +
                      QString::fromUtf8(cutCode.mid(1)));
        EXPECT_EQ(textOf(database, Key, QString::fromUtf8(cutCode), 4),
                  QStringLiteral("Описание,\nв две строки"));
    }
    // A bad byte far into the file is told with its own line.
    const int rowWithBadByte = rows - 3;
    const QByteArray needle = "A" + QByteArray::number(rowWithBadByte) + ",";
    const qsizetype at = file.indexOf("\n" + needle) + 1;
    // The 0xFF goes right after "A<n>,", at the start of that row's name.
    file.insert(at + needle.size(), '\xFF');
    writeFile(path, file);
    // The database from the good import above, which the refused import must leave untouched.
    const QByteArray before = fileBytes(database);
    ClassifierImporter importer;
    EXPECT_FALSE(importer.import(QStringLiteral("OKVED"), path, {}, database, Key));
    // Header, the top code, then two lines for each row.
    const int line = 3 + 2 * (rowWithBadByte - 1);
    EXPECT_TRUE(importer.error().startsWith(QStringLiteral("%1: строка %2: ").arg(path).arg(line)))
        << importer.error().toStdString();
    EXPECT_EQ(fileBytes(database), before);
}

// The reader takes the file in pieces of 1 MiB; a U+FEFF where a later piece begins
// is text like any other: kept in a name, refused in a code.
TEST(ImportValidation, AByteOrderMarkIsSkippedAtTheStartOfTheFileOnly) {
    constexpr qsizetype piece = 1 << 20;
    const QByteArray bom = "\xEF\xBB\xBF";
    QByteArray start = bom + Header + Top;
    // Filler rows until the text is within 1000 bytes of the piece size.
    for (int n = 1; start.size() < piece - 1000; ++n)
        start += "A" + QByteArray::number(n) + ",Класс,A,2,,\n";
    // A name whose U+FEFF falls where the second piece begins.
    const QByteArray lead = "Z1,Класс,A,2,";
    // The name is sized so the second mark starts exactly at the 1 MiB offset.
    const QByteArray name(piece - start.size() - lead.size(), 'x');
    const QByteArray inName = start + lead + name + bom + "конец,\n";
    // A code that begins where the second piece begins.
    const QByteArray filler(piece - start.size() - lead.size() - 2, 'x');
    // Two bytes shorter to leave room for ",\n", so the line of code Z2 starts at the boundary
    // with the mark.
    const QByteArray inCode = start + lead + filler + ",\n" + bom + "Z2,Класс,A,2,,\n";
    ASSERT_EQ(inName.indexOf(bom, 1), piece);
    ASSERT_EQ(inCode.indexOf(bom, 1), piece);
    // The file ends with a newline and Z2 is on its last line, so the count of newlines is that
    // line's number.
    const int codeLine = int(inCode.count('\n'));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bom.csv"));
    const QString database = dir.filePath(QStringLiteral("OKVED.db"));
    writeFile(path, inName);
    ClassifierImporter importer;
    // Success shows the mark before the header was skipped; otherwise the first column name would
    // not match K_O_D.
    ASSERT_TRUE(importer.import(QStringLiteral("OKVED"), path, {}, database, Key))
        << importer.error().toStdString();
    // The mark at the second piece stays in the name as U+FEFF.
    EXPECT_EQ(textOf(database, Key, QStringLiteral("Z1"), 4),
              QString::fromUtf8(name) + QChar(0xFEFF) + QStringLiteral("конец"));
    EXPECT_EQ(textOf(database, Key, QStringLiteral("A"), 1), QStringLiteral("Раздел"));

    writeFile(path, inCode);
    // The same importer is used again; the mark at the start of a code is refused at Z2's line.
    EXPECT_FALSE(importer.import(QStringLiteral("OKVED"), path, {}, database, Key));
    EXPECT_TRUE(
        importer.error().startsWith(QStringLiteral("%1: строка %2: ").arg(path).arg(codeLine)))
        << importer.error().toStdString();
    EXPECT_TRUE(importer.error().contains(QStringLiteral("U+FEFF")))
        << importer.error().toStdString();
}

TEST(ImportValidation, DevicesPipesAndFoldersAreRefusedWithoutWaiting) {
    GuardedInstallation inst;
    const QString fifo = inst.file(QStringLiteral("pipe.csv"));
    // A FIFO that no writer opens would block a plain open for reading.
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Should the import open the pipe, a writer that comes and goes lets it end
    // instead of hanging the test run.
    std::atomic<bool> done{false};
    // After about 3 seconds (300 steps of 10 ms) the watchdog opens the FIFO for writing without
    // blocking and closes it, so a reader stuck in open gets a writer and then end of file;
    // without a reader the open fails and nothing happens.
    std::thread watchdog([&] {
        for (int i = 0; i < 300 && !done; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!done) {
            const int fd = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });
    // file of an empty name is the root path with a trailing slash, a folder.
    QStringList paths{fifo, inst.file(QString())};
    // /dev/zero never ends, so reading it would never finish; it is tried only where it exists.
    if (QFile::exists(QStringLiteral("/dev/zero")))
        paths << QStringLiteral("/dev/zero");
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        QElapsedTimer timer;
        timer.start();
        QString error;
        EXPECT_FALSE(inst.import(path, error));
        // Each refusal must come within 2 seconds, before the watchdog would step in.
        EXPECT_LT(timer.elapsed(), 2000);
        EXPECT_TRUE(error.contains(QStringLiteral("это не обычный файл"))) << error.toStdString();
        inst.expectUnchanged();
    }
    // done ends the watchdog early so join returns at once.
    done = true;
    watchdog.join();
}
