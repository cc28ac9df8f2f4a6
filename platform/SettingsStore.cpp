#include "platform/SettingsStore.h"

#include "platform/DefaultSettings.h"

namespace zedo {

SettingsStore::SettingsStore(const QString& path) : m_ini(path, IniFile::Encoding::Utf8, false) {}

bool SettingsStore::load() {
    return m_ini.load();
}

bool SettingsStore::save() const {
    return m_ini.save();
}

QString SettingsStore::programValue(const QString& name) const {
    return m_ini.text(programSection(), name);
}

void SettingsStore::setProgramValue(const QString& name, const QString& value) {
    m_ini.setValue(programSection(), name, value);
}

QByteArray SettingsStore::databasePassword() const {
    const auto v = m_ini.value(programSection(), QString::fromUtf16(setting::DatabasePassword));
    return (v ? *v : defaultProgramSetting(QString::fromUtf16(setting::DatabasePassword))).toUtf8();
}

bool SettingsStore::hasClassifier(const QString& table) const {
    return !table.isEmpty() && m_ini.hasSection(classifierSection(table));
}

QString SettingsStore::classifierValue(const QString& table, const QString& name) const {
    if (!hasClassifier(table))
        return {};
    return m_ini.text(classifierSection(table), name);
}

std::optional<qint64> SettingsStore::classifierNumber(const QString& table,
                                                      const QString& name) const {
    const auto v = m_ini.value(classifierSection(table), name);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const qint64 n = v->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::optional<qint64>(0);
}

void SettingsStore::setClassifierValue(const QString& table, const QString& name,
                                       const QString& value) {
    m_ini.setValue(classifierSection(table), name, value);
}

void SettingsStore::addClassifier(const QString& table) {
    m_ini.addSection(classifierSection(table));
}

void SettingsStore::removeClassifier(const QString& table) {
    m_ini.eraseSection(classifierSection(table));
}

} // namespace zedo
