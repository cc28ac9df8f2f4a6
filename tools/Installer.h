#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace zedo {

class SettingsStore;

// The installation a user makes once: the data folder with the catalogue and the
// work folder, ZEDO.ini with the program section, and the classifier databases
// registered in it.
class Installer {
public:
    Installer(SettingsStore& settings, QString dataDir);

    static QString defaultDataDir();

    const QString& dataDir() const { return m_dataDir; }
    QString cataloguePath() const;
    QString workFolder() const;
    QString helpFolder() const;
    QString classifierPath(const QString& table) const;
    QString documentationPath(const QString& table) const;

    // Creates the folders, the catalogue database and the section [ZEDO], and copies
    // the program's help pages from helpSource when given. Keeps an existing
    // catalogue and its entries.
    bool install(const QString& helpSource = {});
    // Builds one classifier database and registers it; nothing is registered on error.
    bool importClassifier(const QString& table, const QString& csvPath,
                          const QMap<QString, QString>& auxiliary, const QString& docPath = {});
    // install() and every classifier found in demoDir (TABLE.csv, AUX_TABLE.csv, TABLE.html).
    bool demo(const QString& demoDir, const QString& helpSource = {});
    // True when ZEDO.ini names at least one classifier whose database exists.
    bool hasUsableInstallation() const;

    QString error() const { return m_error; }
    const QStringList& log() const { return m_log; }

private:
    SettingsStore& m_settings;
    QString m_dataDir;
    QString m_error;
    QStringList m_log;
};

} // namespace zedo
