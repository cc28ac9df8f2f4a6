#pragma once

#include "core/ClassifierEdition.h"
#include "tools/ClassifierImporter.h"
#include "tools/CsvReader.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zedo {

class SettingsStore;
class StagedFiles;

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
    // Where the demonstration's saved lists go (its report documents go beside it,
    // to reports/).
    QString listsFolder() const;

    // Creates the folders, the catalogue database and the section [ZEDO], and copies
    // the program's help pages from helpSource when given. Keeps an existing
    // catalogue and its entries.
    bool install(const QString& helpSource = {});
    // The encoding of the CSV files importClassifier() reads; UTF-8 unless told otherwise.
    void setCsvEncoding(CsvReader::Encoding encoding) { m_csvEncoding = encoding; }
    // Where the next import's rows come from; without it, the CSV file itself.
    void setEdition(const ClassifierEdition& edition) { m_edition = edition; }
    // Shown every row of the next import's classifier table as it is read.
    void setRowObserver(ClassifierImporter::RowObserver observer) {
        m_observer = std::move(observer);
    }
    // What importClassifier() needs before anything changes: a known table, every
    // input a readable regular file, settings that can be written.
    bool checkImport(const QString& table, const QString& csvPath,
                     const QMap<QString, QString>& auxiliary, const QString& docPath = {});
    // Builds one classifier database and registers it. All or nothing: the database
    // and the documentation page are put in place together, and put back as they
    // were when the settings cannot be saved.
    bool importClassifier(const QString& table, const QString& csvPath,
                          const QMap<QString, QString>& auxiliary, const QString& docPath = {});
    // install(), every classifier found in demoDir (TABLE.csv, AUX_TABLE.csv,
    // TABLE.html), a few saved lists of each and a report document of each.
    bool demo(const QString& demoDir, const QString& helpSource = {});
    // True when ZEDO.ini names at least one classifier whose database exists.
    bool hasUsableInstallation() const;

    struct ClassifierHealth {
        QString table;
        QString path;
        QString problem; // empty when the database is sound
        QString edition; // where a sound database came from
    };
    // Every registered classifier: its database opened with the database password
    // and checked page by page.
    std::vector<ClassifierHealth> checkClassifiers() const;

    QString error() const { return m_error; }
    const QStringList& log() const { return m_log; }

private:
    bool checkInput(const QString& path);
    // A few saved lists and a report document per installed classifier, registered
    // in the catalogue.
    bool saveDemoLists();
    bool checkSettingsWritable();
    bool stageHelp(StagedFiles& files, const QString& helpSource);
    // Saves the settings and makes the placed files final; on failure the files and
    // the settings are put back as they were.
    bool saveSettings(StagedFiles& files, const SettingsStore& before);

    SettingsStore& m_settings;
    QString m_dataDir;
    CsvReader::Encoding m_csvEncoding = CsvReader::Encoding::Utf8;
    std::optional<ClassifierEdition> m_edition;
    ClassifierImporter::RowObserver m_observer;
    QString m_error;
    QStringList m_log;
};

} // namespace zedo
