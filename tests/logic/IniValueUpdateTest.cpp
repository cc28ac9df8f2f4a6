// One value of an INI file that others write too changes alone: whatever else the
// file holds now stays as it is.
#include "platform/IniValueUpdate.h"
#include "platform/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zedo;

namespace {

// The section name holds a backslash and is matched as whole text, case aside.
const QString Section = QStringLiteral("ZEDO\\OKVED");

// The key keeps its written case and leading blanks, and the text after = is replaced. A missing
// key goes after the section's last value but before a following blank line or comment. A file
// without a final newline gets one before the new section. A repeated key or section changes only
// its first occurrence.
TEST(IniValueUpdate, OnlyTheValueLineChanges) {
    const struct {
        const char* name;
        const char* before;
        const char* after;
    } cases[] = {
        {"the value replaced, comments and other sections kept",
         "; written by hand\n[ZEDO]\nPath=/data\n\n[ZEDO\\OKVED]\nPath=a.db\nOptions=3\n"
         "; next\n[ZEDO\\OKPD]\nOptions=1\n",
         "; written by hand\n[ZEDO]\nPath=/data\n\n[ZEDO\\OKVED]\nPath=a.db\nOptions=98\n"
         "; next\n[ZEDO\\OKPD]\nOptions=1\n"},
        {"names without regard to case, the key as written", "[zedo\\okved]\n  OPTIONS = 3\n",
         "[zedo\\okved]\n  OPTIONS =98\n"},
        {"the first of two keys, as readers see it", "[ZEDO\\OKVED]\nOptions=3\nOptions=4\n",
         "[ZEDO\\OKVED]\nOptions=98\nOptions=4\n"},
        {"a key in the section's second occurrence",
         "[ZEDO\\OKVED]\nPath=a\n[ZEDO]\nHelp=h\n[ZEDO\\OKVED]\nOptions=3\n",
         "[ZEDO\\OKVED]\nPath=a\n[ZEDO]\nHelp=h\n[ZEDO\\OKVED]\nOptions=98\n"},
        {"a missing key after the section's last value, before the next comment",
         "[ZEDO\\OKVED]\nPath=a.db\n\n; OKPD\n[ZEDO\\OKPD]\nPath=b.db\n",
         "[ZEDO\\OKVED]\nPath=a.db\nOptions=98\n\n; OKPD\n[ZEDO\\OKPD]\nPath=b.db\n"},
        {"an empty section", "[ZEDO\\OKVED]\n[ZEDO]\n", "[ZEDO\\OKVED]\nOptions=98\n[ZEDO]\n"},
        {"a missing section at the end", "[ZEDO]\nPath=/data",
         "[ZEDO]\nPath=/data\n[ZEDO\\OKVED]\nOptions=98\n"},
        {"an empty file", "", "[ZEDO\\OKVED]\nOptions=98\n"},
        {"Windows line ends kept", "[ZEDO]\r\nPath=x\r\n[ZEDO\\OKVED]\r\nOptions=3\r\n",
         "[ZEDO]\r\nPath=x\r\n[ZEDO\\OKVED]\r\nOptions=98\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // withIniValue works on text only and returns the whole new text.
        const QString after = withIniValue(QString::fromUtf8(c.before), Section,
                                           QStringLiteral("Options"), QStringLiteral("98"));
        EXPECT_EQ(after.toStdString(), c.after);
        IniFile read;
        read.parse(after);
        // IniFile must read the new value back, so the edit matches what readers see.
        EXPECT_EQ(read.text(Section, QStringLiteral("Options")), QStringLiteral("98"));
    }
}

TEST(IniValueUpdate, TheFileIsReadAsItIsNowAndWrittenWhole) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ZEDO.ini"));
    const QByteArray before = "[ZEDO]\nPath=/данные\n[ZEDO\\OKVED]\nOptions=3\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    // The non-ASCII Path value must survive the rewrite byte for byte.
    ASSERT_TRUE(updateIniValue(path, Section, QStringLiteral("Options"), QStringLiteral("7")));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "[ZEDO]\nPath=/данные\n[ZEDO\\OKVED]\nOptions=7\n");
    // Only ZEDO.ini remains in the folder, so no temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"ZEDO.ini"});

    // A file in place of the folder: nothing can be written, and the reason is given.
    QString error;
    // The path runs through a regular file, so no folder can hold it and the call fails with its
    // reason in error.
    EXPECT_FALSE(updateIniValue(path + QStringLiteral("/ZEDO.ini"), Section,
                                QStringLiteral("Options"), QStringLiteral("7"), &error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
