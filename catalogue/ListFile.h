#pragma once

#include "worklist/CodeSet.h"

#include <QString>
#include <functional>

namespace zedo {

// A saved list: an INI text in Windows-1251 with CR LF line ends, section [List]
// with the keys Base, Date, Comment, Unselect and Select, the two sets in their
// text form ("('a','b')", empty for none). Files of the earlier program load, and
// the files written here open in its editors.
class ListFile {
public:
    struct Values {
        QString Base;    // table name of the classifier
        QString Date;    // dd.MM.yyyy
        QString Comment; // as typed
        QString Unselect;
        QString Select;
    };

    // True when every character of the text has a Windows-1251 byte and the text
    // holds no line break: only such a text is written unchanged.
    static bool canHold(const QString& text);
    // The characters canHold refuses, each once, in order of appearance.
    static QString unwritableCharacters(const QString& text);

    // Writes the five keys. An existing file keeps every other line byte for byte;
    // keys already in its section [List] are replaced where they stand, missing ones
    // are added at the end of the section, a missing section at the end of the file.
    // Through a temporary file and a rename: on failure (message in error) the old
    // file is untouched. Refuses, writing nothing, a value canHold refuses.
    static bool write(const QString& path, const Values& values, QString* error = nullptr);

    struct Contents {
        bool readable = false;    // the file could be opened and read
        bool baseMatches = false; // Base is the one asked for: the sets were read
        QString Base;
        QString Date;    // as stored, whatever its form
        QString Comment; // everything after "=", blanks kept, as write() stores it
        CodeSet Unselect;
        CodeSet Select;
        // False when a set's text is not codes in quotes, joined by commas, in
        // parentheses (a cut or mistyped text): the set then holds only a part of
        // what the file meant. Set together with the sets.
        bool setsWellFormed = true;
        // Why the file is not a whole list, in words for the user; empty when it
        // is whole or names no classifier at all. A file that is not whole is never
        // applied: its sets hold only a part of what was saved.
        QString damage;
        // The text beyond ASCII is UTF-8, not Windows-1251: its comment would read
        // as gibberish.
        bool utf8 = false;
    };
    // No list comes near this size; a larger file is not read (it is not a list).
    static constexpr qint64 MaxFileSize = qint64(64) << 20;
    // Reads Base, Date and Comment; when Base equals `expectedBase` (case-sensitive)
    // also both sets, whole whatever their length. A key counts only at the start
    // of a line of section [List], so a comment mentioning "Select" is never taken
    // for it. Only a regular file up to MaxFileSize is read: anything else is
    // refused as unreadable, so a device or a pipe never blocks or fills memory.
    static Contents read(const QString& path, const QString& expectedBase,
                         QString* error = nullptr);
    // The same, the sets read when `wantsSets` accepts the file's Base; the file is
    // read once whatever it names.
    static Contents read(const QString& path,
                         const std::function<bool(const QString& base)>& wantsSets,
                         QString* error = nullptr);
};

} // namespace zedo
