/*
 * Text with a comma, quote, CR or LF is quoted with its quotes doubled, so a"b becomes "a""b".
 */
#include "tools/CsvField.h"

namespace zedo {

QString csvField(const QString& text) {
    if (!text.contains(u',') && !text.contains(u'"') && !text.contains(u'\n') &&
        !text.contains(u'\r'))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

} // namespace zedo
