/*
 * Tests the list file: an INI-like text in Windows-1251 whose [List] section holds the keys Base,
 * Date, Comment, Unselect and Select, with CR LF line ends in a new file. Writing over an existing
 * file replaces each key where it stands and adds the missing ones at the end of the section,
 * leaving every other byte alone. Reading compares Base with the expected classifier, parses the
 * code sets, names damage and tells a UTF-8 file apart. Other tests check that characters the code
 * page lacks are refused, that injected SafeFileWriter failures or a full disk keep the old file,
 * and that pipes, devices and oversized files are refused without blocking.
 */
#include "catalogue/ListFile.h"
#include "platform/SafeFileWriter.h"
#include "support/FullFileSystem.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <thread>

using namespace zedo;
using Step = SafeFileWriter::Step;

namespace {

// "Мой список" in Windows-1251.
const QByteArray MyList = QByteArray::fromHex("CCEEE920F1EFE8F1EEEA");

// The values come in key order: Base, Date, Comment, Unselect and Select. Select is empty, so the
// file gets "Select=" with nothing after it.
ListFile::Values sample(const QString& comment = QStringLiteral("Мой список")) {
    return {QStringLiteral("OKVED"), QStringLiteral("01.02.2024"), comment,
            QStringLiteral("('01','02')"), QString()};
}

// The five key lines the sample writes, as bytes.
QByteArray sampleKeys() {
    // These are the exact bytes that writing sample() must produce after the section header.
    return "Base=OKVED\r\nDate=01.02.2024\r\nComment=" + MyList +
           "\r\nUnselect=('01','02')\r\nSelect=\r\n";
}

// For {"01","02"} this gives ('01','02'); an empty list gives ('').
QString codeLiteral(const QStringList& codes) {
    return QStringLiteral("('") + codes.join(QStringLiteral("','")) + QStringLiteral("')");
}

// Code i is i/10000 as two digits, then i%10000, then i%7. For example, 0 gives 00.0.0, 1 gives
// 00.1.1, and 199999 gives 19.9999.2. The first two parts fix i, so every code is unique.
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
    // Clearing the failures here keeps a failure injected by a test that stopped early from
    // reaching the next test.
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
    // Each comment is written over list.lst. The existing section is replaced in place, so the
    // result is always the header followed by the five keys.
    for (const auto& c : comments) {
        SCOPED_TRACE(c.comment);
        ASSERT_TRUE(ListFile::write(file(), sample(QString::fromUtf8(c.comment)), &error));
        EXPECT_EQ(readFile(file()), "[List]\r\nBase=OKVED\r\nDate=01.02.2024\r\nComment=" +
                                        c.bytes + "\r\nUnselect=('01','02')\r\nSelect=\r\n");
    }
    // Only the two lists may remain; no temporary file from the safe write may be left.
    EXPECT_EQ(filesIn(dir.path()), QStringList({"empty.lst", "list.lst"}));
}

TEST_F(ListFileTest, OverwritingReplacesTheKeysWhereTheyStandAndKeepsEveryOtherByte) {
    const QByteArray keys = sampleKeys();
    const QByteArray base = "Base=OKVED\r\n";
    const QByteArray date = "Date=01.02.2024\r\n";
    const QByteArray comment = "Comment=" + MyList + "\r\n";
    const QByteArray unselect = "Unselect=('01','02')\r\n";
    const QByteArray select = "Select=\r\n";
    // In the first case the section header matches with blanks and in another letter case, and so
    // does a key ("  base = OKP"). Only the first Select line is replaced; the later one stays.
    // Date and Unselect are added after the section's last line, ahead of the blank line. Keys in
    // [Other] and [Tail] stay as they are. In an LF file the replaced and added lines end in CR LF
    // while the blank line stays LF, and an unended last line gets CR LF before the keys.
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
        // Reading back must find the sample's sets, so the result is a working list and not just
        // the expected bytes.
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
    // The line is asserted longer than 2047 bytes, so a read that cut lines at that length would
    // lose codes.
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
    // Each line end is tried in turn over the same lines, and both must read the same.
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
    // A file that is missing is not readable, and the error names the file.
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
        // canHold must be true exactly when no character is refused.
        EXPECT_EQ(ListFile::canHold(text), *c.refused == 0);
        EXPECT_EQ(ListFile::unwritableCharacters(text), QString::fromUtf8(c.refused));

        writeFile(file(), old);
        QString error;
        const bool written = ListFile::write(file(), sample(text), &error);
        EXPECT_EQ(written, *c.refused == 0) << error.toStdString();
        if (written)
            continue;
        // A refused write must leave the old bytes untouched.
        EXPECT_EQ(readFile(file()), old);
        // Each refused character is named; control characters by their number.
        for (char32_t ch : QString::fromUtf8(c.refused).toUcs4()) {
            // C0 controls, DEL and the C1 range are named as U+ with four hex digits; tab, for
            // example, gives U+0009. The check ignores case, so the hex digits may be upper or
            // lower case.
            const QString name = ch < 0x20 || (ch >= 0x7F && ch <= 0x9F)
                                     ? QStringLiteral("U+%1").arg(uint(ch), 4, 16, QChar(u'0'))
                                     : QString::fromUcs4(&ch, 1);
            EXPECT_TRUE(error.contains(name, Qt::CaseInsensitive)) << error.toStdString();
        }
    }
    // No temporary file may be left after any of the refused or accepted writes.
    EXPECT_EQ(filesIn(dir.path()), QStringList{"list.lst"});

    // A code the code page lacks is refused the same way, in a set as in the comment.
    ListFile::Values values = sample();
    values.Select = QStringLiteral("('01','A\u4E2D')");
    QString error;
    // The list is written to a new path, and the refusal must not create the file.
    EXPECT_FALSE(ListFile::write(file(QStringLiteral("new.lst")), values, &error));
    EXPECT_TRUE(error.contains(u'\u4E2D')) << error.toStdString();
    EXPECT_FALSE(QFile::exists(file(QStringLiteral("new.lst"))));
}

TEST_F(ListFileTest, AFailedWriteLeavesTheOldFile) {
    const QByteArray old = "[List]\r\nBase=OKVED\r\nUnselect=('01')\r\n";
    // Each step of the safe write fails in turn. The old file must survive every one, with no
    // leftover temporary file, and the error must name the list.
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
    // FullFileSystem is expected to mount a small filesystem over the test folder; where it
    // cannot, the test is skipped.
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
    // Only the filler and the list may remain, so the partly written temporary file is removed
    // too.
    EXPECT_EQ(filesIn(dir.path()), QStringList({"filler", "list.lst"}));
}

// 200000 codes are split 150000 to Unselect and 50000 to Select.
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
    // Seven line ends are expected: [List], Base, Unselect, Select, the added Date and Comment,
    // and [Other]. Each set stays on one line.
    EXPECT_EQ(bytes.count('\n'), 7);
    EXPECT_TRUE(bytes.startsWith("[List]\r\nBase=OKVED\r\nUnselect=('00.0.0','00.1.1',"));
    // The last code is 19.9999.2 (i 199999). Date and Comment are added at the end of the section,
    // ahead of [Other].
    EXPECT_TRUE(bytes.endsWith("','19.9999.2')\r\nDate=01.02.2024\r\nComment=" + MyList +
                               "\r\n[Other]\r\n"));

    const ListFile::Contents c = ListFile::read(file(), QStringLiteral("OKVED"));
    ASSERT_TRUE(c.baseMatches);
    EXPECT_EQ(c.Unselect.codes(), codes.mid(0, 150000));
    EXPECT_EQ(c.Select.codes(), codes.mid(150000));
}

// A list that is not whole names what is wrong; a whole one, however it is spaced or
// ended, names nothing. The sets of a damaged file hold only part of what was saved.
TEST_F(ListFileTest, WhatMakesAListNotWholeIsNamed) {
    const QByteArray head = "[List]\r\nBase=OKVED\r\nDate=01.02.2024\r\nComment=" + MyList + "\r\n";
    // whole ends with "Select=('A','C')\r\n", which is 18 bytes. Cutting 8 leaves "Select=('A", an
    // unclosed set.
    const QByteArray whole = head + "Unselect=('01','02','03','04')\r\nSelect=('A','C')\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        const char* damage; // empty: whole
    } cases[] = {
        {"whole", whole, ""},
        {"LF ends, blanks, empty sets", "[List]\nBase=OKVED\nUnselect = \nSelect=( 'A' ,\t'C' )\n",
         ""},
        {"no final line end", head + "Unselect=()\r\nSelect=('A')", ""},
        {"a foreign section with a NUL-free odd line", "[Other]\r\nX='\r\n" + whole, ""},
        {"Select cut in the middle", whole.left(whole.size() - 8), "набор кодов Select"},
        {"cut at the end of the Unselect line", whole.left(whole.indexOf("Select=('A'")),
         "нет строки Select"},
        {"Unselect missing", head + "Select=('A')\r\n", "нет строки Unselect"},
        {"both missing", head, "нет строк Unselect и Select"},
        {"an odd apostrophe", head + "Unselect=('01','0'2')\r\nSelect=('A')\r\n",
         "набор кодов Unselect"},
        {"the Select line zeroed", head + "Unselect=('01')\r\n" + QByteArray(16, '\0') + "\r\n",
         "нулевые байты"},
        {"a NUL inside a code", head + "Unselect=('0" + QByteArray(1, '\0') + "1')\r\nSelect=\r\n",
         "нулевые байты"},
        {"byte 98 in a code", head + "Unselect=('01','0\x98')\r\nSelect=\r\n", "байт 0x98"},
        {"a control character in a code", head + "Unselect=()\r\nSelect=('A\x01')\r\n",
         "байт 0x01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(file(), c.bytes);
        const ListFile::Contents contents = ListFile::read(file(), QStringLiteral("OKVED"));
        ASSERT_TRUE(contents.readable);
        // An empty damage means the list must read as whole; otherwise the message must contain
        // the expected text.
        if (*c.damage == 0)
            EXPECT_TRUE(contents.damage.isEmpty()) << contents.damage.toStdString();
        else
            EXPECT_TRUE(contents.damage.contains(QString::fromUtf8(c.damage)))
                << contents.damage.toStdString();
        // None of these files is flagged as UTF-8, including the ones with bytes that are not
        // valid UTF-8.
        EXPECT_FALSE(contents.utf8);
    }

    // The same list in UTF-8 is whole, but known for what it is.
    writeFile(file(), QStringLiteral("[List]\r\nBase=OKVED\r\nComment=Мой список\r\nUnselect=()\r\n"
                                     "Select=('A')\r\n")
                          .toUtf8());
    const ListFile::Contents utf8 = ListFile::read(file(), QStringLiteral("OKVED"));
    EXPECT_TRUE(utf8.utf8);
    EXPECT_TRUE(utf8.damage.isEmpty());
    // A pure ASCII file, which is valid in both encodings, is expected not to be flagged as UTF-8.
    writeFile(file(), "[List]\r\nBase=OKVED\r\nUnselect=()\r\nSelect=('A')\r\n");
    EXPECT_FALSE(ListFile::read(file(), QStringLiteral("OKVED")).utf8);
}

namespace {

// Runs `read` on a thread of its own and waits at most ten seconds, so that a read
// that blocks fails the test instead of hanging it; `unblock` then frees the thread.
template <typename F> bool finishesInTime(F read, const std::function<void()>& unblock) {
    // The detached thread holds its own copy of the shared promise. The function always waits for
    // that thread before returning, so the locals that `read` captures by reference are still
    // alive while it runs.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    std::thread([read, done]() mutable {
        read();
        done->set_value();
    }).detach();
    if (finished.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return true;
    // After a timeout the thread is freed and then awaited, so the function never returns while
    // the reader is still running.
    unblock();
    finished.wait();
    return false;
}

} // namespace

// A pipe, a device or a file far larger than any list under a list's name is
// refused at once: nothing waits for a writer, nothing reads without end.
TEST_F(ListFileTest, OnlyARegularFileOfBoundedSizeIsRead) {
    const QString fifo = file(QStringLiteral("fifo.lst"));
    // Opening a pipe for reading waits for a writer, and /dev/zero never ends, so a reader that
    // did not check the file type would hang or never stop.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), file(QStringLiteral("zero.lst"))));
    const QString huge = file(QStringLiteral("huge.lst"));
    writeFile(huge, "[List]\r\nBase=OKVED\r\n");
    // The file is one byte over the limit, so the size check is tested right at its edge.
    ASSERT_TRUE(QFile::resize(huge, ListFile::MaxFileSize + 1)); // sparse: no disk taken
    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        {fifo, "не обычный файл"},
        {file(QStringLiteral("zero.lst")), "не обычный файл"},
        {huge, "больше 64 МБ"},
    };
    // Opening the pipe for writing frees a reader that waits for a writer.
    const auto unblock = [&] { QFile(fifo).open(QIODevice::WriteOnly); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QString error;
        ListFile::Contents contents;
        ASSERT_TRUE(finishesInTime(
            [&] { contents = ListFile::read(c.path, QStringLiteral("OKVED"), &error); }, unblock));
        EXPECT_FALSE(contents.readable);
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();

        // Saving over it reads the old file first: refused the same way.
        bool written = true;
        ASSERT_TRUE(
            finishesInTime([&] { written = ListFile::write(c.path, sample(), &error); }, unblock));
        // Writing reads the old file first, so the same refusal must stop the write.
        EXPECT_FALSE(written);
    }
    // The huge file keeps its size, so the refused write neither truncated nor replaced it.
    EXPECT_EQ(QFileInfo(huge).size(), ListFile::MaxFileSize + 1);
}
