#include "core/TextFold.h"

#include <gtest/gtest.h>

using namespace zedo;

static int cmp(const char* a, const char* b) {
    return textfold::compare(a, int(strlen(a)), b, int(strlen(b)));
}

TEST(TextFold, CompareIgnoresCaseForCyrillicAndLatin) {
    EXPECT_EQ(cmp("лес", "ЛЕС"), 0);
    EXPECT_EQ(cmp("Ёлка", "ёЛКА"), 0);
    EXPECT_EQ(cmp("ab", "AB"), 0);
    EXPECT_LT(cmp("01.1", "01.11"), 0);
    EXPECT_LT(cmp("A", "b"), 0);
    EXPECT_GT(cmp("лесб", "ЛЕСА"), 0);
    // ASCII and non-ASCII strings order the same way either path takes.
    EXPECT_LT(cmp("z", "а"), 0);
    EXPECT_GT(cmp("а", "Z"), 0);
}

TEST(TextFold, LikeWithWildcardsAndEscape) {
    struct Case {
        const char16_t* pattern;
        const char16_t* text;
        bool match;
    };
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
    EXPECT_TRUE(textfold::like(p("50%"), u"зерновых, 50% и более", esc));
    EXPECT_FALSE(textfold::like(p("50%"), u"зерновых 500 и более", esc));
    EXPECT_TRUE(textfold::like(p("код_цвет"), u"изделия: КОД_ЦВЕТ", esc));
    EXPECT_FALSE(textfold::like(p("код_цвет"), u"изделия: кодхцвет", esc));
    EXPECT_TRUE(textfold::like(p("a\\b"), u"xa\\by", esc));
    EXPECT_TRUE(textfold::like(textfold::prefixPattern(QStringLiteral("01.1")), u"01.11", esc));
    EXPECT_FALSE(textfold::like(textfold::prefixPattern(QStringLiteral("01_1")), u"01.11", esc));
}
