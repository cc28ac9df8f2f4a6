/*
 * Sets up and maintains an installation under one data folder. install() creates the folders and
 * the catalogue, importClassifier() builds one classifier database, and demo() chains both before
 * writing sample lists and reports. File changes are staged and committed before the settings
 * change, and finished only once the settings are saved; if saving fails, saveSettings() puts the
 * files back and restores the settings copy taken beforehand. Every failure returns false with
 * error() set, and successful steps append lines to log(). checkClassifiers() and
 * hasUsableInstallation() only read.
 */
#include "tools/Installer.h"

#include "catalogue/CatalogueSchema.h"
#include "catalogue/SqliteCatalogueStore.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Statement.h"
#include "platform/DefaultSettings.h"
#include "platform/SettingsStore.h"
#include "tools/ClassifierImporter.h"
#include "tools/DemoLists.h"
#include "tools/DemoReports.h"
#include "tools/StagedFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zedo {

Installer::Installer(SettingsStore& settings, QString dataDir)
    : m_settings(settings), m_dataDir(QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath())) {}

QString Installer::defaultDataDir() {
    // ZEDO_DATA_DIR is used exactly as given, with no "/zedo" appended. Otherwise XDG_DATA_HOME=/x
    // gives /x/zedo, and with neither set the result is ~/.local/share/zedo.
    const QString own = qEnvironmentVariable("ZEDO_DATA_DIR");
    if (!own.isEmpty())
        return own;
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/zedo");
}

QString Installer::cataloguePath() const {
    return m_dataDir + QStringLiteral("/Catalog.db");
}
QString Installer::workFolder() const {
    return m_dataDir + QStringLiteral("/work");
}
QString Installer::helpFolder() const {
    return m_dataDir + QStringLiteral("/help");
}
QString Installer::documentationPath(const QString& table) const {
    return m_dataDir + QStringLiteral("/docs/") + table + QStringLiteral(".html");
}

namespace {

// Why the database cannot serve the classifier, or nothing. With the cipher a
// changed byte fails its page's authentication, so the page check finds it.
QString databaseProblem(const QString& path, const QByteArray& key, const QString& table) {
    // The checks run from cheapest to costliest, and the first one that fails gives the answer:
    // the setting, the file, opening with the key, the table, then the page check.
    if (path.isEmpty())
        return QStringLiteral("в настройках не указан путь к базе");
    if (!QFileInfo(path).isFile())
        return QStringLiteral("нет файла базы");
    Connection db;
    try {
        db.open(path, Connection::Mode::ReadOnly, key);
    } catch (const DbError& e) {
        return QStringLiteral("база не открывается паролем из настроек (неверный пароль или "
                              "повреждение): %1")
            .arg(e.message());
    }
    try {
        if (!db.tableExists(table))
            return QStringLiteral("в базе нет таблицы %1").arg(table);
        // quick_check yields the single row "ok" on a sound database and otherwise one row per
        // finding. At most three findings are kept, and any result other than exactly ["ok"],
        // including no rows, counts as damage.
        Statement check(db, QStringLiteral("PRAGMA quick_check"));
        QStringList findings;
        while (check.step() && findings.size() < 3)
            findings << check.text(0);
        if (findings != QStringList{QStringLiteral("ok")})
            return QStringLiteral("база повреждена: %1").arg(findings.join(u"; ").simplified());
    } catch (const DbError& e) {
        return QStringLiteral("база повреждена: %1").arg(e.message());
    }
    return {};
}

// Where a sound database came from, as recorded at its import.
QString editionText(const QString& path, const QByteArray& key) {
    Connection db;
    // Reached only for databases that databaseProblem() passed; the file is opened a second time,
    // read-only, with the same key.
    db.open(path, Connection::Mode::ReadOnly, key);
    const std::optional<ClassifierEdition> edition = ClassifierEdition::read(db);
    return edition ? edition->longText()
                   : QStringLiteral("сведений о редакции нет (база загружена до их записи)");
}

} // namespace

QString Installer::classifierPath(const QString& table) const {
    return m_dataDir + QStringLiteral("/classifiers/") + table + QStringLiteral(".db");
}

bool Installer::checkInput(const QString& path) {
    // The tests run in this order so that the message names the first real reason; a missing path
    // would also fail isFile().
    const QFileInfo info(path);
    QString problem;
    if (!info.exists())
        problem = QStringLiteral("нет такого файла");
    else if (!info.isFile())
        problem = QStringLiteral("это не обычный файл (папка, устройство или канал)");
    else if (!info.isReadable())
        problem = QStringLiteral("нет права на чтение");
    else
        return true;
    m_error = QStringLiteral("%1: не удалось открыть файл: %2").arg(path, problem);
    return false;
}

bool Installer::checkSettingsWritable() {
    // Saving writes a new file beside the old one and renames it over.
    const QFileInfo file(m_settings.path());
    // The folder must be writable even when the file already is, because saving creates a new file
    // in it.
    const QFileInfo folder(file.absolutePath());
    if (!folder.isDir() || !folder.isWritable()) {
        m_error = QStringLiteral("%1: в папку настроек нельзя записать").arg(folder.filePath());
        return false;
    }
    // A missing settings file is acceptable, since saving creates it; an existing one must be a
    // regular, writable file.
    if (file.exists() && (!file.isFile() || !file.isWritable())) {
        m_error = QStringLiteral("%1: файл настроек нельзя записать").arg(file.filePath());
        return false;
    }
    return true;
}

bool Installer::saveSettings(StagedFiles& files, const SettingsStore& before) {
    QString why;
    if (!m_settings.save(&why)) {
        // The staged files are reverted and the settings object is restored from the copy, so what
        // is in memory and on disk both match the state before the call.
        files.revert();
        m_settings = before;
        m_error = QStringLiteral("%1: не удалось записать настройки").arg(m_settings.path());
        if (!why.isEmpty())
            m_error += QStringLiteral(": ") + why;
        return false;
    }
    // Files become final only after the settings naming them are on disk.
    files.finish();
    return true;
}

bool Installer::stageHelp(StagedFiles& files, const QString& helpSource) {
    const QDir source(helpSource);
    // Only the files directly inside helpSource are staged, not its subfolders; the first failure
    // stops the loop with the staging error.
    for (const QString& page : source.entryList(QDir::Files)) {
        if (!files.stageCopy(source.filePath(page), helpFolder() + u'/' + page)) {
            m_error = files.error();
            return false;
        }
    }
    return true;
}

bool Installer::install(const QString& helpSource) {
    m_error.clear();
    // Checked first, so that no folder or catalogue is created for an installation whose settings
    // could not be saved.
    if (!checkSettingsWritable())
        return false;
    // mkpath also succeeds for folders that already exist, so running install() again passes this
    // step.
    for (const QString& dir : {m_dataDir, workFolder(), m_dataDir + QStringLiteral("/classifiers"),
                               helpFolder(), m_dataDir + QStringLiteral("/docs")}) {
        if (!QDir().mkpath(dir)) {
            m_error = QStringLiteral("%1: не удалось создать папку").arg(dir);
            return false;
        }
    }
    try {
        Connection catalogue;
        // The catalogue is made before anything is staged; a DbError here leaves the new folders
        // in place and nothing staged.
        catalogue.open(cataloguePath(), Connection::Mode::Create);
        createCatalogueSchema(catalogue);
    } catch (const DbError& e) {
        m_error = QStringLiteral("%1: %2").arg(cataloguePath(), e.message());
        return false;
    }
    StagedFiles pages(m_settings.path());
    // With an empty helpSource nothing is staged, but commit and the settings save still run.
    if (!helpSource.isEmpty() && !stageHelp(pages, helpSource))
        return false;
    if (!pages.commit()) {
        m_error = pages.error();
        return false;
    }
    // Copied before the three program values change, so saveSettings() can put them back.
    const SettingsStore before = m_settings;
    m_settings.setProgramValue(QString::fromUtf16(setting::Help), helpFolder());
    m_settings.setProgramValue(QString::fromUtf16(setting::Catalogue), cataloguePath());
    m_settings.setProgramValue(QString::fromUtf16(setting::WorkFolder), workFolder());
    if (!saveSettings(pages, before))
        return false;
    m_log << QStringLiteral("Установка: %1").arg(m_dataDir);
    return true;
}

bool Installer::checkImport(const QString& table, const QString& csvPath,
                            const QMap<QString, QString>& auxiliary, const QString& docPath) {
    m_error.clear();
    // A table unknown to the classifier list fails before any input file is checked.
    if (ClassifierIndexOf(table) < 0) {
        m_error = QStringLiteral("%1: нет такого классификатора").arg(table);
        return false;
    }
    // The CSV, every auxiliary file (the map's values) and the optional page are checked; the
    // first failure stops the check.
    QStringList inputs{csvPath};
    inputs += auxiliary.values();
    if (!docPath.isEmpty())
        inputs << docPath;
    for (const QString& path : inputs) {
        if (!checkInput(path))
            return false;
    }
    return checkSettingsWritable();
}

bool Installer::importClassifier(const QString& table, const QString& csvPath,
                                 const QMap<QString, QString>& auxiliary, const QString& docPath) {
    if (!checkImport(table, csvPath, auxiliary, docPath))
        return false;
    StagedFiles files(m_settings.path());
    const QString db = classifierPath(table);
    // The importer writes to this staged path, not to db; an empty result means staging failed,
    // and the staging error is reported.
    const QString stagedDb = files.stage(db);
    if (stagedDb.isEmpty()) {
        m_error = files.error();
        return false;
    }
    ClassifierImporter importer;
    importer.setEncoding(m_csvEncoding);
    // Without a preset edition, the CSV file name and the label "CSV-файл" are used. The import
    // time is always overwritten with the current time, as day.month.year hours:minutes.
    ClassifierEdition edition = m_edition.value_or(
        ClassifierEdition{QFileInfo(csvPath).fileName(), QStringLiteral("CSV-файл"), {}, {}, {}});
    edition.imported = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy hh:mm"));
    importer.setEdition(edition);
    // The observer and the edition are consumed here, before the import runs, so they apply to
    // this call even if it fails. A failure earlier in this method leaves them set for the next
    // call.
    importer.setRowObserver(std::move(m_observer));
    m_observer = nullptr;
    m_edition.reset();
    // Built with the settings' database password, the same key that checkClassifiers() and
    // saveDemoLists() open it with.
    if (!importer.import(table, csvPath, auxiliary, stagedDb, m_settings.databasePassword())) {
        m_error = importer.error();
        return false;
    }
    // The documentation is kept with the installation, not where it came from.
    QString doc;
    if (!docPath.isEmpty()) {
        doc = documentationPath(table);
        // The page is staged as docs/TABLE.html, so it is committed together with the database.
        if (!files.stageCopy(docPath, doc)) {
            m_error = files.error();
            return false;
        }
    }
    if (!files.commit()) {
        m_error = files.error();
        return false;
    }
    const SettingsStore before = m_settings;
    // A new import without a page keeps the page the classifier had.
    const bool keepPage = doc.isEmpty() && m_settings.hasClassifier(table);
    m_settings.addClassifier(table);
    // The final path is registered, not the staged one, because by now the commit has put the
    // database there.
    m_settings.setClassifierValue(table, QStringLiteral("Path"), db);
    if (!keepPage)
        m_settings.setClassifierValue(table, QStringLiteral("Help"), doc);
    if (!saveSettings(files, before))
        return false;
    m_log << QStringLiteral("%1: %2 кодов").arg(table).arg(importer.rowCount());
    // What each level holds: an official file whose levels came out wrong shows here.
    const ClassifierInfo& info = classifierInfo(ClassifierIndexOf(table));
    // rowsPerLevel() is indexed by level number from 1. With six level names, entries 1 to 6 are
    // reported, and a level with 0 rows shows "нет кодов".
    for (int level = 1; level <= int(info.LevelNames.size()); ++level) {
        const int n = importer.rowsPerLevel()[size_t(level)];
        m_log << QStringLiteral("  уровень %1 (%2): %3")
                     .arg(level)
                     .arg(info.LevelNames[level - 1])
                     .arg(n > 0 ? QString::number(n) : QStringLiteral("нет кодов"));
    }
    return true;
}

bool Installer::demo(const QString& demoDir, const QString& helpSource) {
    // Any failure stops the demo; classifiers imported before a failing one stay imported and
    // registered.
    if (!install(helpSource))
        return false;
    const QDir dir(demoDir);
    int imported = 0;
    for (const ClassifierInfo& info : classifiers()) {
        const QString csv = dir.filePath(info.TableName + QStringLiteral(".csv"));
        // A classifier without TABLE.csv in demoDir is skipped; its auxiliary tables and page are
        // optional.
        if (!QFile::exists(csv))
            continue;
        QMap<QString, QString> aux;
        for (const AuxiliaryTable& a : info.AuxiliaryTables) {
            const QString path = dir.filePath(a.Name + QStringLiteral(".csv"));
            if (QFile::exists(path))
                aux.insert(a.Name, path);
        }
        const QString doc = dir.filePath(info.TableName + QStringLiteral(".html"));
        if (!importClassifier(info.TableName, csv, aux, QFile::exists(doc) ? doc : QString()))
            return false;
        ++imported;
    }
    // Finding no CSV file at all is an error, even though install() has already succeeded.
    if (imported == 0) {
        m_error = QStringLiteral("%1: нет файлов классификаторов").arg(demoDir);
        return false;
    }
    return saveDemoLists();
}

QString Installer::listsFolder() const {
    return m_dataDir + QStringLiteral("/lists");
}

bool Installer::saveDemoLists() {
    try {
        Connection catalogue;
        catalogue.open(cataloguePath(), Connection::Mode::ReadWrite);
        SqliteCatalogueStore store(catalogue);
        // All lists and reports share one timestamp.
        const QDateTime now = QDateTime::currentDateTime();
        DemoLists lists(store, listsFolder(), now);
        DemoReports reports(store, m_dataDir + QStringLiteral("/reports"), now);
        for (const ClassifierInfo& info : classifiers()) {
            const QString path = m_settings.classifierValue(info.TableName, QStringLiteral("Path"));
            // Only classifiers whose registered database exists get lists and reports; the first
            // failure of either stops everything.
            if (path.isEmpty() || !QFile::exists(path))
                continue;
            Connection classifier;
            classifier.open(path, Connection::Mode::ReadOnly, m_settings.databasePassword());
            if (!lists.make(classifier, info.TableName)) {
                m_error = lists.error();
                return false;
            }
            if (!reports.make(classifier, info.TableName, info.MenuName)) {
                m_error = reports.error();
                return false;
            }
        }
        m_log << QStringLiteral("Сохранённые списки: %1 в %2")
                     .arg(lists.written())
                     .arg(listsFolder());
        m_log << QStringLiteral("Образцы отчетов: %1 в %2/reports")
                     .arg(reports.written())
                     .arg(m_dataDir);
    } catch (const DbError& e) {
        // Any DbError, from the catalogue or from a classifier database, ends up here.
        m_error = QStringLiteral("Сохранённые списки: %1").arg(e.message());
        return false;
    }
    return true;
}

bool Installer::hasUsableInstallation() const {
    // Without the program section, no registered classifier counts.
    if (!m_settings.hasProgramKey())
        return false;
    for (const ClassifierInfo& info : classifiers()) {
        const QString path = m_settings.classifierValue(info.TableName, QStringLiteral("Path"));
        if (!path.isEmpty() && QFile::exists(path))
            return true;
    }
    return false;
}

std::vector<Installer::ClassifierHealth> Installer::checkClassifiers() const {
    std::vector<ClassifierHealth> result;
    const QByteArray key = m_settings.databasePassword();
    for (const ClassifierInfo& info : classifiers()) {
        // Only classifiers registered in the settings are reported; unregistered ones are left
        // out, not listed as missing.
        if (!m_settings.hasClassifier(info.TableName))
            continue;
        const QString path = m_settings.classifierValue(info.TableName, QStringLiteral("Path"));
        const QString problem = databaseProblem(path, key, info.TableName);
        // The edition is read only for databases with no problem, so a database that cannot be
        // opened is never opened a second time.
        result.push_back({info.TableName, path, problem,
                          problem.isEmpty() ? editionText(path, key) : QString()});
    }
    return result;
}

} // namespace zedo
