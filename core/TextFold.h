#pragma once

#include <QString>
#include <QStringView>

namespace zedo::textfold {

// Case-insensitive comparison for Cyrillic as well as Latin text, the way the
// classifier databases were compared when they were made: "лес" equals "ЛЕС".
int compare(const char* a, int aLen, const char* b, int bLen);

// True when `text` contains `needle`, letter case ignored. Both in UTF-8.
bool contains(QStringView foldedNeedle, const char* text, int textLen);

// LIKE with '%' and '_' wildcards and an optional escape character, letter case ignored.
bool like(QStringView pattern, QStringView text, QChar escape = QChar());

// Turns user text into a LIKE pattern that matches it as a literal substring
// (for use with ESCAPE '\').
QString containsPattern(const QString& text);
QString prefixPattern(const QString& text);

} // namespace zedo::textfold
