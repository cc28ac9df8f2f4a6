/*
 * Reads Rosstat's ОКВЭД2 file line by line into OfficialRows. read decodes the whole file from
 * Windows-1251 and splits it into lines. parseLine takes each line apart with one anchored regular
 * expression and adds a row whose level and parent follow only from the code's shape. The first
 * failing line stops the reading, and rows.check() decides once every line is in.
 */
#include "tools/RosstatOkvedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace zedo {

namespace {

// The level of a code by its shape; 0 for a shape ОКВЭД2 does not have.
int levelOf(const QString& code) {
    // The position in this array plus one is the level: section 1, XX 2, and so on down to
    // XX.XX.XX at 6.
    static const QRegularExpression shapes[] = {
        QRegularExpression(QStringLiteral("^[A-Z]$")),
        QRegularExpression(QStringLiteral("^\\d\\d$")),
        QRegularExpression(QStringLiteral("^\\d\\d\\.\\d$")),
        QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d$")),
        QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d$")),
        QRegularExpression(QStringLiteral("^\\d\\d\\.\\d\\d\\.\\d\\d$")),
    };
    for (int i = 0; i < 6; ++i) {
        if (shapes[i].match(code).hasMatch())
            return i + 1;
    }
    return 0;
}

// A class belongs to its section; anything deeper to the code without its last digit.
QString parentOf(const QString& code, const QString& section, int level) {
    if (level == 1)
        return {};
    if (level == 2)
        return section;
    // Example: 01.11.1 gives 01.11; 01.1 gives 01 once the trailing dot is chopped.
    QString p = code.left(code.size() - 1);
    if (p.endsWith(u'.'))
        p.chop(1);
    return p;
}

} // namespace

bool RosstatOkvedFile::looksLike(const QString& path) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = f.read(8);
    // Needs at least five bytes shaped like "A";" — a quoted upper-case letter, a semicolon and
    // the next field's opening quote.
    return head.size() >= 5 && head[0] == '"' && head[1] >= 'A' && head[1] <= 'Z' &&
           head[2] == '"' && head[3] == ';' && head[4] == '"';
}

bool RosstatOkvedFile::read(const QString& path, OfficialRows& rows) {
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return rows.fail(0, QStringLiteral("не удалось открыть файл: %1").arg(f.errorString()));
    QStringDecoder decode("windows-1251");
    const QString text = decode.isValid() ? QString(decode(f.readAll())) : QString();
    // The one byte the code page leaves undefined comes out as the replacement character.
    if (!decode.isValid() || decode.hasError() || text.contains(QChar::ReplacementCharacter))
        return rows.fail(0, QStringLiteral("файл не в кодировке Windows-1251"));
    // Splitting on \n and chopping a trailing \r takes both Unix and Windows line ends.
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith(u'\r'))
            line.chop(1);
        // Only the empty piece after a final newline is skipped; an empty line anywhere else fails
        // in parseLine.
        if (line.isEmpty() && i == lines.size() - 1)
            break;
        // Line numbers count from 1, as an editor shows them.
        if (!parseLine(line, i + 1, rows))
            return false;
    }
    return rows.check();
}

bool RosstatOkvedFile::parseLine(const QString& text, int line, OfficialRows& rows) {
    // Every field is quoted and none holds a quote: "A";"01.1";"name".
    static const QRegularExpression row(QStringLiteral("^\"([^\"]*)\";\"([^\"]*)\";\"([^\"]*)\"$"));
    const QRegularExpressionMatch m = row.match(text);
    if (!m.hasMatch())
        return rows.fail(line, QStringLiteral("строка не из трёх полей в кавычках через «;» — "
                                              "конец файла обрезан или это не файл ОКВЭД2"));
    const QString section = m.captured(1).trimmed();
    QString code = m.captured(2).trimmed();
    if (code.isEmpty())
        code = section; // the section's own row
    const int level = levelOf(code);
    // The section column must itself be a single letter, even on rows whose code is numeric.
    if (level == 0 || levelOf(section) != 1)
        return rows.fail(
            line,
            QStringLiteral("код «%1» раздела «%2» не похож на код ОКВЭД2").arg(code, section));
    const QString name = m.captured(3).simplified();
    if (name.isEmpty())
        return rows.fail(line, QStringLiteral("у кода %1 нет наименования").arg(code));
    // This format has no descriptions; the line number goes with the row as its position in the
    // file.
    rows.add({code, name, parentOf(code, section, level), level, {}, line});
    return true;
}

} // namespace zedo
