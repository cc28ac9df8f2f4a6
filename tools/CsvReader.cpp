#include "tools/CsvReader.h"

#include <QFile>

namespace zedo {

bool CsvReader::load(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("не удалось открыть файл: %1").arg(f.errorString());
        return false;
    }
    QByteArray bytes = f.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    setText(QString::fromUtf8(bytes));
    return true;
}

void CsvReader::setText(const QString& text) {
    m_text = text;
    m_pos = 0;
    m_line = 1;
    m_recordLine = 0;
    m_error.clear();
}

bool CsvReader::next(QStringList& fields) {
    fields.clear();
    const qsizetype n = m_text.size();
    // Skip blank lines between records.
    while (m_pos < n && (m_text[m_pos] == u'\n' || m_text[m_pos] == u'\r')) {
        if (m_text[m_pos] == u'\n')
            ++m_line;
        ++m_pos;
    }
    if (m_pos >= n)
        return false;
    m_recordLine = m_line;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    while (m_pos < n) {
        const QChar c = m_text[m_pos];
        if (quoted) {
            if (c == u'"') {
                if (m_pos + 1 < n && m_text[m_pos + 1] == u'"') {
                    field += u'"';
                    m_pos += 2;
                    continue;
                }
                quoted = false;
                ++m_pos;
                continue;
            }
            if (c == u'\n')
                ++m_line;
            if (!(c == u'\r' && m_pos + 1 < n && m_text[m_pos + 1] == u'\n'))
                field += c;
            ++m_pos;
            continue;
        }
        if (c == u'"' && !fieldStarted) {
            quoted = true;
            fieldStarted = true;
            ++m_pos;
            continue;
        }
        if (c == u',') {
            fields << field;
            field.clear();
            fieldStarted = false;
            ++m_pos;
            continue;
        }
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && m_pos + 1 < n && m_text[m_pos + 1] == u'\n')
                ++m_pos;
            ++m_pos;
            ++m_line;
            fields << field;
            return true;
        }
        field += c;
        fieldStarted = true;
        ++m_pos;
    }
    if (quoted) {
        m_error = QStringLiteral("строка %1: кавычка не закрыта").arg(m_recordLine);
        return false;
    }
    fields << field;
    return true;
}

} // namespace zedo
