#pragma once

#include "platform/IniFile.h"

#include <QString>
#include <optional>

namespace zedo {

// The installation's settings: ZEDO.ini with the program section [ZEDO] (Help,
// Path, Upgrade, Password) and one section [ZEDO\<TableName>] per installed
// classifier (Path, Help, Options). "The classifier is installed" = its section exists.
class SettingsStore {
public:
    explicit SettingsStore(const QString& path);

    // False when the file exists but cannot be read; readError() then says why.
    bool load();
    // Writes through SafeFileWriter; false (with the message in error) on failure.
    bool save(QString* error = nullptr) const;
    const QString& readError() const { return m_readError; }
    const QString& path() const { return m_ini.path(); }

    static QString programSection() { return QStringLiteral("ZEDO"); }
    static QString classifierSection(const QString& table) {
        return QStringLiteral("ZEDO\\") + table;
    }

    bool hasProgramKey() const { return m_ini.hasSection(programSection()); }
    QString programValue(const QString& name) const;
    void setProgramValue(const QString& name, const QString& value);
    // The database password: the setting, or its default when the setting is absent
    // or empty. Never empty: a classifier database is always keyed.
    QByteArray databasePassword() const;

    bool hasClassifier(const QString& table) const;
    QString classifierValue(const QString& table, const QString& name) const;
    std::optional<qint64> classifierNumber(const QString& table, const QString& name) const;
    void setClassifierValue(const QString& table, const QString& name, const QString& value);
    void addClassifier(const QString& table);
    void removeClassifier(const QString& table);

private:
    IniFile m_ini;
    QString m_readError;
};

} // namespace zedo
