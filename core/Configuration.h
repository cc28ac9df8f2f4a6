#pragma once

#include "core/ClassifierInfo.h"

#include <QString>
#include <array>

namespace zedo {

class SettingsStore;

// What the installation fixes for the program as a whole.
struct ProgramSettings {
    bool programKeyFound = false;
    QString HelpFile;
    QString CataloguePath;
    QString WorkFolder; // ends with "/" or is empty (then the current folder)
};

// The classifier of this run and the two code sets of its working list.
struct ClassifierChoice {
    QString ClassifierTable;
    QString DatabasePath;
    QString UnmarkedCodes;
    QString MarkedCodes;
    QString IniFilePath;
};

using InstalledFlags = std::array<bool, ClassifierCount>;

// Start-up reading of the installation settings and of the last run's working
// state (Doda.ini), and its writing at exit.
class Configuration {
public:
    Configuration(const SettingsStore& store, QString iniFilePath);

    ProgramSettings LoadProgramSettings() const;
    InstalledFlags DetectInstalledClassifiers() const;
    // May delete a Doda.ini that names no usable classifier.
    ClassifierChoice ChooseClassifier(const InstalledFlags& installed) const;
    QString ReadClassifierSetting(const QString& table, const QString& name) const;
    // Writes the section Work of Doda.ini; false when the file cannot be written.
    bool SaveWorkState(const QString& table, const QString& unmarked, const QString& marked) const;

    // The value of the first line of the file that contains the key (after its first
    // "="); empty when none does. The file is read as Windows-1251 text.
    static QString LongValueScan(const QString& filePath, const QString& key);

    static QString workSection() { return QStringLiteral("Work"); }

private:
    const SettingsStore& m_store;
    QString m_iniFilePath;
};

} // namespace zedo
