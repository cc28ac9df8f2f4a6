/*
 * Fuzzes the classifier importer against an independent reading of the same CSV format. A
 * nine-record file is mutated 600 times from a fixed seed, and each mutant is written to one
 * temporary input and imported over the same database. When an import is accepted, the importer's
 * row count and the table's row count must both equal what referenceRecordCount predicts. When it
 * is refused, the error must start with the input path and a colon, and the database bytes must be
 * unchanged. No ".part" file may remain after any round, and accepted rounds must number more than
 * 10 and fewer than 590.
 */
#include "core/Connection.h"
#include "core/Query.h"
#include "tools/ClassifierImporter.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace zedo;

namespace {

// Nine records after the header, covering a quoted comma, doubled quotes, a CR LF inside a quoted
// field and an apostrophe inside a plain field.
const char* const ValidFile =
    "K_O_D,INTERPRET,REL_KOD,NUM_UR,GROUP_NAME,ISKL\r\n"
    "A,\"СЕЛЬСКОЕ, ЛЕСНОЕ ХОЗЯЙСТВО\",,1,,\r\n"
    "C,ОБРАБАТЫВАЮЩИЕ ПРОИЗВОДСТВА,,1,,\r\n"
    "01,\"Растениеводство и \"\"животноводство\"\"\",A,2,\"Включает:\r\n- растениеводство\","
    "Не включает: лес\r\n"
    "01.1,Выращивание однолетних культур,01,3,,\r\n"
    "01.11,Выращивание зерновых,01.1,4,,\r\n"
    "01.12,Выращивание риса,01.1,4,,\r\n"
    "02,Лесоводство,A,2,,\r\n"
    "16,Обработка древесины,C,2,,\r\n"
    "16.10,Изделия из дерева: Д'Артаньян,16,3,,\r\n";

// Records after the header by a plain reading of the format, written apart from the
// importer's reader: -1 when the bytes are not a well-formed UTF-8 CSV text.
int referenceRecordCount(QByteArray bytes) {
    // A UTF-8 byte order mark is dropped before decoding, so it never counts as field text.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // Any invalid UTF-8 sequence, or a NUL character anywhere in the text, makes the whole input
    // malformed.
    if (utf8.hasError() || text.contains(QChar(0)))
        return -1;
    // A record is counted at its first non-line-end character, so empty lines add nothing and a CR
    // LF pair ends only one line.
    enum { LineStart, FieldStart, Plain, Quoted, AfterQuote } state = LineStart;
    int records = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool eol = c == u'\n' || c == u'\r';
        switch (state) {
        case LineStart:
            if (eol)
                break;
            ++records;
            // The record's first character is then handled as the start of its first field.
            [[fallthrough]];
        case FieldStart:
            state = c == u'"' ? Quoted : eol ? LineStart : c == u',' ? FieldStart : Plain;
            break;
        case Plain:
            // A quote inside an unquoted field is malformed.
            if (c == u'"')
                return -1;
            state = eol ? LineStart : c == u',' ? FieldStart : Plain;
            break;
        case Quoted:
            if (c == u'"')
                state = AfterQuote;
            break;
        case AfterQuote:
            // After a closing quote, only another quote (an escaped one), a line end or a comma
            // may follow.
            if (c == u'"')
                state = Quoted;
            else if (eol)
                state = LineStart;
            else if (c == u',')
                state = FieldStart;
            else
                return -1;
            break;
        }
    }
    // An unterminated quoted field or an empty text is malformed; otherwise the header is
    // excluded, so ValidFile's 10 records give 9.
    return state == Quoted || records == 0 ? -1 : records - 1;
}

class Mutator {
public:
    explicit Mutator(unsigned seed) : m_random(seed) {}

    QByteArray mutate(QByteArray b) {
        // Each mutant gets one to three random edits applied in sequence.
        const int steps = 1 + below(3);
        for (int s = 0; s < steps; ++s)
            step(b);
        return b;
    }

private:
    // Returns a value in [0, n), or 0 when n is not positive, so an empty array still gets a valid
    // position.
    int below(int n) { return n <= 0 ? 0 : int(m_random() % unsigned(n)); }

    void step(QByteArray& b) {
        static const QByteArray special[] = {"\"",
                                             ",",
                                             "\n",
                                             "\r",
                                             QByteArray(1, '\0'),
                                             "'",
                                             "\xD0",
                                             "\xFF",
                                             "\xC0\xAF",
                                             "\xE0\x80\xAF",
                                             "\xED\xA0\x80",
                                             "\xF4\x90\x80\x80",
                                             "\xCF\xF0",
                                             "\"\"",
                                             "\t",
                                             "\xC3\x9C",
                                             "\r\n",
                                             "\xF0\x9F\x98\x80"};
        // The position may equal the size, so insertions can append at the very end.
        const int at = below(int(b.size()) + 1);
        // Inserting a special sequence has two of the eight cases, so it is picked twice as often
        // as each other edit.
        switch (below(8)) {
        case 0: // flip a bit
            if (!b.isEmpty())
                b[at % b.size()] = char(b[at % b.size()] ^ char(1 << below(8)));
            break;
        case 1:
        case 2:
            b.insert(at, special[below(int(std::size(special)))]);
            break;
        case 3:
            b.remove(at, 1 + below(4));
            break;
        case 4: { // a whole line again
            const qsizetype start = b.lastIndexOf('\n', at - 1) + 1;
            const qsizetype end = b.indexOf('\n', at);
            // The line, including its newline, is copied right after itself; nothing happens when
            // no newline follows the position.
            if (end > start)
                b.insert(end + 1, b.mid(start, end + 1 - start));
            break;
        }
        case 5:
            b.truncate(at);
            break;
        case 6:
            b.insert(at, char(below(256)));
            break;
        default: // a line dropped
        {
            const qsizetype start = b.lastIndexOf('\n', at - 1) + 1;
            const qsizetype end = b.indexOf('\n', at);
            // The whole line, including its newline, is removed; a last line without a newline is
            // left alone.
            if (end > start)
                b.remove(start, end + 1 - start);
            break;
        }
        }
    }

    std::mt19937 m_random;
};

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    // A marker stands in for an unreadable file, so a database created or lost by a refused import
    // still shows up as a difference.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A raw key: the databases are keyed, as every classifier database is, without the
// slow derivation of a key from a password in each of the many rounds.
const QByteArray Key = "x'2DD29CA851E7B56E4697B0E1F08507293D761A05CE4D1B628663F411A8086D99'";

int databaseRows(const QString& path) {
    Connection db;
    db.open(path, Connection::Mode::ReadOnly, Key);
    Query q(&db);
    q.addLine(QStringLiteral("SELECT count(*) FROM OKVED"));
    q.open();
    return q.fieldInt(0);
}

} // namespace

TEST(CsvFuzz, MalformedInputsAreImportedWholeOrRefusedWithoutTrace) {
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("in.csv"));
    const QString database = dir.filePath(QStringLiteral("OKVED.db"));
    const auto write = [&](const QByteArray& bytes) {
        QFile f(input);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    ClassifierImporter importer;
    write(ValidFile);
    // The unmutated file must import, which creates the database that later rounds overwrite.
    ASSERT_TRUE(importer.import(QStringLiteral("OKVED"), input, {}, database, Key))
        << importer.error().toStdString();
    ASSERT_EQ(databaseRows(database), 9);
    ASSERT_EQ(referenceRecordCount(ValidFile), 9);

    // The fixed seed makes every round, and so every failure, repeatable.
    Mutator mutator(20240611);
    int imported = 0;
    for (int round = 0; round < 600; ++round) {
        const QByteArray bytes = mutator.mutate(ValidFile);
        SCOPED_TRACE(round);
        // The mutant is traced percent-encoded, with the listed characters kept readable.
        SCOPED_TRACE(bytes.toPercentEncoding(",.:; \r\n'\"").toStdString());
        write(bytes);
        const QByteArray before = fileBytes(database);
        const int expected = referenceRecordCount(bytes);
        if (importer.import(QStringLiteral("OKVED"), input, {}, database, Key)) {
            ++imported;
            // An accepted input must be one the reference reader finds well formed, with at least
            // one record.
            ASSERT_GE(expected, 1);
            EXPECT_EQ(importer.rowCount(), expected);
            EXPECT_EQ(databaseRows(database), expected);
        } else {
            EXPECT_TRUE(importer.error().startsWith(input + u':'))
                << importer.error().toStdString();
            EXPECT_EQ(fileBytes(database), before);
        }
        // The importer must leave no partial database beside the real one, whether it accepts or
        // refuses.
        EXPECT_FALSE(QFile::exists(database + QStringLiteral(".part")));
    }
    // The mutations are meant to hit both outcomes.
    EXPECT_GT(imported, 10);
    EXPECT_LT(imported, 590);
}
