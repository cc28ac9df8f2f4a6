/*
 * Keeps an INI file in memory as an ordered list of sections, each an ordered list of key/value
 * entries, and converts it to and from text in UTF-8 or windows-1251. load decodes the bytes and
 * hands the text to parse; save renders the store and writes it through SafeFileWriter. Section
 * and key lookups ignore case, so the first stored spelling of a name is the one kept. Comments
 * and blank lines are dropped on parsing, so save does not write them back.
 */
#include "platform/IniFile.h"

#include "platform/SafeFileWriter.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace zedo {

IniFile::IniFile(QString path, Encoding encoding, bool crlf)
    : m_path(std::move(path)), m_encoding(encoding), m_crlf(crlf) {}

bool IniFile::load(QString* error) {
    m_sections.clear();
    QFile f(m_path);
    // A missing file is not an error: the store stays empty, as cleared above.
    if (!f.exists())
        return true;
    QByteArray bytes;
    if (f.open(QIODevice::ReadOnly))
        bytes = f.readAll();
    // The error is checked even when open succeeded, so a failed read also returns false. The
    // store was already cleared, so a failure leaves it empty.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    if (m_encoding == Encoding::Windows1251) {
        QStringDecoder dec("windows-1251");
        parse(dec(bytes));
    } else {
        parse(QString::fromUtf8(bytes));
    }
    return true;
}

QByteArray IniFile::encoded() const {
    const QString content = render();
    if (m_encoding == Encoding::Windows1251) {
        QStringEncoder enc("windows-1251");
        return enc(content);
    }
    return content.toUtf8();
}

bool IniFile::save(QString* error) const {
    return SafeFileWriter::writeFile(m_path, encoded(), error);
}

void IniFile::parse(const QString& content) {
    m_sections.clear();
    Section* current = nullptr;
    // Splitting on '\n' and then chopping a trailing '\r' reads both LF and CRLF files.
    const auto lines = QStringView(content).split(u'\n');
    for (QStringView raw : lines) {
        if (raw.endsWith(u'\r'))
            raw.chop(1);
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        // A repeated section header reopens the earlier section, so its entries merge into one
        // section.
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString name = line.mid(1, line.size() - 2).trimmed().toString();
            current = find(name);
            if (!current) {
                m_sections.push_back({name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        // The '=' is found in the untrimmed line. Only the key is trimmed and the value keeps its
        // spaces; for example, "a = b " gives the key "a" and the value " b ".
        const qsizetype eq = raw.indexOf(u'=');
        // Lines before any header, and lines without '=', are dropped.
        if (!current || eq < 0)
            continue;
        const QString key = raw.left(eq).trimmed().toString();
        const QString value = raw.mid(eq + 1).toString();
        bool replaced = false;
        for (Entry& e : current->entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
                // The first occurrence wins, as Windows reads it.
                replaced = true;
                break;
            }
        }
        if (!replaced)
            current->entries.push_back({key, value});
    }
}

// Every line ends with eol, the last one included. An empty store renders as empty text.
QString IniFile::render() const {
    const QString eol = m_crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString out;
    for (const Section& s : m_sections) {
        out += u'[' + s.name + u']' + eol;
        for (const Entry& e : s.entries)
            out += e.key + u'=' + e.value + eol;
    }
    return out;
}

IniFile::Section* IniFile::find(const QString& section) {
    for (Section& s : m_sections) {
        if (s.name.compare(section, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

const IniFile::Section* IniFile::find(const QString& section) const {
    // The const overload reuses the non-const search and hands back a const pointer.
    return const_cast<IniFile*>(this)->find(section);
}

bool IniFile::hasSection(const QString& section) const {
    return find(section) != nullptr;
}

QStringList IniFile::sections() const {
    QStringList out;
    for (const Section& s : m_sections)
        out << s.name;
    return out;
}

QStringList IniFile::keys(const QString& section) const {
    QStringList out;
    if (const Section* s = find(section)) {
        for (const Entry& e : s->entries)
            out << e.key;
    }
    return out;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const {
    if (const Section* s = find(section)) {
        for (const Entry& e : s->entries) {
            if (e.key.compare(key, Qt::CaseInsensitive) == 0)
                return e.value;
        }
    }
    return std::nullopt;
}

QString IniFile::text(const QString& section, const QString& key, const QString& fallback) const {
    return value(section, key).value_or(fallback);
}

void IniFile::addSection(const QString& section) {
    // Adding a name that already exists, in any case, does nothing, so the first spelling stays.
    if (!find(section))
        m_sections.push_back({section, {}});
}

void IniFile::setValue(const QString& section, const QString& key, const QString& value) {
    addSection(section);
    // find cannot return null here, because addSection has just made sure the section exists.
    Section* s = find(section);
    for (Entry& e : s->entries) {
        if (e.key.compare(key, Qt::CaseInsensitive) == 0) {
            // Only the value changes; the key keeps its stored spelling.
            e.value = value;
            return;
        }
    }
    s->entries.push_back({key, value});
}

void IniFile::eraseSection(const QString& section) {
    // Removes every section with that name. parse merges duplicates, so after load there is at
    // most one.
    std::erase_if(m_sections, [&](const Section& s) {
        return s.name.compare(section, Qt::CaseInsensitive) == 0;
    });
}

void IniFile::removeKey(const QString& section, const QString& key) {
    if (Section* s = find(section)) {
        std::erase_if(s->entries,
                      [&](const Entry& e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; });
    }
}

} // namespace zedo
