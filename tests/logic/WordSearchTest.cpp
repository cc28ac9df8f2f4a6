// Words in any form and order, and the exact searches on the real ОКВЭД2.
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/Query.h"
#include "core/TextFold.h"
#include "core/WordQuery.h"
#include "search/ContextSearch.h"
#include "search/KeyboardLayout.h"
#include "search/NamesIndex.h"
#include "support/TestInstallation.h"
#include "tools/Installer.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace zedo;

namespace {

bool wordsMatch(const char* query, const char* text) {
    WordQuery words(QString::fromUtf8(query));
    return words.matches(textfold::foldUtf8(QString::fromUtf8(text)));
}

} // namespace

TEST(WordQuery, EveryWordInAnyFormAndOrder) {
    struct Case {
        const char* query;
        const char* text;
        bool match;
    } cases[] = {
        {"стулья офисные", "Стулья и кресла офисные", true},
        {"офисные стулья", "Стулья и кресла офисные", true},
        {"стул", "Стулья и кресла офисные", true},
        {"молоко", "Производство питьевого молока", true},
        {"молоко", "МОЛОКО СГУЩЕННОЕ", true},
        {"молоко", "молочная продукция", false},
        // Stems the stemmer takes for a verb's past tense: the word is its own form.
        {"лесоматериал", "Лесоматериалы хвойные", true},
        {"лесоматериалы", "лесоматериал хвойный", true},
        {"материал", "Лесоматериалы хвойные", false},
        {"ремонт автомобилей", "Техническое обслуживание и ремонт автомобилей", true},
        {"ремонт автомобилей", "по ремонту легковых автомобилей", true},
        // Words, not synonyms.
        {"ремонт автомобилей", "ремонт автотранспортных средств", false},
        // Every word, not some.
        {"молоко сгущенное", "Производство питьевого молока", false},
        // "ё" is "е" on both sides.
        {"свекла", "Выращивание сахарной свёклы", true},
        {"свёкла", "СВЕКЛА столовая", true},
        // A whole word: a part of one is no word of the text.
        {"лес хв", "ЛЕС ХВОЙНЫЙ", false},
        {"авто", "ремонт автомобилей", false},
        // Digits and Latin words as they are.
        {"50", "Удобрения 50% азота", true},
        {"5", "Удобрения 50% азота", false},
        {"10", "см. 10.51", true},
        {"pine", "код Pine сосна", true},
        {"pin", "код Pine сосна", false},
        {"pines", "код Pine сосна", false},
        // Punctuation only separates.
        {"кресла, стулья!", "Стулья и кресла офисные", true},
        // A text without words finds nothing.
        {"...", "... и прочее", false},
        {"", "что угодно", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordsMatch(c.query, c.text), c.match) << c.query << " / " << c.text;
}

TEST(WordQuery, SeveralTextsReadAsOne) {
    WordQuery words(u"лесоводство заготовка");
    EXPECT_EQ(words.stems(), (std::vector<std::string>{"лесоводств", "заготовк"}));
    EXPECT_EQ(words.longestStem(), "лесоводств");
    EXPECT_TRUE(words.matchesAll({"лесоводство", "", "не включает заготовку древесины"}));
    EXPECT_FALSE(words.matchesAll({"лесоводство", "", "не включает древесину"}));
    // One query serves search after search: nothing found before carries over.
    EXPECT_FALSE(words.matches("лесоводство"));
    EXPECT_TRUE(words.matches("заготовка, лесоводство"));
}

TEST(KeyboardLayout, LatinLettersAreRetypedOnTheRussianLayout) {
    struct Case {
        const char* typed;
        bool latin;
        const char* russian; // null: not a text to retype
    } cases[] = {
        {"vjkjrj", true, "молоко"},
        {"VJKJRJ", true, "МОЛОКО"},
        {"cnekmz jabcyst", true, "стулья офисные"},
        {"cd`rkf", true, "свёкла"},
        {"[kt,", true, "хлеб"},
        {"gjlcjkytxyjt vfckj", true, "подсолнечное масло"},
        {"b;jhf 'nj", true, "ижора это"}, // ; and ' are Ж and Э
        {"{}:\"<>~", false, "ХЪЖЭБЮЁ"},
        {"dfujys-wbcnthys", true, "вагоны-цистерны"},
        {"молоко", false, nullptr},
        {"vjkjrj 2", false, nullptr},
        {"01.11", false, nullptr},
        {"", false, nullptr},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(keyboard::typedInLatin(typed), c.latin) << c.typed;
        if (c.russian) {
            EXPECT_EQ(keyboard::asRussian(typed), QString::fromUtf8(c.russian)) << c.typed;
        }
    }
}

namespace {

const QString OkvedFile = QStringLiteral(ZEDO_SHARED_DATA "/okved2.csv");

// The real ОКВЭД2, its names and descriptions, installed once for the suite.
class Okved2Search : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QFileInfo::exists(OkvedFile))
            return;
        inst = new TestInstallation();
        inst->install();
        SettingsStore settings = inst->settings();
        Installer installer(settings, inst->dataDir());
        ASSERT_TRUE(installer.importClassifier(QStringLiteral("OKVED"), OkvedFile, {}))
            << installer.error().toStdString();
    }
    static void TearDownTestSuite() {
        delete inst;
        inst = nullptr;
    }
    void SetUp() override {
        if (!inst)
            GTEST_SKIP() << "no shared classifier data beside the project";
        db.open(inst->databasePath(QStringLiteral("OKVED")), Connection::Mode::ReadOnly,
                inst->settings().databasePassword());
        index.build(db, QStringLiteral("OKVED"));
        Query q(&db);
        q.addLine(QStringLiteral("SELECT K_O_D, INTERPRET, GROUP_NAME, ISKL FROM OKVED"));
        q.addLine(QStringLiteral(" ORDER BY K_O_D"));
        q.open();
        for (int r = 0; r < q.recordCount(); ++r) {
            Row row;
            row.code = q.rows()->text(r, 0);
            for (int c = 0; c < 3; ++c)
                row.texts[c] = q.rows()->text(r, c + 1);
            rows.push_back(row);
        }
    }

    QStringList codesOf(const std::vector<int>& found) const {
        QStringList out;
        for (int r : found)
            out << index.code(r);
        return out;
    }
    // The plain scan the searches stand for: case folded, one substring, the names
    // only or names and descriptions.
    QStringList scan(const QString& text, int columns) const {
        const QString needle = text.toCaseFolded();
        QStringList out;
        for (const Row& row : rows) {
            for (int c = 0; c < columns; ++c) {
                if (row.texts[c].toCaseFolded().contains(needle)) {
                    out << row.code;
                    break;
                }
            }
        }
        return out;
    }

    struct Row {
        QString code;
        QString texts[3];
    };
    static TestInstallation* inst;
    Connection db;
    NamesIndex index;
    std::vector<Row> rows;
};
TestInstallation* Okved2Search::inst = nullptr;

using R = ContextSearch::Region;

} // namespace

// Reading "ё" as "е" changes nothing where no "ё" is typed: the classifier has none.
TEST_F(Okved2Search, ExactSearchesFindWhatAPlainScanFinds) {
    const char* texts[] = {"лес",   "ЛЕСНОЕ ХОЗЯЙСТВО",
                           "молок", "ремонт авто",
                           "е",     "и",
                           "ие",    "(",
                           ",",     "; ",
                           "-",     "01.1",
                           "10.51", "см. 10",
                           "кроме", "Производство",
                           "свекл", "сырого",
                           "zz",    "%",
                           "_"};
    Query query(&db);
    ContextSearch context(query, ClassifierIndexOf(QStringLiteral("OKVED")));
    ContextSearch::Regions all{};
    all[R::Group] = all[R::Description] = all[R::Excl] = true;
    for (const char* t : texts) {
        SCOPED_TRACE(t);
        const QString text = QString::fromUtf8(t);
        EXPECT_EQ(codesOf(index.findInNames(text)), scan(text, 1));
        EXPECT_EQ(context.find(text, all, true, nullptr), scan(text, 3));
    }
}

TEST_F(Okved2Search, YoTypedFindsTheSameAsYe) {
    const QStringList plain = codesOf(index.findInNames(u"свекл"));
    EXPECT_GE(plain.size(), 5);
    EXPECT_EQ(codesOf(index.findInNames(u"свёкл")), plain);
    Query query(&db);
    ContextSearch context(query, ClassifierIndexOf(QStringLiteral("OKVED")));
    ContextSearch::Regions names{};
    names[R::Group] = true;
    EXPECT_EQ(context.find(QStringLiteral("СВЁКЛЫ"), names, true, nullptr),
              context.find(QStringLiteral("свеклы"), names, true, nullptr));
}

TEST_F(Okved2Search, WordFormsFindTheWordsNotTheirSynonyms) {
    WordQuery repair(u"ремонт автомобилей");
    const QStringList found = codesOf(index.findWordsInNames(repair, {}));
    // "…ремонт легковых автомобилей…", not "ремонт автотранспортных средств".
    EXPECT_EQ(found, QStringList({"45.20.1"}));

    WordQuery milk(u"молоко");
    const QStringList milky = codesOf(index.findWordsInNames(milk, {}));
    for (const char* code : {"01.41", "01.41.21", "10.51", "10.51.1", "10.86.12"})
        EXPECT_TRUE(milky.contains(QString::fromLatin1(code))) << code;
    // Each code found has "молок…" in its name and nothing else does.
    EXPECT_EQ(milky, scan(QStringLiteral("молок"), 1));
    // The same through the database, with the descriptions.
    Query query(&db);
    ContextSearch context(query, ClassifierIndexOf(QStringLiteral("OKVED")));
    context.setWordForms(true);
    ContextSearch::Regions names{};
    names[R::Group] = true;
    EXPECT_EQ(context.find(QStringLiteral("автомобилей ремонту"), names, true, nullptr),
              QStringList({"45.20.1"}));
}

// The word search passes over texts that lack a stem's bytes: a stem has to be the
// head of its word for that to lose nothing.
TEST_F(Okved2Search, EveryStemIsTheHeadOfItsWord) {
    WordStemmer stemmer;
    int words = 0;
    for (const Row& row : rows) {
        for (const QString& text : row.texts) {
            const std::string folded = textfold::foldUtf8(text);
            WordStemmer::forEachWord(folded, [&](std::string_view word) {
                ++words;
                EXPECT_TRUE(word.starts_with(stemmer.stem(word))) << std::string(word);
                return true;
            });
        }
    }
    EXPECT_GT(words, 50000);
}
