// The pieces a report workbook is made of: the zip archive and the sheet's XML.
#include "reports/SheetXml.h"
#include "reports/ZipArchive.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <gtest/gtest.h>

using namespace zedo;

namespace {

QByteArray unzipped(const QString& file, const QString& part) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    p.waitForFinished(30000);
    return p.readAllStandardOutput();
}

// unzip's own check of every entry: headers, sizes and CRCs.
bool unzipAccepts(const QString& file, QString* output) {
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-t"), file});
    const bool finished = p.waitForFinished(30000);
    *output = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// An empty entry, a small one, and one of several megabytes of noise that deflate
// cannot shrink, given in pieces of an odd size: more than any buffer holds.
TEST(ZipArchive, EntriesReadBackAsWrittenWhateverTheirSize) {
    QTemporaryDir dir;
    const QString path = dir.filePath("архив.zip");
    QByteArray noise(5 * 1024 * 1024 + 3, Qt::Uninitialized);
    QRandomGenerator random(1);
    for (char& c : noise)
        c = char(random.bounded(256));
    const QByteArray small = QByteArrayLiteral("<a>текст & разметка</a>");
    {
        ZipArchive zip(path);
        zip.addEntry("empty.txt", {});
        zip.addEntry("small.xml", small);
        zip.beginEntry("dir/noise.bin");
        for (qsizetype at = 0; at < noise.size(); at += 100003)
            zip.write(
                QByteArrayView(noise).sliced(at, std::min<qsizetype>(100003, noise.size() - at)));
        zip.endEntry();
        ASSERT_TRUE(zip.finish()) << zip.error().toStdString();
    }
    QString output;
    EXPECT_TRUE(unzipAccepts(path, &output)) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("empty.txt"))) << output.toStdString();
    EXPECT_EQ(unzipped(path, QStringLiteral("small.xml")), small);
    EXPECT_TRUE(unzipped(path, QStringLiteral("dir/noise.bin")) == noise);
}

TEST(SheetXml, ColumnsAreNamedAsReferencesWriteThem) {
    const struct {
        int column;
        const char* name;
    } cases[] = {{0, "A"},   {25, "Z"},   {26, "AA"},  {51, "AZ"},
                 {52, "BA"}, {701, "ZZ"}, {702, "AAA"}};
    for (const auto& c : cases)
        EXPECT_EQ(SheetXml::columnName(c.column), QByteArray(c.name)) << c.column;
}

// What a spreadsheet program reads back must be the value itself: markup escaped,
// control characters (a lone CR among them, which a reader would turn into LF) as
// _xHHHH_, TAB and LF as they are.
TEST(SheetXml, TextIsEscapedSoThatItReadsBackUnchanged) {
    const struct {
        const char* value;
        const char* xml;
    } cases[] = {
        {"a & b <c> \"q\" 'a'", "a &amp; b &lt;c&gt; \"q\" 'a'"},
        {"одинокий\rвозврат", "одинокий_x000D_возврат"},
        {"x\x01\x1F\x0By", "x_x0001__x001F__x000B_y"},
        {"таб\tи\nстрока", "таб\tи\nстрока"},
        {"01.11.1", "01.11.1"},
    };
    for (const auto& c : cases) {
        QByteArray out;
        SheetXml::appendText(out, c.value);
        EXPECT_EQ(out, QByteArray(c.xml)) << c.value;
    }
}

struct WrittenCell {
    QString text;
    bool preserved = false;
};

// A one-column sheet of these values, written and read back.
QList<WrittenCell> roundTrip(const QList<QByteArray>& values) {
    QTemporaryDir dir;
    const QString path = dir.filePath("sheet.zip");
    {
        ZipArchive zip(path);
        zip.beginEntry("sheet.xml");
        SheetXml sheet(zip, int(values.size()), 1, 1);
        for (int r = 0; r < values.size(); ++r)
            sheet.cell(r, 0, values[r]);
        sheet.finish();
        zip.endEntry();
        EXPECT_TRUE(zip.finish()) << zip.error().toStdString();
    }
    QList<WrittenCell> cells;
    QXmlStreamReader xml(unzipped(path, QStringLiteral("sheet.xml")));
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != u"t")
            continue;
        const bool preserved =
            xml.attributes().value(QStringLiteral("xml:space")) == QLatin1String("preserve");
        cells.append({xml.readElementText(), preserved});
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return cells;
}

// A cell holds 32 767 characters: a longer value is cut there, and a character
// that would straddle the limit (a pair of UTF-16 units) goes whole.
TEST(SheetXml, ALongValueIsCutToACellNeverInsideACharacter) {
    const QByteArray a(32766, 'a');
    const QByteArray cyrillic = QString(40000, QChar(u'ж')).toUtf8();
    const QByteArray smile = QStringLiteral("\U0001F600").toUtf8();
    const QList<WrittenCell> cells =
        roundTrip({a + smile + "b", cyrillic, a + "b" + smile, QByteArray(32767, 'c')});
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells[0].text, QString::fromLatin1(a));
    EXPECT_EQ(cells[1].text, QString(32767, QChar(u'ж')));
    EXPECT_EQ(cells[2].text, QString::fromLatin1(a + "b"));
    EXPECT_EQ(cells[3].text.size(), 32767);
}

// Blanks at either end are part of the value; a reader keeps them when told to.
TEST(SheetXml, BlanksAtEitherEndAreKept) {
    const QList<WrittenCell> cells = roundTrip({" -минус", "хвост ", "внутри пробел"});
    ASSERT_EQ(cells.size(), 3);
    EXPECT_EQ(cells[0].text, QStringLiteral(" -минус"));
    EXPECT_TRUE(cells[0].preserved);
    EXPECT_EQ(cells[1].text, QStringLiteral("хвост "));
    EXPECT_TRUE(cells[1].preserved);
    EXPECT_FALSE(cells[2].preserved);
}

} // namespace
