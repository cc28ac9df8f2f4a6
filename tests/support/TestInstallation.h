#pragma once

#include "platform/SettingsStore.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

// A throw-away installation: its own configuration folder (ZEDO_CONFIG_DIR) and
// data folder (ZEDO_DATA_DIR), with classifier databases built by the import tool's
// code. Both are set so that an admin command run without --data-dir never writes
// into the user's folder, which test programs running at once would share.
class TestInstallation {
public:
    TestInstallation();
    ~TestInstallation();

    QString root() const { return m_dir.path(); }
    QString configDir() const { return m_dir.path() + QStringLiteral("/config"); }
    QString dataDir() const { return m_dir.path() + QStringLiteral("/data"); }
    QString settingsPath() const { return configDir() + QStringLiteral("/ZEDO.ini"); }
    QString iniFilePath() const { return configDir() + QStringLiteral("/Doda.ini"); }

    // install, then import tests/data/<file> (or a file at an absolute path) as the
    // table; throws on failure.
    void install();
    void importClassifier(const QString& table, const QString& csvFile);
    QString databasePath(const QString& table) const;
    QString cataloguePath() const;
    QString workFolder() const;
    // The first page of a table or index of an installed classifier database.
    int rootPage(const QString& table, const QString& name) const;
    // Makes the root page of the table's REL_KOD index unreadable: the index the level
    // steps and expansions read, which showing a list does not need. False when the
    // page was not found or not damaged.
    bool damageParentIndex(const QString& table) const;

    zedo::SettingsStore settings() const; // freshly loaded

    // The text of Error.log in root() (the tests' current folder), which is then
    // removed: a window test checks it is empty unless it expected an error.
    QString takeErrorLog() const;

private:
    // A variable as it was before, put back by the destructor.
    struct SavedVariable {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    static SavedVariable saveVariable(const char* name);
    static void restoreVariable(const SavedVariable& saved);

    QTemporaryDir m_dir;
    SavedVariable m_config;
    SavedVariable m_data;
};

QString testData(const QString& name);
