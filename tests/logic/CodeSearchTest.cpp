/*
 * Tests CodeSearch, the search for an exact code, a code fragment or text in names, run against a
 * working list over installed classifiers. The suite installs its classifiers once. Each case
 * calls use() to open one with its top level as the list, which builds a CodeSearch over the
 * session's working list and a results query on the same database, with the text dialog replaced
 * by a stub. A search first visits matching codes already in the list, then F3 (MFContClick) adds
 * classifier codes one at a time until "not found". Cases check the current code, the list, the
 * marks, the undo snapshot and the messages shown.
 */
#include "search/CodeSearch.h"
#include "core/ClassifierDatabase.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/Query.h"
#include "platform/DefaultSettings.h"
#include "support/FakePlatform.h"
#include "support/ListSession.h"
#include "support/TestInstallation.h"
#include "tools/Installer.h"
#include "worklist/WorkingList.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>

using namespace zedo;

namespace {

// The two messages that end a search: no code found, and no names found.
const QString NotFound = QStringLiteral("Код не найден");
const QString NoContext = QStringLiteral("Контекст не найден");

// The installation is shared by the whole suite, while each case gets a fresh fake platform,
// session and search.
class CodeSearchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        inst = new TestInstallation();
        inst->install();
        for (const char* t : {"OKP", "ZEDO", "OKVED"}) {
            const QString table = QString::fromLatin1(t);
            inst->importClassifier(table, QStringLiteral("search/%1.csv").arg(table));
        }
    }
    static void TearDownTestSuite() {
        delete inst;
        inst = nullptr;
    }

    // Each wait indication the search begins must have been ended, and nothing may have been
    // reported as an error.
    void TearDown() override {
        EXPECT_EQ(fake.waitDepth, 0);
        EXPECT_TRUE(fake.errors.isEmpty()) << fake.errors.join(u'\n').toStdString();
    }

    // Opens the classifier with its top level as the list.
    void use(const QString& table) {
        session.open(*inst, table);
        // The search is bound to the classifier's index, which picks its code layout in
        // NormalizeCodeText and SubtreePrefix.
        search = std::make_unique<CodeSearch>(work, results, ClassifierIndexOf(table));
        // Records "caption|label" for each question, and answers with answer, or cancels when it
        // holds nothing.
        search->askText = [this](const QString& caption, const QString& label, QString& typed) {
            asked << caption + u'|' + label;
            if (!answer)
                return false;
            typed = *answer;
            return true;
        };
    }
    void listOf(const QStringList& list) { session.show(list, {}); }
    QStringList codes() const { return session.codes(); }
    QStringList marked() const { return session.marked(); }
    // Fails the case when the code is not in the list, instead of going on from the wrong row.
    void at(const QString& code) { ASSERT_TRUE(session.locate(code)) << code.toStdString(); }
    // ToggleMark toggles the current row's mark, so calling this twice on one code unmarks it.
    void mark(const QString& code) {
        at(code);
        work.ToggleMark(false);
    }

    static TestInstallation* inst;
    FakePlatform fake;
    ListSession session;
    // References into the session, declared after it, so they bind to members that are already
    // built.
    Query& list = session.list;
    Query results{&session.db};
    RecordingView& view = session.view;
    WorkingList& work = session.work;
    std::unique_ptr<CodeSearch> search;
    std::optional<QString> answer; // none: the dialog is cancelled
    QStringList asked;
};
TestInstallation* CodeSearchTest::inst = nullptr;

} // namespace

// The index chooses where a blank goes, as traced in the cases: index 2 turns "011111" into "01
// 1111". Text already holding a blank, text too short and empty text come back unchanged.
TEST(CodeSearchText, NormalizeCodeTextInsertsTheClassifiersBlank) {
    struct Case {
        int index;
        const char* typed;
        const char* searched;
    } cases[] = {
        {2, "011111", "01 1111"},       // OKP: after the second character
        {5, "110000000", "11 0000000"}, // OKOF
        {1, "1010000", "1 010000"},     // ZEDO: after the first
        {0, "1010", "1 010"},           // ZEDO_VD
        {4, "0111", "0 111"},           // OKVED
        {2, "01 11", "01 11"},          // typed with a blank: as typed
        {1, "10 10", "10 10"},
        {3, "11100", "11100"}, // OKONX and the rest: unchanged
        {9, "0101210000", "0101210000"},
        {4, "A", "A"}, // too short for a blank inside
        {2, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodeSearch::NormalizeCodeText(c.index, QString::fromUtf8(c.typed)),
                  QString::fromUtf8(c.searched))
            << c.index << " " << c.typed;
    }
}

// The head shared by every code below one code at a level, as traced in the cases: index 1 at
// level 2 gives "1 01" from "1 010000", and index 5 at level 1 gives "1" from "10 0000000".
TEST(CodeSearchText, SubtreePrefixIsTheHeadSharedBelowACode) {
    struct Case {
        int index;
        const char* code;
        int level;
        const char* prefix;
    } cases[] = {
        {1, "1 000000", 1, "1 "},        {1, "A1 00000", 1, "A1 "},
        {1, "B1 00000", 1, "B1 "},       {1, "1 010000", 2, "1 01"},
        {2, "01 0000", 1, "01 "},        {2, "01 1100", 3, "01 11"},
        {5, "10 0000000", 1, "1"},       {5, "11 0000000", 2, "11 "},
        {5, "11 0101000", 3, "11 0101"}, {5, "11 0101010", 4, "11 0101010"},
        {4, "01.1", 3, "01.1"},          {10, "100", 2, "100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CodeSearch::SubtreePrefix(c.index, QString::fromUtf8(c.code), c.level),
                  QString::fromUtf8(c.prefix))
            << c.index << " " << c.code << " " << c.level;
    }
}

// An exact hit already in the list only moves there; F3 after an exact search does nothing, with
// no view call and no message.
TEST_F(CodeSearchTest, FindCodeAlreadyListedMovesThereAndF3DoesNothing) {
    use(QStringLiteral("OKP"));
    const QStringList before = codes();
    answer = QStringLiteral("020000");
    search->MFindClick();
    EXPECT_EQ(asked, QStringList{"Поиск кода|Код:"});
    EXPECT_EQ(work.currentCode(), QStringLiteral("02 0000"));
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(view.calls.last(), QStringLiteral("current"));
    EXPECT_EQ(search->SearchMode, 0);

    view.calls.clear();
    search->MFContClick();
    EXPECT_EQ(work.currentCode(), QStringLiteral("02 0000"));
    EXPECT_EQ(codes(), before);
    EXPECT_TRUE(view.calls.isEmpty());
    EXPECT_TRUE(fake.messages.isEmpty());
}

// Typed letters are matched whatever their case; a code found outside the list is added, one found
// inside only becomes current.
TEST_F(CodeSearchTest, FindCodeIgnoresLetterCase) {
    struct Case {
        const char* table;
        const char* typed;
        const char* current;
        bool added;
    } cases[] = {
        {"ZEDO", "b000000", "B 000000", false},
        {"ZEDO", "b010000", "B 010000", true},
        {"OKVED", "c", "C", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        use(QString::fromUtf8(c.table));
        const QStringList before = codes();
        answer = QString::fromUtf8(c.typed);
        search->MFindClick();
        EXPECT_EQ(work.currentCode(), QString::fromUtf8(c.current));
        EXPECT_EQ(codes().size(), before.size() + (c.added ? 1 : 0));
        EXPECT_TRUE(fake.messages.isEmpty());
        // Closed so that the next use() opens the classifier afresh.
        session.db.close();
    }
}

TEST_F(CodeSearchTest, FindCodeAddsAnUnlistedCodeUnmarkedAndUndoRemovesIt) {
    use(QStringLiteral("OKP"));
    mark(QStringLiteral("02 0000"));
    const QStringList before = codes();
    answer = QStringLiteral("011111");
    search->MFindClick();
    // The new code goes in code order, unmarked, and the earlier mark stays.
    EXPECT_EQ(codes(), QStringList({"01 0000", "01 1111", "02 0000", "03 0000"}));
    EXPECT_EQ(work.currentCode(), QStringLiteral("01 1111"));
    EXPECT_EQ(marked(), QStringList{"02 0000"});
    EXPECT_TRUE(view.calls.contains(QStringLiteral("names")));
    EXPECT_EQ(view.calls.last(), QStringLiteral("current"));

    work.MUndoClick();
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(marked(), QStringList{"02 0000"});

    // An unknown code shows the message and leaves the list as it was after the undo.
    answer = QStringLiteral("999999");
    search->MFindClick();
    EXPECT_EQ(fake.messages, QStringList{NotFound});
    EXPECT_EQ(codes(), before);
}

TEST_F(CodeSearchTest, CodeFragmentVisitsListCodesThenAddsClassifierCodesInOrder) {
    use(QStringLiteral("OKP"));
    mark(QStringLiteral("03 0000"));
    at(QStringLiteral("03 0000"));
    const QStringList before = codes();
    answer = QStringLiteral("000");
    search->MContextClick();
    EXPECT_EQ(asked, QStringList{"Поиск части кода|Контекст:"});
    EXPECT_EQ(search->SearchMode, 1);
    // The visits start from the top of the list, not from the current row, and pendingCount counts
    // the list hits still left.
    EXPECT_EQ(work.currentCode(), QStringLiteral("01 0000"));
    EXPECT_EQ(search->pendingCount(), 2);

    search->MFContClick();
    EXPECT_EQ(work.currentCode(), QStringLiteral("02 0000"));
    search->MFContClick();
    EXPECT_EQ(work.currentCode(), QStringLiteral("03 0000"));
    EXPECT_EQ(search->pendingCount(), 0);
    EXPECT_EQ(codes(), before);

    // With the list's hits used up, each F3 adds the next classifier code containing the fragment.
    search->MFContClick();
    EXPECT_EQ(work.currentCode(), QStringLiteral("01 1000"));
    search->MFContClick();
    EXPECT_EQ(work.currentCode(), QStringLiteral("02 1000"));
    EXPECT_EQ(codes(), QStringList({"01 0000", "01 1000", "02 0000", "02 1000", "03 0000"}));
    EXPECT_EQ(marked(), QStringList{"03 0000"});
    EXPECT_TRUE(fake.messages.isEmpty());

    search->MFContClick();
    EXPECT_EQ(fake.messages, QStringList{NotFound});
    EXPECT_EQ(codes().size(), 5);

    // One snapshot covers the search and all its continuations.
    work.MUndoClick();
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(marked(), QStringList{"03 0000"});
}

TEST_F(CodeSearchTest, EscapeAbandonsTheSearch) {
    use(QStringLiteral("OKP"));
    answer = QStringLiteral("000");
    search->MContextClick();
    const QStringList before = codes();
    // ResetSearch sets SearchMode to -1 and drops the pending hits, so each later F3 shows "not
    // found" and moves nothing.
    search->ResetSearch();
    EXPECT_EQ(search->SearchMode, -1);
    EXPECT_EQ(search->pendingCount(), 0);
    search->MFContClick();
    search->MFContClick();
    EXPECT_EQ(fake.messages, QStringList({NotFound, NotFound}));
    EXPECT_EQ(codes(), before);
    EXPECT_EQ(work.currentCode(), QStringLiteral("01 0000"));
}

TEST_F(CodeSearchTest, NamesSearchBelowACodeOfTheDeepestLevel) {
    use(QStringLiteral("OKP"));
    listOf({"01 0000", "01 1111"});
    at(QStringLiteral("01 1111"));
    answer = QStringLiteral("пшеница");
    // The current code has no level below it, so the search says so. The list and the row stay,
    // but the undo snapshot is still taken.
    search->FindInNames(false);
    EXPECT_EQ(asked, QStringList{"Поиск по контексту|Контекст:"});
    EXPECT_EQ(fake.messages, QStringList{"Это последний уровень"});
    EXPECT_EQ(codes(), QStringList({"01 0000", "01 1111"}));
    EXPECT_EQ(work.currentCode(), QStringLiteral("01 1111"));
    EXPECT_TRUE(work.hasUndoSnapshot());
}

// Each case: the list, its current code, where the names are searched, and the codes
// the search and then each F3 make current until "Код не найден".
TEST_F(CodeSearchTest, NamesSearchVisitsListCodesThenClassifierCodes) {
    struct Case {
        const char* table;
        QStringList list;
        const char* current;
        bool everywhere;
        const char* text;
        QStringList visits;
    } cases[] = {
        // One level above the deepest in OKP: the children only, not the code itself.
        {"OKP",
         {"01 0000", "01 1100", "03 0000"},
         "01 1100",
         false,
         "пшеница",
         {"01 1111", "01 1112"}},
        {"OKP",
         {"01 1100", "02 0000"},
         "02 0000",
         true,
         "ПШЕНИЦА",
         {"01 1100", "01 1111", "01 1112", "03 1100"}},
        // Elsewhere below: the subtree, the code itself included.
        {"OKVED", {"16", "20"}, "20", false, "удобрения", {"20.1", "20.5", "20.51"}},
        {"OKVED", {"16", "20"}, "20", false, "производство", {"20"}},
        {"OKVED", {"A", "C"}, "A", true, "лес", {"16.1"}},
        // Below a section letter: its classes, whose codes begin otherwise, and theirs.
        {"OKVED", {"A", "C"}, "C", false, "удобрения", {"20.1", "20.5", "20.51"}},
        {"OKVED", {"A", "C"}, "A", false, "водство", {"01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        use(QString::fromUtf8(c.table));
        listOf(c.list);
        at(QString::fromUtf8(c.current));
        fake.messages.clear();
        answer = QString::fromUtf8(c.text);
        search->FindInNames(c.everywhere);
        // The text is kept as typed, case included.
        EXPECT_EQ(search->SearchText, QString::fromUtf8(c.text)); // as typed
        QStringList visited{work.currentCode()};
        for (int i = 1; i < c.visits.size(); ++i) {
            search->MFContClick();
            visited << work.currentCode();
        }
        EXPECT_EQ(visited, c.visits);
        EXPECT_TRUE(fake.messages.isEmpty());
        search->MFContClick();
        EXPECT_EQ(fake.messages, QStringList{NotFound});
        // Every visited code is left in the list, and none is marked.
        for (const QString& v : c.visits)
            EXPECT_TRUE(codes().contains(v)) << v.toStdString();
        EXPECT_TRUE(marked().isEmpty());
        session.db.close();
    }
}

TEST_F(CodeSearchTest, NamesSearchWithoutMatchKeepsTheRow) {
    use(QStringLiteral("OKVED"));
    at(QStringLiteral("C"));
    answer = QStringLiteral("нефть");
    // With nothing found, the row and the list stay as they were.
    search->FindInNames(true);
    EXPECT_EQ(fake.messages, QStringList{NoContext});
    EXPECT_EQ(work.currentCode(), QStringLiteral("C"));
    EXPECT_EQ(codes(), QStringList({"A", "C"}));
}

// Words in any form go on with F3 as the literal search does; a text typed with the
// Latin layout that finds nothing is searched as the Russian layout gives it, and
// the search says so once the code is shown.
TEST_F(CodeSearchTest, NamesSearchByWordFormsAndOnTheRussianLayout) {
    struct Case {
        const char* typed;
        bool wordForms;
        const char* searched; // SearchText afterwards
        QStringList visits;   // empty: "Контекст не найден"
        QStringList notes;
    } cases[] = {
        {"удобрение 50", true, "удобрение 50", {"20.1", "20.5", "20.51"}, {}},
        {"удобрение 50", false, "удобрение 50", {}, {}},
        {"elj,htybz",
         false,
         "удобрения",
         {"20.1", "20.5", "20.51"},
         {"Искали в русской раскладке: удобрения"}},
        {"kbcndtyysq", true, "kbcndtyysq", {}, {}},
        {"ktcjvfnthbfks",
         true,
         "лесоматериалы",
         {"16.1"},
         {"Искали в русской раскладке: лесоматериалы"}},
        // Found as typed: no second try.
        {"50 единиц", false, "50 единиц", {"20.51"}, {}},
        {"qqq", false, "qqq", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        use(QStringLiteral("OKVED"));
        bool offered = true;
        // Set opposite to the dialog's answer, to show that the dialog is offered the current
        // setting and that its choice is the one kept.
        search->WordForms = !c.wordForms; // the dialog's choice wins
        search->askNames = [&](const QString&, const QString&, QString& typed, bool& wordForms) {
            offered = wordForms;
            typed = QString::fromUtf8(c.typed);
            wordForms = c.wordForms;
            return true;
        };
        QStringList notes;
        search->tellSearched = [&](const QString& note) { notes << note; };
        fake.messages.clear();
        search->FindInNames(true);
        EXPECT_EQ(offered, !c.wordForms);
        EXPECT_EQ(search->WordForms, c.wordForms);
        EXPECT_EQ(search->SearchText, QString::fromUtf8(c.searched));
        EXPECT_EQ(notes, c.notes);
        // No visits means no match: the list keeps its top level, and the case ends here.
        if (c.visits.isEmpty()) {
            EXPECT_EQ(fake.messages, QStringList{NoContext});
            EXPECT_EQ(codes(), QStringList({"A", "C"}));
            session.db.close();
            continue;
        }
        QStringList visited{work.currentCode()};
        for (int i = 1; i < c.visits.size(); ++i) {
            search->MFContClick();
            visited << work.currentCode();
        }
        EXPECT_EQ(visited, c.visits);
        search->MFContClick();
        EXPECT_EQ(fake.messages, QStringList{NotFound});
        // The layout note is given once, when the first code is shown.
        EXPECT_EQ(notes, c.notes); // F3 tells nothing more
        session.db.close();
    }
}

TEST_F(CodeSearchTest, QuotesCommasAndWildcardsAreSearchedLiterally) {
    enum Command { Exact, Fragment, Names };
    struct Case {
        Command command;
        const char* text;
        const char* outcome; // the code made current, or the message
    } cases[] = {
        {Names, "%", "20.1"},
        {Names, "50%", "20.1"},
        {Names, "_", "20.2"},
        {Names, "'", "20.3"},
        {Names, "Д'А", "20.3"},
        {Names, ",", "20.4"},
        {Names, "%%", "Контекст не найден"},
        {Names, "x' OR '1'='1", "Контекст не найден"},
        {Fragment, "'", "Код не найден"},
        {Fragment, ",", "Код не найден"},
        {Fragment, "%", "Код не найден"},
        {Fragment, "_", "Код не найден"},
        {Fragment, "0'", "Код не найден"},
        {Fragment, ".5", "20.5"},
        {Exact, "'", "Код не найден"},
        {Exact, "2_.1", "Код не найден"},
        {Exact, "%", "Код не найден"},
    };
    use(QStringLiteral("OKVED"));
    const QStringList before = codes();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The list is restored before each case, since a hit may have added a code.
        listOf(before);
        fake.messages.clear();
        answer = QString::fromUtf8(c.text);
        ASSERT_NO_THROW({
            if (c.command == Exact)
                search->MFindClick();
            else if (c.command == Fragment)
                search->MContextClick();
            else
                search->FindInNames(true);
        });
        const QString outcome = QString::fromUtf8(c.outcome);
        // Outcomes holding a blank are messages; the others are codes that must become current.
        if (outcome.contains(u' ')) {
            EXPECT_EQ(fake.messages, QStringList{outcome});
            EXPECT_EQ(codes(), before);
        } else {
            EXPECT_TRUE(fake.messages.isEmpty());
            EXPECT_EQ(work.currentCode(), outcome);
        }
    }
}

TEST_F(CodeSearchTest, CancelledDialogLeavesTheUndoSnapshot) {
    struct Case {
        const char* asked;
        std::function<void(CodeSearch&)> command;
    } cases[] = {
        {"Поиск кода|Код:", [](CodeSearch& s) { s.MFindClick(); }},
        {"Поиск части кода|Контекст:", [](CodeSearch& s) { s.MContextClick(); }},
        {"Поиск по контексту|Контекст:", [](CodeSearch& s) { s.FindInNames(true); }},
        {"Поиск по контексту|Контекст:", [](CodeSearch& s) { s.FindInNames(false); }},
    };
    use(QStringLiteral("OKP"));
    listOf({"01 0000", "01 1100", "02 0000"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asked);
        mark(QStringLiteral("01 1100"));
        at(QStringLiteral("02 0000"));
        const QStringList before = codes();
        asked.clear();
        // Each case starts without a snapshot, so the one found afterwards was taken by the
        // command itself, before its dialog was cancelled.
        ASSERT_FALSE(work.hasUndoSnapshot());
        c.command(*search);
        EXPECT_EQ(asked, QStringList{QString::fromUtf8(c.asked)});
        EXPECT_EQ(search->SearchMode, 0);
        EXPECT_TRUE(work.hasUndoSnapshot());
        EXPECT_TRUE(work.undoAvailable());
        EXPECT_EQ(work.currentCode(), QStringLiteral("02 0000"));

        work.MUndoClick();
        EXPECT_EQ(codes(), before);
        EXPECT_EQ(marked(), QStringList{"01 1100"});
        // Clears the mark that survived the undo, so that the next case's mark() sets it rather
        // than toggling it off.
        work.UnmarkAll();
    }
    EXPECT_TRUE(fake.messages.isEmpty());
}

namespace {

// An OKONX of two top-level codes, "A" with `children` codes A001, A002, ... below it
// and "B" with none, installed beside the suite's classifiers.
void installManyHits(TestInstallation& inst, int children) {
    // The CSV lives only in a temporary folder, removed on return, once the Installer has imported
    // it.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("OKONX.csv"));
    QFile f(csv);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Two level-1 codes with no parent, A and B. Each child gets parent A and level 2.
    QByteArray text = "K_O_D,INTERPRET,REL_KOD,NUM_UR,NOTE\nA,Отрасль А,,1,\nB,Отрасль Б,,1,\n";
    for (int i = 1; i <= children; ++i)
        text += QStringLiteral("A%1,Группировка %1,A,2,\n").arg(i, 3, 10, QChar(u'0')).toUtf8();
    f.write(text);
    f.close();
    SettingsStore settings = inst.settings();
    Installer installer(settings, inst.dataDir());
    ASSERT_TRUE(installer.importClassifier(QStringLiteral("OKONX"), csv, {}))
        << installer.error().toStdString();
}

// The same padding as the CSV, so child(7) is "A007".
QString child(int i) {
    return QStringLiteral("A%1").arg(i, 3, 10, QChar(u'0'));
}

} // namespace

// A long run of F3: each press adds the next classifier code, in code order, and the
// run ends with one "not found".
TEST_F(CodeSearchTest, EveryF3AddsTheNextHitOfALongRun) {
    constexpr int Children = 150;
    installManyHits(*inst, Children);
    use(QStringLiteral("OKONX"));
    answer = QStringLiteral("a");
    search->MContextClick();
    EXPECT_EQ(work.currentCode(), QStringLiteral("A")); // the list's own code first
    for (int k = 1; k <= Children; ++k) {
        search->MFContClick();
        ASSERT_EQ(work.currentCode(), child(k)) << "press " << k;
        // The list starts with A and B, so after k presses it holds 2 + k codes.
        ASSERT_EQ(codes().size(), 2 + k);
    }
    EXPECT_TRUE(fake.messages.isEmpty());
    // Once the run is over, each further F3 shows one "not found" and adds nothing.
    search->MFContClick();
    search->MFContClick();
    EXPECT_EQ(fake.messages, QStringList({NotFound, NotFound}));
    EXPECT_EQ(codes().size(), 2 + Children);
}

// F3 goes on from the last hit rather than searching the results from the top: a hit
// the user deleted from the list is not brought back.
TEST_F(CodeSearchTest, F3GoesOnFromTheLastHit) {
    installManyHits(*inst, 5);
    use(QStringLiteral("OKONX"));
    answer = QStringLiteral("a");
    search->MContextClick();
    for (int k = 1; k <= 3; ++k)
        search->MFContClick();
    EXPECT_EQ(codes(), QStringList({"A", "A001", "A002", "A003", "B"}));
    at(child(2));
    work.DeleteCurrentCode();
    // The next hit after A003 is A004: the deleted A002 is not brought back.
    search->MFContClick();
    EXPECT_EQ(work.currentCode(), child(4));
    EXPECT_EQ(codes(), QStringList({"A", "A001", "A003", "A004", "B"}));

    // A new search starts from the top of its own results.
    answer = QStringLiteral("a00");
    // Now the list holds A001, A003 and A004. They are visited first, then A002 and A005 are
    // added, so the third F3 brings A002 and the fourth brings A005.
    search->MContextClick();
    EXPECT_EQ(work.currentCode(), child(1));
    search->MFContClick();
    search->MFContClick();
    search->MFContClick();
    EXPECT_EQ(work.currentCode(), child(2));
    search->MFContClick();
    EXPECT_EQ(work.currentCode(), child(5));
    EXPECT_TRUE(fake.messages.isEmpty());
}
