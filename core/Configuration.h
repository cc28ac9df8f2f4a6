#pragma once

#include "core/ClassifierInfo.h"

#include <QString>
#include <array>
#include <optional>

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
    // IniFilePath is the classifier's own Doda.ini (classifierStatePath), whose
    // Exit.db is the classifier's own too; false for the plain pair.
    bool OwnState = false;
    // The generation of the exit save that wrote Doda.ini (0: one without); the
    // Exit.db of that save holds the same.
    qint64 Generation = 0;
    // Why the saved list (Doda.ini and Exit.db) stays as it is in this run and is not
    // replaced at exit: a broken installation or a Doda.ini that cannot be used. The
    // user was told at start-up. Empty when the list may be saved.
    QString KeptReason;
};

using InstalledFlags = std::array<bool, ClassifierCount>;

// Start-up reading of the installation settings and of the last run's working
// state (Doda.ini), and its writing at exit.
class Configuration {
public:
    Configuration(const SettingsStore& store, QString iniFilePath);

    ProgramSettings LoadProgramSettings() const;
    InstalledFlags DetectInstalledClassifiers() const;
    // Never deletes or changes Doda.ini. A Doda.ini that cannot be read or names no
    // usable classifier, and settings without [ZEDO] or unreadable, leave the saved
    // list as it is for this run (KeptReason): the user is told, and the first
    // installed classifier opens. Damaged sets are told and read as far as they go.
    //
    // Without `requested` the classifier is the one Doda.ini names, else the first
    // installed; with it, that table. Its list is the newer (by generation) of its own
    // saved pair and the plain pair when Doda.ini names it.
    ClassifierChoice ChooseClassifier(const InstalledFlags& installed,
                                      const QString& requested = {}) const;
    // The table Doda.ini at `path` names; empty when it names none, nullopt when the
    // file cannot be read. The generation of its save goes to `generation`.
    static std::optional<QString> savedTable(const QString& path, qint64* generation = nullptr);
    QString ReadClassifierSetting(const QString& table, const QString& name) const;
    // Writes the section Work of Doda.ini; false (with the message in error) when the
    // file cannot be read or written, and then the file is as it was.
    bool SaveWorkState(const QString& table, const QString& unmarked, const QString& marked,
                       QString* error = nullptr) const;
    // The bytes SaveWorkState writes: Doda.ini with its section Work replaced, with
    // the generation of the exit save unless it is 0. False (with the message in
    // error) when the present file cannot be read.
    bool WorkStateContent(const QString& table, const QString& unmarked, const QString& marked,
                          qint64 generation, QByteArray& content, QString* error = nullptr) const;
    // The generation of the exit save that wrote the Doda.ini there is now; 0 when
    // it has none or cannot be read.
    qint64 savedGeneration() const;

    // The value of the first line of the file that contains the key (after its first
    // "="); empty when none does. The file is read as Windows-1251 text.
    static QString LongValueScan(const QString& filePath, const QString& key);

    static QString workSection() { return QStringLiteral("Work"); }
    const QString& iniFilePath() const { return m_iniFilePath; }

private:
    bool readWorkState(const QString& path, const InstalledFlags& installed,
                       ClassifierChoice& c) const;
    // The classifier asked for on the command line, with the plain pair's list when
    // Doda.ini names it.
    void chooseRequested(const InstalledFlags& installed, const QString& table,
                         ClassifierChoice& c) const;
    // The classifier's own saved pair replaces what c holds when it is as new or newer.
    void preferOwnState(const InstalledFlags& installed, ClassifierChoice& c) const;
    // Why ZEDO.ini cannot be used at all; empty when it can.
    QString installationProblem() const;
    // Why the classifier Doda.ini (at path) names cannot be opened.
    QString unusableClassifier(const QString& path, const QString& table,
                               const InstalledFlags& installed) const;
    // The saved list stays as it is for this run: the user is told why.
    void keepSavedList(ClassifierChoice& c, const QString& reason, const QString& path = {}) const;
    void reportDamagedSets(const ClassifierChoice& c) const;

    const SettingsStore& m_store;
    QString m_iniFilePath;
};

} // namespace zedo
