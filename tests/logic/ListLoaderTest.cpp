#include "catalogue/ListLoader.h"
#include "catalogue/ListFile.h"
#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/OkvedSuite.h"
#include "support/TestFiles.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace zedo;
using Mode = ListLoader::Mode;
using Outcome = ListLoader::Outcome;

namespace {

class ListLoaderTest : public OkvedSuite {
protected:
    void SetUp() override {
        OkvedSuite::SetUp();
        // The working list: A, C and 01, with C marked.
        session.show({"A", "01"}, {"C"});
    }
    // A saved list of these codes, the second group marked.
    QString saved(const QStringList& unmarked, const QStringList& marked,
                  const QString& base = QStringLiteral("OKVED")) {
        const QString path = folder.filePath(QStringLiteral("saved.lst"));
        EXPECT_TRUE(ListFile::write(path, {base, QStringLiteral("13.12.2026"), QString(),
                                           CodeSet::fromCodes(unmarked).literal(),
                                           CodeSet::fromCodes(marked).literal()}));
        return path;
    }
    Outcome load(const QString& path, Mode mode) {
        return loader.LoadListFile(path, QStringLiteral("OKVED"), mode);
    }

    QTemporaryDir folder;
    ListLoader loader{session.work};
};

} // namespace

// Each mode against the same working list (01 and A unmarked, C marked) and the
// same saved list (02, 16 unmarked and A marked): the codes and marks after, and
// undo bringing the list back.
TEST_F(ListLoaderTest, TheFourModesCombineCodesAndMarks) {
    const struct {
        Mode mode;
        QStringList codes;
        QStringList marked;
    } cases[] = {
        {Mode::Replace, {"02", "16", "A"}, {"A"}},             // the saved list with its marks
        {Mode::Add, {"01", "02", "16", "A", "C"}, {"A", "C"}}, // both sets joined
        {Mode::Cross, {"A"}, {}},                              // A stays, with its current mark
        {Mode::Exclude, {"01", "C"}, {"C"}},                   // the rest keeps its mark
    };
    const QString path = saved({"02", "16"}, {"A"});
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SetUp();
        ASSERT_EQ(load(path, c.mode), Outcome::Loaded);
        EXPECT_EQ(session.codes(), c.codes);
        EXPECT_EQ(session.marked(), c.marked);
        session.work.MUndoClick();
        EXPECT_EQ(session.codes(), QStringList({"01", "A", "C"}));
    }
    EXPECT_TRUE(fake.allTexts().isEmpty()) << fake.allTexts().join(u'|').toStdString();
}

// An intersection with nothing in common and an exclusion of everything leave the
// list as it was.
TEST_F(ListLoaderTest, AnEmptyResultKeepsTheList) {
    EXPECT_EQ(load(saved({"02", "16"}, {}), Mode::Cross), Outcome::EmptyResult);
    EXPECT_EQ(session.codes(), QStringList({"01", "A", "C"}));
    EXPECT_EQ(session.marked(), QStringList{"C"});
    EXPECT_EQ(load(saved({"01", "A"}, {"C"}), Mode::Exclude), Outcome::EmptyResult);
    EXPECT_EQ(session.codes(), QStringList({"01", "A", "C"}));
    EXPECT_EQ(session.marked(), QStringList{"C"});
}

// A list of another classifier, or a file that is gone, is refused with a message
// and changes nothing; the sets of the last list read stay for viewing.
TEST_F(ListLoaderTest, AListOfAnotherClassifierIsNotLoaded) {
    ASSERT_TRUE(loader.ReadListFile(saved({"02"}, {"16"}), QStringLiteral("OKVED")));
    EXPECT_EQ(load(saved({"01.11"}, {}, QStringLiteral("OKPD")), Mode::Replace),
              Outcome::NotLoaded);
    EXPECT_EQ(load(folder.filePath(QStringLiteral("gone.lst")), Mode::Replace), Outcome::NotLoaded);
    EXPECT_EQ(session.codes(), QStringList({"01", "A", "C"}));
    EXPECT_EQ(fake.allTexts().size(), 2);
    EXPECT_TRUE(fake.messages.value(0).contains(QStringLiteral("OKPD")));
    EXPECT_EQ(loader.ListUnselect.codes(), QStringList{"02"});
    EXPECT_EQ(loader.MergeListSets().codes(), QStringList({"02", "16"}));
}

// A file written by hand the earlier program's way (Windows-1251, CR LF, a Cyrillic
// comment, a comment line naming a key) loads with its marks.
TEST_F(ListLoaderTest, AFileOfTheEarlierProgramLoads) {
    const QString path = folder.filePath(QStringLiteral("old.lst"));
    writeFile(path, "[List]\r\nBase=OKVED\r\nDate=05.03.2009\r\nComment=" +
                        QByteArray::fromHex("CCEEE920F1EFE8F1EEEA") +
                        "\r\n; Select=('C')\r\nUnselect=('02','16')\r\nSelect=('A')\r\n");
    ASSERT_EQ(load(path, Mode::Replace), Outcome::Loaded);
    EXPECT_EQ(session.codes(), QStringList({"02", "16", "A"}));
    EXPECT_EQ(session.marked(), QStringList{"A"});
    EXPECT_TRUE(fake.allTexts().isEmpty()) << fake.allTexts().join(u'|').toStdString();
}

// A list file that is not whole is refused with what is wrong, whatever the mode:
// the working list, its marks and the undo state stay as they were.
TEST_F(ListLoaderTest, ADamagedListIsRefusedAndChangesNothing) {
    const QString path = folder.filePath(QStringLiteral("damaged.lst"));
    const QByteArray head = "[List]\r\nBase=OKVED\r\nComment=x\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        const char* told;
    } cases[] = {
        {"Select cut in the middle", head + "Unselect=('02','16')\r\nSelect=('A','0",
         "набор кодов Select"},
        {"Select gone", head + "Unselect=('02','16')\r\n", "нет строки Select"},
        {"an odd apostrophe", head + "Unselect=('02','16)\r\nSelect=('A')\r\n",
         "набор кодов Unselect"},
        {"the Select line zeroed", head + "Unselect=('02')\r\n" + QByteArray(12, '\0') + "\r\n",
         "нулевые байты"},
        {"a NUL inside a code",
         head + "Unselect=('0" + QByteArray(1, '\0') + "2')\r\nSelect=('A')\r\n", "нулевые байты"},
    };
    for (const Mode mode : {Mode::Replace, Mode::Add, Mode::Cross, Mode::Exclude}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            writeFile(path, c.bytes);
            fake.errors.clear();
            EXPECT_EQ(load(path, mode), Outcome::NotLoaded);
            ASSERT_EQ(fake.errors.size(), 1);
            EXPECT_TRUE(fake.errors[0].contains(QString::fromUtf8(c.told)))
                << fake.errors[0].toStdString();
            EXPECT_TRUE(fake.errors[0].contains(QStringLiteral("не загружен")));
            EXPECT_EQ(session.codes(), QStringList({"01", "A", "C"}));
            EXPECT_EQ(session.marked(), QStringList{"C"});
            EXPECT_FALSE(session.work.hasUndoSnapshot());
        }
    }
    EXPECT_TRUE(fake.messages.isEmpty() && fake.questions.isEmpty());
}

// Codes the classifier lacks (an older edition's) are told, every one of them in the
// message's details, and the rest loads, whatever the operation. The file is only read.
TEST_F(ListLoaderTest, CodesTheClassifierLacksAreToldAndTheRestLoads) {
    const QString path = saved({"02", "01.11.99", "16"}, {"A", "ZZ"});
    const QByteArray bytes = readFile(path);
    const struct {
        Mode mode;
        QStringList codes;
        QStringList marked;
    } cases[] = {
        {Mode::Replace, {"02", "16", "A"}, {"A"}},
        {Mode::Add, {"01", "02", "16", "A", "C"}, {"A", "C"}},
        {Mode::Cross, {"A"}, {}},
        {Mode::Exclude, {"01", "C"}, {"C"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        SetUp();
        fake.messages.clear();
        fake.details.clear();
        ASSERT_EQ(load(path, c.mode), Outcome::Loaded);
        EXPECT_EQ(session.codes(), c.codes);
        EXPECT_EQ(session.marked(), c.marked);
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_TRUE(fake.messages[0].contains(
            QStringLiteral("нет 2 из 5 кодов списка saved.lst: '01.11.99', 'ZZ'")))
            << fake.messages[0].toStdString();
        EXPECT_EQ(fake.details, QStringList{QStringLiteral("01.11.99\nZZ")});
        EXPECT_EQ(readFile(path), bytes);
    }
    EXPECT_TRUE(fake.questions.isEmpty() && fake.errors.isEmpty());

    // Codes differing only in letter case are the classifier's own.
    fake.messages.clear();
    EXPECT_EQ(load(saved({"a", "c"}, {}), Mode::Replace), Outcome::Loaded);
    EXPECT_TRUE(fake.messages.isEmpty());
}

// The first few missing codes are in the message, and all of them in its details.
TEST_F(ListLoaderTest, ManyMissingCodesAreSampledAndAllCopyable) {
    QStringList gone;
    for (int i = 0; i < 25; ++i)
        gone << QStringLiteral("99.%1").arg(i);
    ASSERT_EQ(load(saved(gone + QStringList{"02"}, {}), Mode::Replace), Outcome::Loaded);
    EXPECT_EQ(session.codes(), QStringList{"02"});
    ASSERT_EQ(fake.messages.size(), 1);
    EXPECT_TRUE(fake.messages[0].contains(QStringLiteral("нет 25 из 26 кодов")));
    EXPECT_TRUE(fake.messages[0].contains(QStringLiteral("'99.9' и ещё 15")))
        << fake.messages[0].toStdString();
    EXPECT_EQ(fake.details, QStringList{gone.join(u'\n')});
}

// A list none of whose codes the classifier has says so and changes nothing: no
// operation runs, so neither the list nor undo moves.
TEST_F(ListLoaderTest, AListWithNoCodeOfTheClassifierChangesNothing) {
    const QString path = saved({"99.99"}, {"ZZ"});
    for (const Mode mode : {Mode::Replace, Mode::Add, Mode::Cross, Mode::Exclude}) {
        SCOPED_TRACE(int(mode));
        fake.messages.clear();
        EXPECT_EQ(load(path, mode), Outcome::NotLoaded);
        EXPECT_EQ(session.codes(), QStringList({"01", "A", "C"}));
        EXPECT_EQ(session.marked(), QStringList{"C"});
        EXPECT_FALSE(session.work.hasUndoSnapshot());
        ASSERT_EQ(fake.messages.size(), 1);
        EXPECT_TRUE(
            fake.messages[0].contains(QStringLiteral("нет ни одного кода списка saved.lst")))
            << fake.messages[0].toStdString();
        EXPECT_TRUE(fake.messages[0].contains(QStringLiteral("Список не загружен")));
    }
}
