/*
 * Edits one value inside raw INI text without building a store, so the lines it does not change
 * keep their text and order. withIniValue walks the lines, tracking whether it is inside the
 * section's first occurrence and where that occurrence's last value sits. updateIniValue reads the
 * file as UTF-8, applies withIniValue and writes the result through SafeFileWriter. Every line is
 * rejoined with a single kind of line end.
 */
#include "platform/IniValueUpdate.h"

#include "platform/SafeFileWriter.h"

#include <QFile>
#include <QStringList>
#include <optional>

namespace zedo {

namespace {

// The name of a section header line, or nothing for any other line.
std::optional<QString> sectionName(QStringView line) {
    line = line.trimmed();
    if (line.startsWith(u'[') && line.endsWith(u']'))
        return line.mid(1, line.size() - 2).trimmed().toString();
    return std::nullopt;
}

// The key of a value line, or nothing for comments, blanks and headers.
std::optional<QString> keyName(QStringView line) {
    const QStringView trimmed = line.trimmed();
    if (trimmed.isEmpty() || trimmed.startsWith(u';') || sectionName(line))
        return std::nullopt;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return std::nullopt;
    return line.left(eq).trimmed().toString();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

QString withIniValue(const QString& content, const QString& section, const QString& key,
                     const QString& value) {
    // One CRLF anywhere makes every line end CRLF on output; text without any is written with LF.
    const QString eol =
        content.contains(QStringLiteral("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QStringList lines = content.split(u'\n');
    // Empty content counts as ending with a line end, so the single empty item from split is
    // dropped and the list of lines starts empty.
    const bool endsWithEol = content.isEmpty() || content.endsWith(u'\n');
    if (endsWithEol)
        lines.removeLast(); // the empty rest after the last line end
    for (QString& l : lines) {
        if (l.endsWith(u'\r'))
            l.chop(1);
    }

    bool inSection = false;
    qsizetype insertAt = -1; // after the last value of the section's first occurrence
    bool firstOccurrence = true;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (const auto name = sectionName(lines[i])) {
            if (inSection)
                firstOccurrence = false;
            inSection = sameName(*name, section);
            if (inSection && firstOccurrence && insertAt < 0)
                insertAt = i + 1;
            continue;
        }
        const auto k = keyName(lines[i]);
        if (!inSection || !k)
            continue;
        if (sameName(*k, key)) {
            // Everything up to and including '=' is kept, so the key's spelling and spacing stay;
            // for example, "Path = old" with the value "new" becomes "Path =new".
            lines[i] = lines[i].left(lines[i].indexOf(u'=') + 1) + value;
            // Only the first matching line changes, because returning here skips any later
            // duplicate.
            return lines.join(eol) + eol;
        }
        if (firstOccurrence)
            insertAt = i + 1;
    }
    const QString line = key + u'=' + value;
    if (insertAt >= 0) {
        // When the section has no values yet, insertAt points just after its header; comment lines
        // after the last value stay after the new line.
        lines.insert(insertAt, line);
    } else {
        // With no such section, a new header and the line go at the end.
        lines << u'[' + section + u']' << line;
    }
    return lines.join(eol) + eol;
}

bool updateIniValue(const QString& path, const QString& section, const QString& key,
                    const QString& value, QString* error) {
    QByteArray bytes;
    QFile file(path);
    // A missing file reads as empty, so the value is written into a new file.
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = file.errorString();
            return false;
        }
        bytes = file.readAll();
        file.close();
    }
    // The text is always decoded and written as UTF-8.
    const QString updated = withIniValue(QString::fromUtf8(bytes), section, key, value);
    return SafeFileWriter::writeFile(path, updated.toUtf8(), error);
}

} // namespace zedo
