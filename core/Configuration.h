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
    // A PostgreSQL connection string; empty for the local catalogue file.
    QString CatalogueServer;
    // Ends with "/"; empty (the current folder) without the section [ZEDO]. Without a
    // value Upgrade it is the installation's own work folder.
    QString WorkFolder;
};

// The classifier of this run and the two code sets of its working list.
struct ClassifierChoice {
    QString ClassifierTable;
    QString DatabasePath;
    QString UnmarkedCodes;
    QString MarkedCodes;
    QString IniFilePath;
    // Doda.ini was read and names the classifier of this run: its Exit.db is this
    // classifier's list.
    bool WorkStateRead = false;
};

using InstalledFlags = std::array<bool, ClassifierCount>;

// Start-up reading of the installation settings and of the last run's working
// state (Doda.ini), and its writing at exit.
class Configuration {
public:
    Configuration(const SettingsStore& store, QString iniFilePath);

    ProgramSettings LoadProgramSettings() const;
    InstalledFlags DetectInstalledClassifiers() const;
    // May delete a Doda.ini that names no usable classifier. A Doda.ini that cannot
    // be read, or one read while ZEDO.ini could not be, is kept: the error says so.
    ClassifierChoice ChooseClassifier(const InstalledFlags& installed) const;
    QString ReadClassifierSetting(const QString& table, const QString& name) const;
    // Writes the section Work of Doda.ini; false (with the message in error) when the
    // file cannot be read or written, and then the file is as it was.
    bool SaveWorkState(const QString& table, const QString& unmarked, const QString& marked,
                       QString* error = nullptr) const;
    // The bytes SaveWorkState writes: Doda.ini with its section Work replaced. False
    // (with the message in error) when the present file cannot be read.
    bool WorkStateContent(const QString& table, const QString& unmarked, const QString& marked,
                          QByteArray& content, QString* error = nullptr) const;

    // The value of the first line of the file that contains the key (after its first
    // "="); empty when none does. The file is read as Windows-1251 text.
    static QString LongValueScan(const QString& filePath, const QString& key);

    static QString workSection() { return QStringLiteral("Work"); }
    const QString& iniFilePath() const { return m_iniFilePath; }

private:
    bool readWorkState(const InstalledFlags& installed, ClassifierChoice& c) const;

    const SettingsStore& m_store;
    QString m_iniFilePath;
};

} // namespace zedo
