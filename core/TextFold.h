#pragma once

#include <QString>
#include <QStringView>
#include <cstddef>
#include <string>
#include <string_view>

namespace zedo::textfold {

// Case-insensitive comparison for Cyrillic as well as Latin text, the way the
// classifier databases were compared when they were made: "лес" equals "ЛЕС". It
// orders codes and keys the tables' indexes, so "ё" stays a letter of its own here:
// an index built before would otherwise disagree with its collation.
int compare(const char* a, int aLen, const char* b, int bLen);

using Compare = int (*)(const char* a, int aLen, const char* b, int bLen);
// `compare` for a callback of the database engine, which is C code that an
// exception must not unwind: should the comparison fail (folding Cyrillic
// allocates), the bytes decide, a defined order, and the first failure is logged.
int collate(const char* a, int aLen, const char* b, int bLen) noexcept;
int collateWith(Compare compare, const char* a, int aLen, const char* b, int bLen) noexcept;

// The folding of every text search: letter case ignored, and "ё" read as "е", as
// people type it.
QChar foldChar(QChar c);
QString foldText(QStringView text);

// True when `text` contains `needle`, letter case ignored. Both in UTF-8.
bool contains(QStringView foldedNeedle, const char* text, int textLen);

// LIKE with '%' and '_' wildcards and an optional escape character, letter case ignored.
bool like(QStringView pattern, QStringView text, QChar escape = QChar());

// Turns user text into a LIKE pattern that matches it as a literal substring
// (for use with ESCAPE '\').
QString containsPattern(const QString& text);
QString prefixPattern(const QString& text);

// Folding the UTF-8 bytes themselves, as foldText would, for the text
// the classifiers are made of: ASCII and the Cyrillic block U+0400..U+04FF. Appends
// the folded text to `out` and returns true; on any other character returns false
// with `out` partly written, and the caller folds that value through QString.
bool foldUtf8Fast(const char* text, std::size_t len, std::string& out);
// Appends the folded UTF-8 of any text: the byte way when it applies, else QString.
void foldUtf8(const char* text, std::size_t len, std::string& out);
std::string foldUtf8(QStringView text);

// When the (folded) LIKE pattern is '%' literal '%' with no other wildcard, sets
// `literal` to the literal with the escapes resolved and returns true.
bool containsLiteral(QStringView pattern, QChar escape, QString& literal);
// True when the UTF-8 text, folded, contains the folded UTF-8 needle.
bool containsFolded(std::string_view foldedNeedle, const char* text, std::size_t len);

} // namespace zedo::textfold
