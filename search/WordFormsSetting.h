#pragma once

#include <QString>

namespace zedo {

class SettingsStore;

// The choice "слова в любой форме" of the two text searches, remembered per
// classifier as WordForms=1 in the classifier's section of ZEDO.ini, beside its
// Options; off when absent.
class WordFormsSetting {
public:
    static bool load(const SettingsStore& settings, const QString& table);
    // Writes the value into the file as it is on disk now, then into the store.
    // False, with the reason in error and both unchanged, when the file cannot be
    // written.
    static bool store(SettingsStore& settings, const QString& table, bool on,
                      QString* error = nullptr);
};

} // namespace zedo
