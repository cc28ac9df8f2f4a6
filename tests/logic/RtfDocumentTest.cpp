/*
 * Tests that RtfDocument turns an RTF report file into an RtfText of blocks, paragraphs, runs and
 * table cells, and that it refuses, with a reason, whatever is not a readable report. Each test
 * writes a file into a QTemporaryDir with writeFile, builds an RtfDocument on that path, calls
 * read() and then checks the Outcome, error() and text(). copyTo is checked the same way. A failed
 * or cancelled read must leave text() with no blocks. filesIn checks that reading or copying
 * leaves no other files beside the report.
 */
#include "reports/RtfDocument.h"
#include "reports/RtfReader.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace zedo;

namespace {

// The cells of each row of the document's tables, as text.
std::vector<QStringList> tableRows(const RtfText& text) {
    // Blocks without a table add nothing here. A cell's text joins every run of every paragraph
    // with nothing between them, so a bold run inside a cell still compares as part of one string.
    std::vector<QStringList> rows;
    for (const RtfText::Block& block : text.blocks) {
        for (const RtfText::Row& row : block.table) {
            QStringList cells;
            for (const RtfText::Cell& cell : row) {
                QString t;
                for (const RtfText::Paragraph& p : cell)
                    for (const RtfText::Run& run : p.runs)
                        t += run.text;
                cells << t;
            }
            rows.push_back(cells);
        }
    }
    return rows;
}

// Cyrillic written both ways RTF writers use: \u escapes and code page bytes.
const QByteArray Report =
    "{\\rtf1\\ansi\\ansicpg1251\\deff0\\uc1"
    "{\\fonttbl{\\f0\\fcharset204 Times New Roman;}}\n"
    "\\pard\\b \\u1054?\\u1090?\\u1095?\\u1077?\\u1090? 2024\\b0\\par\n"
    "\\trowd\\cellx2000\\cellx8000\n"
    "\\pard\\intbl 01\\cell \\'cb\\'e5\\'f1\\cell\\row\n"
    "\\trowd\\cellx2000\\cellx8000\n"
    "\\pard\\intbl \\'c4\\'e2\\'e0 \\'f1\\'eb\\'ee\\'e2\\'e0\\cell 02\\cell\\row\n"
    "\\trowd\\cellx2000\\cellx8000\n"
    "\\pard\\intbl \\u1071?\\cell \\u1056?\\u1099?\\u1073?\\u1072? "
    "\\u1080? {\\b \\u1088?\\u1072?\\u1082?\\u1080?}\\cell\\row\n"
    "\\pard\n}\n";

} // namespace

// Text in both forms of Cyrillic, with its bold title, and a table whose cells
// keep their text whatever it begins with.
TEST(RtfDocument, CyrillicTextAndTableCells) {
    QTemporaryDir dir;
    // The Cyrillic file name checks that a path that is not ASCII is opened and reported as given.
    const QString path = dir.filePath(QStringLiteral("отчет.rtf"));
    writeFile(path, Report);
    RtfDocument document(path);
    ASSERT_EQ(document.read(), RtfDocument::Outcome::Read) << document.error().toStdString();
    const RtfText& text = document.text();
    ASSERT_FALSE(text.blocks.empty());
    const RtfText::Paragraph& title = text.blocks[0].paragraph;
    ASSERT_EQ(title.runs.size(), 1u);
    EXPECT_EQ(title.runs[0].text, QStringLiteral("Отчет 2024"));
    EXPECT_TRUE(title.runs[0].bold);
    const std::vector<QStringList> expected{
        {"01", "Лес"}, {"Два слова", "02"}, {"Я", "Рыба и раки"}};
    EXPECT_EQ(tableRows(text), expected) << text.plainText().toStdString();
    // After reading, the folder must hold only the report: no temporary or lock file may be left
    // beside it.
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("отчет.rtf")});
}

// What a document could use to reach outside itself is not part of its text:
// pictures, objects, link targets, font names, headers. Markup in the text is text.
TEST(RtfDocument, OnlyTheTextOfTheDocumentIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("чужой.rtf"));
    // The picture's binary data holds a NUL byte and a brace, which are not text.
    const QByteArray picture =
        QByteArray("{\\pict\\pngblip\\bin4 ") + QByteArray("\x01\x00}\x02", 4) + " 89504e47}";
    writeFile(path, "{\\rtf1\\ansi\\ansicpg1251"
                    "{\\fonttbl{\\f0\\fcharset204 <img src=\"/dev/zero\">;}}"
                    "{\\colortbl;\\red0\\green0\\blue0;}"
                    "{\\info{\\title <a href=\"file:///etc/passwd\">}}"
                    "{\\header file:///header}"
                    "\\f0 \\'cd\\'e0\\'f7\\'e0\\'eb\\'ee <b>\\{not markup\\}</b>\\par "
                    "{\\field{\\*\\fldinst HYPERLINK \"file:///etc/shadow\"}"
                    "{\\fldrslt \\'f1\\'f1\\'fb\\'eb\\'ea\\'e0}}\\par " +
                        picture +
                        "{\\object\\objemb{\\*\\objdata 0102}{\\result object}}"
                        "{\\*\\unknowndestination hidden}"
                        "\\u1050\\'3f\\u1086?\\u1085?\\u1077?\\u1094?\\par}");
    RtfDocument document(path);
    ASSERT_EQ(document.read(), RtfDocument::Outcome::Read) << document.error().toStdString();
    // Each \par ends a line with \n, and escaped braces come out as plain braces.
    EXPECT_EQ(document.text().plainText(),
              QStringLiteral("Начало <b>{not markup}</b>\nссылка\nКонец\n"));
}

// A file that is no readable report is refused with the reason, never shown in
// part.
TEST(RtfDocument, WhatIsNoReadableReportIsRefusedWithTheReason) {
    // The cases cover a file with no RTF header, bytes that cannot be text, groups left open at
    // the end, a file whose only content is a picture, and nesting one level past the limit: the
    // outer group plus MaxDepth inner groups.
    QTemporaryDir dir;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"empty", "", "это не документ RTF"},
        {"binary", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "это не документ RTF"},
        {"text", "Просто текст, не RTF", "это не документ RTF"},
        {"nul", QByteArray("{\\rtf1 first\0second\\par}", 24), "нулевые байты"},
        {"junk inside", "{\\rtf1 text \x01\x02\x03\x04 more\\par}", "двоичные данные"},
        {"cut short", "{\\rtf1 {\\b title\\par", "документ оборван"},
        {"no text", "{\\rtf1{\\pict 89504e47}\\par}", "нет текста"},
        {"nested",
         QByteArray("{\\rtf1 ") + QByteArray(RtfReader::MaxDepth, '{') + "deep" +
             QByteArray(RtfReader::MaxDepth, '}') + "}",
         "вложены"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromUtf8(c.name) + QStringLiteral(".rtf"));
        writeFile(path, c.bytes);
        RtfDocument document(path);
        EXPECT_EQ(document.read(), RtfDocument::Outcome::Failed);
        // Every refusal begins with the same phrase naming the path; the reason checked below
        // follows it.
        EXPECT_TRUE(document.error().startsWith(
            QStringLiteral("Файл %1 не читается как отчет: ").arg(path)))
            << document.error().toStdString();
        EXPECT_TRUE(document.error().contains(QString::fromUtf8(c.reason)))
            << document.error().toStdString();
        // A file refused partway through must keep none of what was already parsed.
        EXPECT_TRUE(document.text().blocks.empty());
    }
    // Nested as deep as allowed is still read.
    const QString deep = dir.filePath(QStringLiteral("deep.rtf"));
    // The outer group plus MaxDepth - 1 inner groups gives exactly MaxDepth levels, one fewer than
    // the refused case, which pins the limit on both sides.
    writeFile(deep, QByteArray("{\\rtf1 ") + QByteArray(RtfReader::MaxDepth - 1, '{') + "deep" +
                        QByteArray(RtfReader::MaxDepth - 1, '}') + "}");
    RtfDocument document(deep);
    EXPECT_EQ(document.read(), RtfDocument::Outcome::Read) << document.error().toStdString();
    EXPECT_EQ(document.text().plainText(), QStringLiteral("deep\n"));
}

// Only a regular file of a report's size is read: a folder, a pipe that nobody
// writes or a link to an endless device are told as what they are, at once.
TEST(RtfDocument, OnlyARegularFileOfAReportsSizeIsRead) {
    // Each path ends in .rtf, so the name alone cannot tell these apart from a report.
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("папка.rtf"));
    QDir().mkpath(folder);
    const QString pipe = dir.filePath(QStringLiteral("канал.rtf"));
    // Opening a FIFO for reading waits for a writer, so the test would hang unless the file's type
    // is checked before it is opened.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString zero = dir.filePath(QStringLiteral("ноль.rtf"));
    // The link leads to a device, so the check must look at what the link points to, not at the
    // link itself.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString huge = dir.filePath(QStringLiteral("огромный.rtf"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file begins with an RTF header, so only its size can be the reason it is refused.
        file.write("{\\rtf1 ");
        ASSERT_TRUE(file.resize(RtfDocument::MaxFileSize + 1)); // sparse: nothing written
    }
    const struct {
        QString path;
        QString error;
    } cases[] = {
        {folder, folder + QStringLiteral(" — не файл, а папка")},
        {pipe, pipe + QStringLiteral(" — не файл, а канал (FIFO)")},
        {zero, zero + QStringLiteral(" — не файл, а устройство")},
        {huge, QStringLiteral("Файл %1 слишком велик для отчета").arg(huge)},
        {dir.filePath(QStringLiteral("нет.rtf")),
         QStringLiteral("Файл %1 не найден").arg(dir.filePath(QStringLiteral("нет.rtf")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        RtfDocument document(c.path);
        EXPECT_EQ(document.read(), RtfDocument::Outcome::Failed);
        EXPECT_TRUE(document.error().startsWith(c.error)) << document.error().toStdString();
    }
}

// The flag is already set before read() starts.
TEST(RtfDocument, ACancelledReadingStopsWithoutAMessage) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.rtf"));
    writeFile(path, Report);
    const std::atomic<bool> cancel{true};
    RtfDocument document(path);
    // Cancelling gives Cancelled, not Failed, and keeps neither an error nor any partial text.
    EXPECT_EQ(document.read(&cancel), RtfDocument::Outcome::Cancelled);
    EXPECT_TRUE(document.error().isEmpty());
    EXPECT_TRUE(document.text().blocks.empty());
}

TEST(RtfDocument, CopyReplacesWholeAndSparesItself) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("отчет.rtf"));
    writeFile(source, Report);
    // copyTo is used without calling read() first.
    RtfDocument document(source);

    const QString target = dir.filePath(QStringLiteral("копия.rtf"));
    // The old target is shorter than the report, so comparing the whole file shows that nothing of
    // it is left.
    writeFile(target, "old");
    ASSERT_TRUE(document.copyTo(target)) << document.error().toStdString();
    EXPECT_EQ(readFile(target), Report);

    // Onto itself, also under another spelling of the path.
    ASSERT_TRUE(document.copyTo(dir.path() + QStringLiteral("/./отчет.rtf")));
    EXPECT_EQ(readFile(source), Report);

    // Copying into a folder that does not exist must fail and give a reason.
    EXPECT_FALSE(document.copyTo(dir.filePath(QStringLiteral("нет/копия.rtf"))));
    EXPECT_FALSE(document.error().isEmpty());
    // After that failure, only the two files made above may remain: the failed copy leaves no
    // partial file behind.
    EXPECT_EQ(filesIn(dir.path()),
              QStringList({QStringLiteral("копия.rtf"), QStringLiteral("отчет.rtf")}));
}
