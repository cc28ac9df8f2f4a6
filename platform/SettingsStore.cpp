/*
 * Keeps the installation settings in one IniFile. Every accessor turns its arguments into a
 * section name, program or per-table, and passes the call through. load records why a read failed,
 * and save leaves the writing to the IniFile.
 */
#include "platform/SettingsStore.h"

#include "platform/DefaultSettings.h"

namespace zedo {

SettingsStore::SettingsStore(const QString& path) : m_ini(path, IniFile::Encoding::Utf8, false) {}

bool SettingsStore::load() {
    m_readError.clear();
    if (m_ini.load(&m_readError))
        return true;
    // The ini reader may fail without giving a reason; a generic text then keeps readError()
    // non-empty after any failed load.
    if (m_readError.isEmpty())
        m_readError = QStringLiteral("ошибка чтения");
    return false;
}

bool SettingsStore::save(QString* error) const {
    return m_ini.save(error);
}

QString SettingsStore::programValue(const QString& name) const {
    return m_ini.text(programSection(), name);
}

void SettingsStore::setProgramValue(const QString& name, const QString& value) {
    m_ini.setValue(programSection(), name, value);
}

QByteArray SettingsStore::databasePassword() const {
    const QString name = QString::fromUtf16(setting::DatabasePassword);
    const QString own = m_ini.text(programSection(), name);
    // An empty value in the file counts as absent and takes the default from DefaultSettings.
    return (own.isEmpty() ? defaultProgramSetting(name) : own).toUtf8();
}

bool SettingsStore::hasClassifier(const QString& table) const {
    // An empty table name would give the bare section ZEDO\, which never counts as an installed
    // classifier.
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
    // A missing key gives nullopt, but a key whose text is not a whole number, such as "12a",
    // gives 0. Spaces are trimmed first, so " 42 " gives 42.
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
