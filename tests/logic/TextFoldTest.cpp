/*
 * Tests the text folding that search and ordering rely on: the case-blind collation, LIKE with
 * wildcards and an escape, the patterns built from what the user typed, and the byte-level folding
 * and substring search that must agree with the QString paths. Folding turns "ё" into "е" for
 * searches, while the collation keeps "ё" a letter of its own. A collation wrapped by collateWith
 * turns a thrown exception into a byte comparison and writes a log in the current folder.
 */
#include "core/TextFold.h"

#include "support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <new>

using namespace zedo;

// Lengths are in UTF-8 bytes, not characters: "лес" passes 6.
static int cmp(const char* a, const char* b) {
    return textfold::compare(a, int(strlen(a)), b, int(strlen(b)));
}

TEST(TextFold, CompareIgnoresCaseForCyrillicAndLatin) {
    EXPECT_EQ(cmp("лес", "ЛЕС"), 0);
    EXPECT_EQ(cmp("Ёлка", "ёЛКА"), 0);
    EXPECT_EQ(cmp("ab", "AB"), 0);
    // When one string is a prefix of the other, the shorter one orders first.
    EXPECT_LT(cmp("01.1", "01.11"), 0);
    EXPECT_LT(cmp("A", "b"), 0);
    EXPECT_GT(cmp("лесб", "ЛЕСА"), 0);
    // ASCII and non-ASCII strings order the same way either path takes.
    EXPECT_LT(cmp("z", "а"), 0);
    EXPECT_GT(cmp("а", "Z"), 0);
}

// People type "е" for "ё": every search reads them as one letter. The order of
// codes and names, and so the indexes of the databases, keeps "ё" a letter of its own.
TEST(TextFold, YoIsYeInSearchesButNotInOrder) {
    // Patterns from containsPattern escape the typed "%", "_" and "\" with this character, so
    // every like call on them must name it.
    const QChar esc(u'\\');
    for (const char* typed : {"свекл", "свёкл", "СВЕКЛ", "СВЁКЛ"}) {
        SCOPED_TRACE(typed);
        // All four spellings must match both texts, so the pattern and the text are each folded
        // before like compares them.
        const QString pattern = textfold::containsPattern(QString::fromUtf8(typed));
        for (const char* text : {"Выращивание сахарной свёклы", "СВЕКЛА столовая"}) {
            EXPECT_TRUE(textfold::like(textfold::foldText(pattern),
                                       textfold::foldText(QString::fromUtf8(text)), esc));
            // containsFolded takes a needle already folded by foldUtf8 and the raw UTF-8 text with
            // its byte length.
            EXPECT_TRUE(textfold::containsFolded(textfold::foldUtf8(QString::fromUtf8(typed)), text,
                                                 strlen(text)));
        }
    }
    EXPECT_EQ(textfold::foldUtf8(u"ЁЛКА ёлка Елка"), "елка елка елка");
    // "ёж" following "яма" shows that in this order "ё" comes after "я".
    EXPECT_NE(cmp("ёлка", "елка"), 0);
    EXPECT_GT(cmp("ёж", "яма"), 0);
    EXPECT_EQ(cmp("Ёлка", "ёЛКА"), 0);
}

TEST(TextFold, LikeWithWildcardsAndEscape) {
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        bool match;
    };
    // These use like without an escape. "%лес" fails because the text must end with the literal,
    // and "%a%b%" needs "a" and "b" in that order.
    const Case cases[] = {
        {u"%лес%", u"ЛЕСОМАТЕРИАЛЫ", true},
        {u"лес%", u"Лесоводство", true},
        {u"%лес", u"Лесоводство", false},
        {u"_ес%", u"Лесоводство", true},
        {u"%a%b%", u"xAyBz", true},
        {u"%a%b%", u"xByAz", false},
        {u"", u"", true},
        {u"%", u"", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textfold::like(QString::fromUtf16(c.pattern), QString::fromUtf16(c.text)),
                  c.match)
            << QString::fromUtf16(c.pattern).toStdString() << " / "
            << QString::fromUtf16(c.text).toStdString();
    }
}

TEST(TextFold, UserTextIsALiteralSubstring) {
    const QChar esc(u'\\');
    const auto p = [](const char* s) { return textfold::containsPattern(QString::fromUtf8(s)); };
    // The typed "%" is escaped, so it matches only a literal "50%" and never "500".
    EXPECT_TRUE(textfold::like(p("50%"), u"зерновых, 50% и более", esc));
    EXPECT_FALSE(textfold::like(p("50%"), u"зерновых 500 и более", esc));
    EXPECT_TRUE(textfold::like(p("код_цвет"), u"изделия: КОД_ЦВЕТ", esc));
    EXPECT_FALSE(textfold::like(p("код_цвет"), u"изделия: кодхцвет", esc));
    // A typed backslash is escaped in turn, so it matches a single backslash in the text.
    EXPECT_TRUE(textfold::like(p("a\\b"), u"xa\\by", esc));
    EXPECT_TRUE(textfold::like(textfold::prefixPattern(QStringLiteral("01.1")), u"01.11", esc));
    // prefixPattern escapes "_" as well: "01_1" matches only an underscore, not the "." in
    // "01.11".
    EXPECT_FALSE(textfold::like(textfold::prefixPattern(QStringLiteral("01_1")), u"01.11", esc));
}

TEST(TextFold, ByteFoldingEqualsQStringFolding) {
    QString all;
    // Covers every ASCII code from 1 and the whole Cyrillic block from 0x400 to 0x4FF. The fast
    // path must accept all of them and fold them exactly as foldText does.
    for (char16_t c = 1; c < 0x80; ++c)
        all += QChar(c);
    for (char16_t c = 0x400; c <= 0x4FF; ++c)
        all += QChar(c);
    const QByteArray utf8 = all.toUtf8();
    std::string folded;
    ASSERT_TRUE(textfold::foldUtf8Fast(utf8.constData(), std::size_t(utf8.size()), folded));
    EXPECT_EQ(QString::fromStdString(folded), textfold::foldText(all));
    // Other scripts are left to QString, and reach the same result that way.
    for (const char* other : {"Straße", "İstanbul", "ΣΊΣΥΦΟΣ", "Ǆ", "\xff\xfe", "\xd0"}) {
        std::string out;
        // For each sample here the fast path gives up and returns false, and foldUtf8 takes over.
        EXPECT_FALSE(textfold::foldUtf8Fast(other, strlen(other), out)) << other;
        // Clearing out makes sure only foldUtf8's result is compared.
        out.clear();
        textfold::foldUtf8(other, strlen(other), out);
        EXPECT_EQ(QString::fromStdString(out), textfold::foldText(QString::fromUtf8(other)))
            << other;
    }
}

// The search for "%literal%" that folds bytes answers as the general LIKE does.
TEST(TextFold, LiteralContainsAgreesWithLike) {
    const QChar esc(u'\\');
    const char* needles[] = {"лес", "ЛЕС",        "Ёлки",    "ёлки",   "елки", "50%", "_", "a_b",
                             "\\",  "Pine Сосна", "σίσυφος", "straße", "İ",    "",    "%", "x'y"};
    const char* texts[] = {"ЛЕСОМАТЕРИАЛЫ",
                           "лесное хозяйство",
                           "ЁЛКИ и палки",
                           "елки",
                           "скидка 50% и более",
                           "скидка 500",
                           "A_B и a-b",
                           "путь a\\b",
                           "PINE сосна",
                           "ΣΊΣΥΦΟΣ",
                           "STRASSE",
                           "Straße",
                           "İstanbul",
                           "istanbul",
                           "",
                           "x'y"};
    for (const char* n : needles) {
        // The pattern is folded before its literal is extracted, so the needle that foldUtf8
        // builds matches the folded texts byte for byte.
        const QString pattern = textfold::foldText(textfold::containsPattern(QString::fromUtf8(n)));
        QString literal;
        // Every pattern that containsPattern builds must be seen as a literal search, including
        // those for the empty needle and for "%".
        ASSERT_TRUE(textfold::containsLiteral(pattern, esc, literal)) << n;
        const std::string needle = textfold::foldUtf8(literal);
        for (const char* t : texts) {
            EXPECT_EQ(textfold::containsFolded(needle, t, strlen(t)),
                      textfold::like(pattern, textfold::foldText(QString::fromUtf8(t)), esc))
                << n << " in " << t;
        }
    }
}

TEST(TextFold, OnlyPercentLiteralPercentIsALiteralSearch) {
    const QChar esc(u'\\');
    struct Case {
        const char16_t* pattern;
        QChar escape;
        const char16_t* literal; // null: not a literal search
    } cases[] = {
        {u"%abc%", esc, u"abc"},       {u"%a\\_c%", esc, u"a_c"}, {u"%a\\%c%", esc, u"a%c"},
        {u"%a\\\\%", esc, u"a\\"},     {u"%%", esc, u""},         {u"%a\\_c%", QChar(), nullptr},
        {u"%a\\c%", QChar(), u"a\\c"}, {u"abc%", esc, nullptr},   {u"%abc", esc, nullptr},
        {u"%a_c%", esc, nullptr},      {u"%a%c%", esc, nullptr},  {u"%abc\\%", esc, nullptr},
        {u"%", esc, nullptr},          {u"%%%", esc, nullptr},    {u"%abc%", QChar(u'%'), nullptr},
    };
    for (const Case& c : cases) {
        QString literal;
        const QString pattern = QString::fromUtf16(c.pattern);
        // Only the form "%literal%" is accepted, with its escapes resolved. A bare "_" or an inner
        // "%" is rejected, and so is a closing "%" that is itself escaped. With no escape
        // (QChar()), a backslash is an ordinary character, and "%" used as the escape is rejected.
        EXPECT_EQ(textfold::containsLiteral(pattern, c.escape, literal), c.literal != nullptr)
            << pattern.toStdString();
        if (c.literal) {
            EXPECT_EQ(literal, QString::fromUtf16(c.literal)) << pattern.toStdString();
        }
    }
}

// The collation the engine calls never lets an exception through its C frames: a
// comparison that fails (out of memory while folding) orders by bytes, and only
// the first failure is logged.
TEST(TextFold, ACollationThatFailsOrdersByBytesAndLogsOnce) {
    QTemporaryDir folder;
    // CurrentFolder points the working folder at the temporary one, so Error.log is written there.
    const CurrentFolder current(folder.path());
    const textfold::Compare failing = [](const char*, int, const char*, int) -> int {
        throw std::bad_alloc();
    };
    const auto collate = [&](const char* a, const char* b) {
        return textfold::collateWith(failing, a, int(strlen(a)), b, int(strlen(b)));
    };
    EXPECT_EQ(collate("лес", "лес"), 0);
    EXPECT_GT(collate("лес", "ЛЕС"), 0); // no fold: the bytes of "л" follow those of "Л"
    EXPECT_LT(collate("01", "011"), 0);
    EXPECT_GT(collate("b", "a"), 0);
    QFile log(folder.filePath(QStringLiteral("Error.log")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The one log entry ends in exactly two CRLF line ends, though all four calls fail, so a
    // second entry would push the count past two.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 2) << text.toStdString();
    // The working comparison goes through untouched.
    EXPECT_EQ(textfold::collate("лес", 6, "ЛЕС", 6), 0);
}
