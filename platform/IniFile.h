#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zedo {

// A Windows-style INI file: sections of "key=value" lines, names compared
// without regard to case. Values are read whole, whatever their length.
class IniFile {
public:
    enum class Encoding { Utf8, Windows1251 };

    explicit IniFile(QString path = {}, Encoding encoding = Encoding::Utf8, bool crlf = false);

    // Reads the file; a missing file gives an empty store. False (with the reason in
    // error) when the file exists but cannot be read.
    bool load(QString* error = nullptr);
    // Writes the whole store through SafeFileWriter. False (with the message in error,
    // the old file untouched) on failure.
    bool save(QString* error = nullptr) const;

    const QString& path() const { return m_path; }

    bool hasSection(const QString& section) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;
    std::optional<QString> value(const QString& section, const QString& key) const;
    QString text(const QString& section, const QString& key, const QString& fallback = {}) const;

    void setValue(const QString& section, const QString& key, const QString& value);
    void addSection(const QString& section);
    void eraseSection(const QString& section);
    void removeKey(const QString& section, const QString& key);

    // Parses and renders text (used by load and save; also handy for tests).
    void parse(const QString& content);
    QString render() const;
    // The rendered text in the file's encoding: what save() writes.
    QByteArray encoded() const;

private:
    struct Entry {
        QString key;
        QString value;
    };
    struct Section {
        QString name;
        std::vector<Entry> entries;
    };
    Section* find(const QString& section);
    const Section* find(const QString& section) const;

    QString m_path;
    Encoding m_encoding;
    bool m_crlf;
    std::vector<Section> m_sections;
};

} // namespace zedo
