#include "reports/RtfDocument.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zedo;

namespace {

// The text of an HTML fragment: tags dropped, numeric entities decoded, blanks
// collapsed.
QString plain(const QString& html) {
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    static const QRegularExpression entity(QStringLiteral("&#(\\d+);"));
    QString noTags = html;
    noTags.remove(tag);
    QString text;
    qsizetype done = 0;
    for (auto it = entity.globalMatch(noTags); it.hasNext();) {
        const auto m = it.next();
        text += noTags.mid(done, m.capturedStart() - done) + QChar(m.captured(1).toInt());
        done = m.capturedEnd();
    }
    text += noTags.mid(done);
    return text.simplified();
}

// The cells of each table row, as text.
std::vector<QStringList> tableRows(const QString& html) {
    static const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<td>(.*?)</td>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    std::vector<QStringList> rows;
    for (auto r = row.globalMatch(html); r.hasNext();) {
        QStringList cells;
        for (auto c = cell.globalMatch(r.next().captured(1)); c.hasNext();)
            cells << plain(c.next().captured(1));
        rows.push_back(cells);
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

// Cells that begin with Cyrillic, first in a row or not, one word or several,
// each end up whole in their own cell.
TEST(RtfDocument, CyrillicTextAndTableCells) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("отчет.rtf"));
    writeFile(path, Report);
    RtfDocument document(path);
    ASSERT_TRUE(document.convert()) << document.error().toStdString();
    EXPECT_TRUE(plain(document.html()).startsWith(QStringLiteral("Отчет 2024")))
        << plain(document.html()).toStdString();
    const std::vector<QStringList> expected{
        {"01", "Лес"}, {"Два слова", "02"}, {"Я", "Рыба и раки"}};
    EXPECT_EQ(tableRows(document.html()), expected) << document.html().toStdString();
    EXPECT_TRUE(filesIn(dir.path()) == QStringList{QStringLiteral("отчет.rtf")});
}

TEST(RtfDocument, UnreadableFileOrMissingConverterIsTold) {
    QTemporaryDir dir;
    RtfDocument missing(dir.filePath(QStringLiteral("нет.rtf")));
    EXPECT_FALSE(missing.convert());
    EXPECT_TRUE(missing.error().contains(QStringLiteral("нет.rtf")));
    EXPECT_TRUE(missing.html().isEmpty());

    // Not RTF at all: the converter refuses or yields no text, never a crash.
    const QString junk = dir.filePath(QStringLiteral("junk.rtf"));
    writeFile(junk, QByteArray());
    RtfDocument empty(junk);
    if (!empty.convert()) {
        EXPECT_TRUE(empty.error().contains(QStringLiteral("junk.rtf")));
    }

    const QString path = dir.filePath(QStringLiteral("a.rtf"));
    writeFile(path, Report);
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", dir.path().toUtf8()); // no converter there
    RtfDocument noConverter(path);
    const bool converted = noConverter.convert();
    qputenv("PATH", oldPath);
    EXPECT_FALSE(converted);
    EXPECT_TRUE(noConverter.error().contains(QStringLiteral("unrtf")))
        << noConverter.error().toStdString();
}

TEST(RtfDocument, CopyReplacesWholeAndSparesItself) {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("отчет.rtf"));
    writeFile(source, Report);
    RtfDocument document(source);

    const QString target = dir.filePath(QStringLiteral("копия.rtf"));
    writeFile(target, "old");
    ASSERT_TRUE(document.copyTo(target)) << document.error().toStdString();
    EXPECT_EQ(readFile(target), Report);

    // Onto itself, also under another spelling of the path.
    ASSERT_TRUE(document.copyTo(dir.path() + QStringLiteral("/./отчет.rtf")));
    EXPECT_EQ(readFile(source), Report);

    EXPECT_FALSE(document.copyTo(dir.filePath(QStringLiteral("нет/копия.rtf"))));
    EXPECT_FALSE(document.error().isEmpty());
    EXPECT_EQ(filesIn(dir.path()),
              QStringList({QStringLiteral("копия.rtf"), QStringLiteral("отчет.rtf")}));
}
