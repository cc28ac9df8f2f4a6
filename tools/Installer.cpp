#include "tools/Installer.h"

#include "catalogue/CatalogueSchema.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "platform/DefaultSettings.h"
#include "platform/SettingsStore.h"
#include "tools/ClassifierImporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zedo {

Installer::Installer(SettingsStore& settings, QString dataDir)
    : m_settings(settings), m_dataDir(QDir::cleanPath(QFileInfo(dataDir).absoluteFilePath())) {}

QString Installer::defaultDataDir() {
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

// Replaces the target by a copy of the source.
bool copyFile(const QString& from, const QString& to) {
    QFile::remove(to);
    return QFile::copy(from, to);
}

} // namespace

QString Installer::classifierPath(const QString& table) const {
    return m_dataDir + QStringLiteral("/classifiers/") + table + QStringLiteral(".db");
}

bool Installer::install(const QString& helpSource) {
    m_error.clear();
    for (const QString& dir : {m_dataDir, workFolder(), m_dataDir + QStringLiteral("/classifiers"),
                               helpFolder(), m_dataDir + QStringLiteral("/docs")}) {
        if (!QDir().mkpath(dir)) {
            m_error = QStringLiteral("%1: не удалось создать папку").arg(dir);
            return false;
        }
    }
    try {
        Connection catalogue;
        catalogue.open(cataloguePath(), Connection::Mode::Create);
        createCatalogueSchema(catalogue);
    } catch (const DbError& e) {
        m_error = QStringLiteral("%1: %2").arg(cataloguePath(), e.message());
        return false;
    }
    if (!helpSource.isEmpty()) {
        const QDir source(helpSource);
        for (const QString& page : source.entryList(QDir::Files)) {
            if (!copyFile(source.filePath(page), helpFolder() + u'/' + page)) {
                m_error = QStringLiteral("%1: не удалось скопировать справку").arg(page);
                return false;
            }
        }
    }
    m_settings.setProgramValue(QString::fromUtf16(setting::Help), helpFolder());
    m_settings.setProgramValue(QString::fromUtf16(setting::Catalogue), cataloguePath());
    m_settings.setProgramValue(QString::fromUtf16(setting::WorkFolder), workFolder());
    if (!m_settings.save()) {
        m_error = QStringLiteral("%1: не удалось записать настройки").arg(m_settings.path());
        return false;
    }
    m_log << QStringLiteral("Установка: %1").arg(m_dataDir);
    return true;
}

bool Installer::importClassifier(const QString& table, const QString& csvPath,
                                 const QMap<QString, QString>& auxiliary, const QString& docPath) {
    m_error.clear();
    ClassifierImporter importer;
    const QString db = classifierPath(table);
    if (!importer.import(table, csvPath, auxiliary, db, m_settings.databasePassword())) {
        m_error = importer.error();
        return false;
    }
    // The documentation is kept with the installation, not where it came from.
    QString doc;
    if (!docPath.isEmpty()) {
        doc = documentationPath(table);
        QDir().mkpath(QFileInfo(doc).absolutePath());
        if (!copyFile(docPath, doc)) {
            m_error = QStringLiteral("%1: не удалось скопировать документацию").arg(docPath);
            return false;
        }
    }
    m_settings.addClassifier(table);
    m_settings.setClassifierValue(table, QStringLiteral("Path"), db);
    m_settings.setClassifierValue(table, QStringLiteral("Help"), doc);
    if (!m_settings.save()) {
        m_error = QStringLiteral("%1: не удалось записать настройки").arg(m_settings.path());
        return false;
    }
    m_log << QStringLiteral("%1: %2 кодов").arg(table).arg(importer.rowCount());
    return true;
}

bool Installer::demo(const QString& demoDir, const QString& helpSource) {
    if (!install(helpSource))
        return false;
    const QDir dir(demoDir);
    int imported = 0;
    for (const ClassifierInfo& info : classifiers()) {
        const QString csv = dir.filePath(info.TableName + QStringLiteral(".csv"));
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
    if (imported == 0) {
        m_error = QStringLiteral("%1: нет файлов классификаторов").arg(demoDir);
        return false;
    }
    return true;
}

bool Installer::hasUsableInstallation() const {
    if (!m_settings.hasProgramKey())
        return false;
    for (const ClassifierInfo& info : classifiers()) {
        const QString path = m_settings.classifierValue(info.TableName, QStringLiteral("Path"));
        if (!path.isEmpty() && QFile::exists(path))
            return true;
    }
    return false;
}

} // namespace zedo
