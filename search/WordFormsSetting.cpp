/*
 * Reads and writes the per-classifier word-forms flag: load takes any non-zero number as on and an
 * absent one as off, while store writes the file first and changes the in-memory store only once
 * that write has succeeded.
 */
#include "search/WordFormsSetting.h"

#include "platform/IniValueUpdate.h"
#include "platform/SettingsStore.h"

namespace zedo {

namespace {

const QString Name = QStringLiteral("WordForms");

} // namespace

bool WordFormsSetting::load(const SettingsStore& settings, const QString& table) {
    return settings.classifierNumber(table, Name).value_or(0) != 0;
}

bool WordFormsSetting::store(SettingsStore& settings, const QString& table, bool on,
                             QString* error) {
    const QString text = on ? QStringLiteral("1") : QStringLiteral("0");
    if (!updateIniValue(settings.path(), SettingsStore::classifierSection(table), Name, text,
                        error))
        return false;
    // A classifier missing from the store gets its section before the value is set in it.
    if (!settings.hasClassifier(table))
        settings.addClassifier(table);
    settings.setClassifierValue(table, Name, text);
    return true;
}

} // namespace zedo
