// The context search through the word index finds exactly the codes the scan of the
// table finds, on the real ОКВЭД2 with its descriptions and exclusions.
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/Query.h"
#include "platform/SettingsStore.h"
#include "search/ContextSearch.h"
#include "search/NamesIndex.h"
#include "support/TestInstallation.h"
#include "tools/Installer.h"
#include "worklist/CodeSet.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

using namespace zedo;

namespace {

using R = ContextSearch::Region;
const QString Table = QStringLiteral("OKVED");
const QString RealOkved = QStringLiteral(ZEDO_SHARED_DATA "/okved2.csv");

ContextSearch::Regions regions(std::initializer_list<R> checked) {
    ContextSearch::Regions r{};
    for (R c : checked)
        r[c] = true;
    return r;
}

// The region choices a search is compared under: names alone, all three joined,
// and names with exclusions both required.
struct Choice {
    ContextSearch::Regions checked;
    bool unionOfRegions;
};
const Choice Choices[] = {
    {regions({R::Group}), true},
    {regions({R::Group, R::Description, R::Excl}), true},
    {regions({R::Group, R::Excl}), false},
};

class WordIndexTest : public ::testing::Test {
protected:
    WordIndexTest() { indexed.setNamesIndex(index); }
    static void SetUpTestSuite() {
        inst = new TestInstallation();
        inst->install();
        SettingsStore settings = inst->settings();
        Installer installer(settings, inst->dataDir());
        ASSERT_TRUE(installer.importClassifier(Table, RealOkved, {}))
            << installer.error().toStdString();
        db = new Connection();
        db->open(path(), Connection::Mode::ReadOnly, key());
        index = new NamesIndex();
        index->build(*db, Table);
    }
    static void TearDownTestSuite() {
        delete index;
        delete db;
        delete inst;
    }
    static QString path() { return inst->databasePath(Table); }
    static QByteArray key() { return inst->settings().databasePassword(); }

    // The texts of every searched column of every row, for making up search texts.
    static QStringList texts() {
        Query q(db);
        q.addLine(QStringLiteral("SELECT INTERPRET, GROUP_NAME, ISKL FROM ") + Table);
        q.open();
        QStringList out;
        for (int r = 0; r < q.recordCount(); ++r) {
            for (int c = 0; c < 3; ++c) {
                if (!q.rows()->text(r, c).isEmpty())
                    out << q.rows()->text(r, c);
            }
        }
        return out;
    }

    // Both ways under every choice, with and without a list to search among.
    void expectSame(const QString& text, bool wordForms, const CodeSet& among) {
        for (const Choice& c : Choices) {
            for (const CodeSet* in : {static_cast<const CodeSet*>(nullptr), &among}) {
                scan.setWordForms(wordForms);
                indexed.setWordForms(wordForms);
                const QStringList expected = scan.find(text, c.checked, c.unionOfRegions, in);
                EXPECT_EQ(indexed.find(text, c.checked, c.unionOfRegions, in), expected)
                    << '"' << text.toStdString() << "\" union " << c.unionOfRegions << " among "
                    << (in != nullptr) << " word forms " << wordForms;
                ++compared;
                nonEmpty += !expected.isEmpty();
            }
        }
    }
    // Every third code of the classifier.
    static CodeSet someCodes() {
        CodeSet codes;
        for (int r = 0; r < index->size(); r += 3)
            codes.AddCode(index->code(r));
        return codes;
    }

    static TestInstallation* inst;
    static Connection* db;
    static NamesIndex* index;
    Query scanQuery{db}, indexedQuery{db};
    ContextSearch scan{scanQuery, classifier::Okved};
    ContextSearch indexed{indexedQuery, classifier::Okved};
    int compared = 0;
    int nonEmpty = 0;
};
TestInstallation* WordIndexTest::inst = nullptr;
Connection* WordIndexTest::db = nullptr;
NamesIndex* WordIndexTest::index = nullptr;

TEST_F(WordIndexTest, TextsOfEveryShapeFindWhatTheScanFinds) {
    const CodeSet among = someCodes();
    // Inside a word, whole words, across word boundaries, punctuation alone and
    // around words, digits, one or two letters, letter case, "ё", and the characters
    // the statement escapes.
    const char* const table[] = {
        "лес",
        "ЛЕСН",
        "производство",
        "Производство прочих",
        "ов, пр",
        "а и к",
        "и",
        "а",
        "пр",
        "ие п",
        "01.1",
        "1",
        "25.9",
        "ё",
        "ЁЛК",
        "лес хв",
        " и ",
        ", ",
        "-",
        "(",
        "кроме",
        "см. ",
        "ИЗДЕЛИЙ ИЗ",
        "я, ",
        "ство:",
        "деятельнос",
        "е\nв",
        "мебели",
        "xyz",
        "щщщ",
    };
    for (const char* text : table)
        expectSame(QString::fromUtf8(text), false, among);
    EXPECT_GT(nonEmpty, compared / 2);
}

TEST_F(WordIndexTest, PiecesCutAnywhereFromTheTextsFindWhatTheScanFinds) {
    const QStringList all = texts();
    const CodeSet among = someCodes();
    QRandomGenerator random(20231201);
    for (int i = 0; i < 150; ++i) {
        const QString& source = all[random.bounded(int(all.size()))];
        const int length = 1 + random.bounded(std::min(12, int(source.size())));
        const int from = random.bounded(int(source.size()) - length + 1);
        const QString piece = source.mid(from, length);
        expectSame(piece, false, among);
        // Cut from some text, it finds at least that text's code.
        EXPECT_FALSE(indexed.find(piece, Choices[1].checked, true, nullptr).isEmpty())
            << piece.toStdString();
    }
}

TEST_F(WordIndexTest, WordsInAnyFormFindWhatTheScanFinds) {
    const QStringList all = texts();
    const CodeSet among = someCodes();
    QRandomGenerator random(7);
    for (int i = 0; i < 60; ++i) {
        const QStringList words =
            all[random.bounded(int(all.size()))].split(u' ', Qt::SkipEmptyParts);
        const int first = random.bounded(int(words.size()));
        const int count = 1 + random.bounded(std::min(3, int(words.size()) - first));
        expectSame(words.mid(first, count).join(u' '), true, among);
    }
    for (const char* text : {"молоко", "Лесоматериалы", "стулья офисные", ",", "2"})
        expectSame(QString::fromUtf8(text), true, among);
    EXPECT_GT(nonEmpty, 0);
}

// A text of letters and digits alone is answered from the index without a statement.
TEST_F(WordIndexTest, AWordIsFoundWithoutReadingTheTable) {
    Query unconnected;
    ContextSearch search(unconnected, classifier::Okved);
    search.setNamesIndex(index);
    const auto all = regions({R::Group, R::Description, R::Excl});
    EXPECT_EQ(search.find(QStringLiteral("мебел"), all, true, nullptr),
              scan.find(QStringLiteral("мебел"), all, true, nullptr));
    search.setWordForms(true);
    scan.setWordForms(true);
    EXPECT_FALSE(search.find(QStringLiteral("мебель"), all, true, nullptr).isEmpty());
    EXPECT_EQ(search.find(QStringLiteral("мебель деревянная"), all, false, nullptr),
              scan.find(QStringLiteral("мебель деревянная"), all, false, nullptr));
}

// An index that could not be built leaves the scan, with the same codes and no error.
TEST_F(WordIndexTest, AFailedIndexFallsBackToTheScan) {
    NamesIndex broken;
    broken.start(path(), QByteArray("wrong key"), Table);
    indexed.setNamesIndex(&broken);
    const auto all = regions({R::Group, R::Description, R::Excl});
    for (const char* text : {"мебел", "ов, пр", "а"}) {
        const QString t = QString::fromUtf8(text);
        EXPECT_EQ(indexed.find(t, all, true, nullptr), scan.find(t, all, true, nullptr)) << text;
    }
}

} // namespace
