#pragma once

#include <QString>
#include <QStringView>

namespace zedo::keyboard {

// A text that looks typed with the Latin layout on while Russian was meant: Latin
// letters, blanks, hyphens and the keys that give Russian letters on the ЙЦУКЕН
// layout ([ ] ; ' , . ` and their shifted signs), with at least one letter.
bool typedInLatin(QStringView text);

// The text the same keys give on the Russian layout: "vjkjrj" is "молоко".
QString asRussian(QStringView text);

// What a search shows when it found codes for the text on the Russian layout.
QString searchedNote(const QString& russian);

} // namespace zedo::keyboard
