/*
 * Builds a throw-away installation in a temporary folder: the constructor points ZEDO_CONFIG_DIR
 * and ZEDO_DATA_DIR at its config and data subfolders, and the destructor puts both variables back
 * as they were. install and importClassifier run the installer over a freshly loaded settings
 * store and turn its failure into an exception. The path helpers name files under the data folder,
 * and rootPage reads a page number from sqlite_master for damageParentIndex to pass to
 * damageDatabasePages.
 */
#include "support/TestInstallation.h"

#include "core/Connection.h"
#include "core/Query.h"
#include "support/TestFiles.h"
#include "tools/Installer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <stdexcept>

// A relative name is taken from the ZEDO_TEST_DATA folder, so "OKVED.csv" becomes
// ZEDO_TEST_DATA/OKVED.csv; an absolute path comes back unchanged.
QString testData(const QString& name) {
    if (QDir::isAbsolutePath(name)) // a table the test made
        return name;
    return QStringLiteral(ZEDO_TEST_DATA "/") + name;
}

TestInstallation::SavedVariable TestInstallation::saveVariable(const char* name) {
    // Whether the variable was set is kept apart from its value, so a variable set to an empty
    // value and one never set are restored differently.
    return {name, qgetenv(name), qEnvironmentVariableIsSet(name)};
}

void TestInstallation::restoreVariable(const SavedVariable& saved) {
    if (saved.wasSet)
        qputenv(saved.name, saved.value);
    else
        qunsetenv(saved.name);
}

TestInstallation::TestInstallation()
    : m_config(saveVariable("ZEDO_CONFIG_DIR")), m_data(saveVariable("ZEDO_DATA_DIR")) {
    // Only the config folder is created here; the data folder is named in the environment but not
    // made.
    QDir().mkpath(configDir());
    qputenv("ZEDO_CONFIG_DIR", configDir().toUtf8());
    qputenv("ZEDO_DATA_DIR", dataDir().toUtf8());
}

TestInstallation::~TestInstallation() {
    restoreVariable(m_config);
    restoreVariable(m_data);
}

// Each call builds and loads a new store from settingsPath(); no store is kept between calls.
zedo::SettingsStore TestInstallation::settings() const {
    zedo::SettingsStore s(settingsPath());
    s.load();
    return s;
}

void TestInstallation::install() {
    zedo::SettingsStore s = settings();
    zedo::Installer installer(s, dataDir());
    if (!installer.install())
        throw std::runtime_error(installer.error().toStdString());
}

void TestInstallation::importClassifier(const QString& table, const QString& csvFile) {
    zedo::SettingsStore s = settings();
    zedo::Installer installer(s, dataDir());
    if (!installer.importClassifier(table, testData(csvFile), {}))
        throw std::runtime_error(installer.error().toStdString());
}

QString TestInstallation::databasePath(const QString& table) const {
    return dataDir() + QStringLiteral("/classifiers/") + table + QStringLiteral(".db");
}

QString TestInstallation::cataloguePath() const {
    return dataDir() + QStringLiteral("/Catalog.db");
}

QString TestInstallation::workFolder() const {
    return dataDir() + QStringLiteral("/work/");
}

QString TestInstallation::takeErrorLog() const {
    // A missing log yields an empty string, while a present but empty or unreadable one yields
    // placeholder text, so a test still sees that the log was written; the file is removed either
    // way.
    const QString path = root() + QStringLiteral("/Error.log");
    if (!QFileInfo(path).isFile())
        return {};
    QFile f(path);
    const QString text = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    f.close();
    QFile::remove(path);
    return text.isEmpty() ? QStringLiteral("(empty Error.log)") : text;
}

int TestInstallation::rootPage(const QString& table, const QString& name) const {
    zedo::Connection db;
    // The password comes from the settings file; the query's first field is the root page of the
    // named table or index.
    db.open(databasePath(table), zedo::Connection::Mode::ReadOnly, settings().databasePassword());
    zedo::Query q(&db);
    q.addLine(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = ?"));
    q.addValue(name);
    q.open();
    return int(q.fieldInt(0));
}

bool TestInstallation::damageParentIndex(const QString& table) const {
    // The index is named <table>_REL_KOD, e.g. OKVED_REL_KOD; a page of 0 or less counts as not
    // found and nothing is damaged.
    const int page = rootPage(table, table + QStringLiteral("_REL_KOD"));
    return page > 0 && damageDatabasePages(databasePath(table), {page});
}
