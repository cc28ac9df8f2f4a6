#include "catalogue/ListFile.h"
#include "platform/SafeFileWriter.h"
#include "support/FullFileSystem.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zedo;
using Step = SafeFileWriter::Step;

namespace {

// "Мой список" in Windows-1251.
const QByteArray MyList = QByteArray::fromHex("CCEEE920F1EFE8F1EEEA");

ListFile::Values sample(const QString& comment = QStringLiteral("Мой список")) {
    return {QStringLiteral("OKVED"), QStringLiteral("01.02.2024"), comment,
            QStringLiteral("('01','02')"), QString()};
}

// The five key lines the sample writes, as bytes.
QByteArray sampleKeys() {
    return "Base=OKVED\r\nDate=01.02.2024\r\nComment=" + MyList +
           "\r\nUnselect=('01','02')\r\nSelect=\r\n";
}

QString codeLiteral(const QStringList& codes) {
    return QStringLiteral("('") + codes.join(QStringLiteral("','")) + QStringLiteral("')");
}

QStringList numberedCodes(int count) {
    QStringList codes;
    codes.reserve(count);
    for (int i = 0; i < count; ++i)
        codes << QStringLiteral("%1.%2.%3")
                     .arg(i / 10000, 2, 10, QChar(u'0'))
                     .arg(i % 10000)
                     .arg(i % 7);
    return codes;
}

class ListFileTest : public ::testing::Test {
protected:
    void TearDown() override { SafeFileWriter::clearInjectedFailures(); }
    QString file(const QString& name = QStringLiteral("list.lst")) const {
        return dir.path() + u'/' + name;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(ListFileTest, ANewOrEmptyFileGetsExactlyTheSectionInWindows1251) {
    const QByteArray expected = "[List]\r\n" + sampleKeys();
    QString error;
    ASSERT_TRUE(ListFile::write(file(), sample(), &error)) << error.toStdString();
    EXPECT_EQ(readFile(file()), expected);

    writeFile(file(QStringLiteral("empty.lst")), {}); // as the save dialog leaves it
    ASSERT_TRUE(ListFile::write(file(QStringLiteral("empty.lst")), sample(), &error));
    EXPECT_EQ(readFile(file(QStringLiteral("empty.lst"))), expected);

    // Comments as typed: outer blanks kept, every character its one byte.
    const struct {
        const char* comment;
        QByteArray bytes;
    } comments[] = {
        {"  Мой список  ", "  " + MyList + "  "},
        {"Цена 5 €", QByteArray::fromHex("D6E5EDE0203520") + '\x88'},
        {"№ 1; «ёЁ»", QByteArray::fromHex("B920313B20ABB8A8BB")},
        {"", ""},
    };
    for (const auto& c : comments) {
        SCOPED_TRACE(c.comment);
        ASSERT_TRUE(ListFile::write(file(), sample(QString::fromUtf8(c.comment)), &error));
        EXPECT_EQ(readFile(file()), "[List]\r\nBase=OKVED\r\nDate=01.02.2024\r\nComment=" +
                                        c.bytes + "\r\nUnselect=('01','02')\r\nSelect=\r\n");
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList({"empty.lst", "list.lst"}));
}

TEST_F(ListFileTest, OverwritingReplacesTheKeysWhereTheyStandAndKeepsEveryOtherByte) {
    const QByteArray keys = sampleKeys();
    const QByteArray base = "Base=OKVED\r\n";
    const QByteArray date = "Date=01.02.2024\r\n";
    const QByteArray comment = "Comment=" + MyList + "\r\n";
    const QByteArray unselect = "Unselect=('01','02')\r\n";
    const QByteArray select = "Select=\r\n";
    const struct {
        const char* what;
        QByteArray old;
        QByteArray expected;
    } cases[] = {
        {"foreign lines, keys in another order, missing keys at the end of the section",
         "; by hand \x98\r\n"
         "[Other]\r\n"
         "Select=('zz')\r\n"
         "Note=\x98\xC0\r\n"
         " [list] \r\n"
         "Comment=old\r\n"
         "; the Select codes follow\r\n"
         "  base = OKP\r\n"
         "Extra=\x98\r\n"
         "Select=('x')\r\n"
         "Select=('second')\r\n"
         "\r\n"
         "[Tail]\r\n"
         "Unselect=('t')",
         "; by hand \x98\r\n"
         "[Other]\r\n"
         "Select=('zz')\r\n"
         "Note=\x98\xC0\r\n"
         " [list] \r\n" +
             comment + "; the Select codes follow\r\n" + base + "Extra=\x98\r\n" + select +
             "Select=('second')\r\n" + date + unselect + "\r\n[Tail]\r\nUnselect=('t')"},
        {"no section, no final line end", "[Other]\r\nA=1", "[Other]\r\nA=1\r\n[List]\r\n" + keys},
        {"no section", "[Other]\n", "[Other]\n[List]\r\n" + keys},
        {"the section last, its last line unended", "[List]\r\nFoo=1",
         "[List]\r\nFoo=1\r\n" + keys},
        {"LF line ends", "[List]\nBase=OKP\nUnselect=('9')\n\n",
         "[List]\n" + base + unselect + date + comment + select + "\n"},
        {"a file of the earlier program", "[List]\r\n" + keys, "[List]\r\n" + keys},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file(), c.old);
        QString error;
        ASSERT_TRUE(ListFile::write(file(), sample(), &error)) << error.toStdString();
        EXPECT_EQ(readFile(file()), c.expected);
        const ListFile::Contents back = ListFile::read(file(), QStringLiteral("OKVED"));
        EXPECT_TRUE(back.baseMatches);
        EXPECT_EQ(back.Unselect.codes(), QStringList({"01", "02"}));
        EXPECT_TRUE(back.Select.isEmpty());
    }
}

TEST_F(ListFileTest, AHandWrittenFileReadsWholeByKeyAtTheStartOfALine) {
    QStringList unselect;
    for (int i = 0; i < 400; ++i)
        unselect << QStringLiteral("01.%1").arg(i);
    const QByteArray unselectText = codeLiteral(unselect).toLatin1();
    ASSERT_GT(unselectText.size(), 2047);
    const QByteArray lines[] = {
        "[Other]",
        "Unselect=('other')",
        "[List]",
        "; Unselect=('01.0') and Select=('16') were the old ones",
        "Base=OKVED",
        "Date=01.02.2024",
        "Comment=" + MyList,
        "Unselect=" + unselectText,
        // Codes of some classifiers hold Cyrillic letters ("Ж" is C6).
        "Select = ('01.1','\xC6"
        "1')  ",
    };
    for (const char* end : {"\r\n", "\n"}) {
        SCOPED_TRACE(end[0] == '\r' ? "CR LF" : "LF");
        QByteArray bytes;
        for (const QByteArray& line : lines)
            bytes += line + end;
        writeFile(file(), bytes);

        const ListFile::Contents c = ListFile::read(file(), QStringLiteral("OKVED"));
        EXPECT_TRUE(c.readable);
        EXPECT_TRUE(c.baseMatches);
        EXPECT_EQ(c.Base, QStringLiteral("OKVED"));
        EXPECT_EQ(c.Unselect.codes(), unselect);
        EXPECT_EQ(c.Select.codes(), QStringList({"01.1", "Ж1"}));

        // Another classifier's list, also by letter case only: Base is told, no sets.
        for (const char* other : {"OKP", "okved", "OKVED "}) {
            SCOPED_TRACE(other);
            const ListFile::Contents o = ListFile::read(file(), QString::fromLatin1(other));
            EXPECT_TRUE(o.readable);
            EXPECT_FALSE(o.baseMatches);
            EXPECT_EQ(o.Base, QStringLiteral("OKVED"));
            EXPECT_TRUE(o.Unselect.isEmpty() && o.Select.isEmpty());
        }
    }

    // Without a section [List] nothing counts, though the keys are there.
    writeFile(file(), "[Other]\r\nBase=OKVED\r\nSelect=('1')\r\n");
    const ListFile::Contents none = ListFile::read(file(), QStringLiteral("OKVED"));
    EXPECT_TRUE(none.readable);
    EXPECT_FALSE(none.baseMatches);
    EXPECT_TRUE(none.Base.isEmpty() && none.Select.isEmpty());

    QString error;
    const ListFile::Contents missing =
        ListFile::read(file(QStringLiteral("missing.lst")), QStringLiteral("OKVED"), &error);
    EXPECT_FALSE(missing.readable);
    EXPECT_TRUE(error.contains(QStringLiteral("missing.lst"))) << error.toStdString();
}

TEST_F(ListFileTest, ValuesWindows1251CannotHoldAreRefusedBeforeAnythingIsWritten) {
    const struct {
        const char* text;
        const char* refused; // the characters unwritableCharacters names
    } cases[] = {
        {"Мой список € № ё", ""}, {"  blanks kept  ", ""},   {"日本 и 日", "日本"},
        {"смайл 😀 и 😀", "😀"},     {"две\r\nстроки", "\r\n"}, {"tab\there", "\t"},
        {"\xC2\x98", "\xC2\x98"}, // U+0098: 1251 has no character for the byte 98
    };
    const QByteArray old = "[List]\r\nBase=OKVED\r\nComment=old\r\n";
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ListFile::canHold(text), *c.refused == 0);
        EXPECT_EQ(ListFile::unwritableCharacters(text), QString::fromUtf8(c.refused));

        writeFile(file(), old);
        QString error;
        const bool written = ListFile::write(file(), sample(text), &error);
        EXPECT_EQ(written, *c.refused == 0) << error.toStdString();
        if (written)
            continue;
        EXPECT_EQ(readFile(file()), old);
        // Each refused character is named; control characters by their number.
        for (char32_t ch : QString::fromUtf8(c.refused).toUcs4()) {
            const QString name = ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)
                                     ? QStringLiteral("U+%1").arg(uint(ch), 4, 16, QChar(u'0'))
                                     : QString::fromUcs4(&ch, 1);
            EXPECT_TRUE(error.contains(name, Qt::CaseInsensitive)) << error.toStdString();
        }
    }
    EXPECT_EQ(filesIn(dir.path()), QStringList{"list.lst"});

    // A code the code page lacks is refused the same way, in a set as in the comment.
    ListFile::Values values = sample();
    values.Select = QStringLiteral("('01','A\u4E2D')");
    QString error;
    EXPECT_FALSE(ListFile::write(file(QStringLiteral("new.lst")), values, &error));
    EXPECT_TRUE(error.contains(u'\u4E2D')) << error.toStdString();
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("new.lst"))));
}

TEST_F(ListFileTest, AFailedWriteLeavesTheOldFile) {
    const QByteArray old = "[List]\r\nBase=OKVED\r\nUnselect=('01')\r\n";
    for (Step step : {Step::Write, Step::Sync, Step::Close, Step::Rename}) {
        SCOPED_TRACE(int(step));
        writeFile(file(), old);
        SafeFileWriter::clearInjectedFailures();
        SafeFileWriter::injectFailure(step);
        QString error;
        EXPECT_FALSE(ListFile::write(file(), sample(), &error));
        EXPECT_TRUE(error.contains(QStringLiteral("list.lst"))) << error.toStdString();
        EXPECT_EQ(readFile(file()), old);
        EXPECT_EQ(filesIn(dir.path()), QStringList{"list.lst"});
    }
}

TEST_F(ListFileTest, OnAFullDiskTheOldFileStays) {
    FullFileSystem fs(dir.path());
    if (!fs.mounted())
        GTEST_SKIP() << "SKIPPED: cannot mount a tmpfs here (needs root)";
    const QByteArray old = "[List]\r\nBase=OKVED\r\nUnselect=('01')\r\n";
    writeFile(file(), old);
    ASSERT_TRUE(fs.fill());
    ListFile::Values values = sample();
    values.Unselect = codeLiteral(numberedCodes(20000)); // larger than any space left
    QString error;
    EXPECT_FALSE(ListFile::write(file(), values, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(readFile(file()), old);
    EXPECT_EQ(filesIn(dir.path()), QStringList({"filler", "list.lst"}));
}

TEST_F(ListFileTest, AListOfTwoHundredThousandCodesIsOneLineBothWays) {
    const QStringList codes = numberedCodes(200000);
    ListFile::Values values = sample();
    values.Unselect = codeLiteral(codes.mid(0, 150000));
    values.Select = codeLiteral(codes.mid(150000));
    // Written over a file with the keys in place, so that replacing is measured too.
    writeFile(file(), "[List]\r\nBase=OKVED\r\nUnselect=('01')\r\nSelect=('02')\r\n[Other]\r\n");
    QString error;
    ASSERT_TRUE(ListFile::write(file(), values, &error)) << error.toStdString();
    const QByteArray bytes = readFile(file());
    EXPECT_EQ(bytes.count('\n'), 7);
    EXPECT_TRUE(bytes.startsWith("[List]\r\nBase=OKVED\r\nUnselect=('00.0.0','00.1.1',"));
    EXPECT_TRUE(bytes.endsWith("','19.9999.2')\r\nDate=01.02.2024\r\nComment=" + MyList +
                               "\r\n[Other]\r\n"));

    const ListFile::Contents c = ListFile::read(file(), QStringLiteral("OKVED"));
    ASSERT_TRUE(c.baseMatches);
    EXPECT_EQ(c.Unselect.codes(), codes.mid(0, 150000));
    EXPECT_EQ(c.Select.codes(), codes.mid(150000));
}
