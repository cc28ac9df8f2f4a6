#pragma once

#include <QString>

namespace zedo {

// Changes one value of an INI file that others write too (the administration tool,
// another copy of the program, a person with an editor). The file is read as it is
// now and only the line of that value changes: other sections, values, comment lines
// and line ends stay as they are. Names are compared without regard to case; where a
// key or section occurs twice, the first one is the one readers see.

// The text with `key` of `section` set to `value`: the first line of the key in the
// section replaced, or a line added after the section's last value, or the section
// added at the end.
QString withIniValue(const QString& content, const QString& section, const QString& key,
                     const QString& value);

// withIniValue on the UTF-8 file at `path` (a missing file counts as empty), written
// through SafeFileWriter. False, with the reason in error and the file untouched,
// when it cannot be read or written.
bool updateIniValue(const QString& path, const QString& section, const QString& key,
                    const QString& value, QString* error = nullptr);

} // namespace zedo
