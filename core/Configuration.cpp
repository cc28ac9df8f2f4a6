#include "core/Configuration.h"

#include "platform/ConfigFolder.h"
#include "platform/DefaultSettings.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"
#include "platform/SafeFileWriter.h"
#include "platform/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace zedo {

namespace {

IniFile workStateFile(const QString& path) {
    return IniFile(path, IniFile::Encoding::Windows1251, true);
}

QString unreadable(const QString& path, const QString& reason) {
    return QStringLiteral("Не удалось прочитать файл %1: %2.")
        .arg(QDir::toNativeSeparators(path), reason);
}

void reportKeptWorkState(const QString& path, const QString& reason) {
    platform().error(unreadable(path, reason) +
                     QStringLiteral("\nСохранённый список оставлен без изменений."));
}

} // namespace

Configuration::Configuration(const SettingsStore& store, QString iniFilePath)
    : m_store(store), m_iniFilePath(std::move(iniFilePath)) {}

ProgramSettings Configuration::LoadProgramSettings() const {
    ProgramSettings s;
    if (!m_store.hasProgramKey())
        return s;
    s.programKeyFound = true;
    s.HelpFile = m_store.programValue(QString::fromUtf16(setting::Help));
    s.CataloguePath = m_store.programValue(QString::fromUtf16(setting::Catalogue));
    s.CatalogueServer = m_store.programValue(QString::fromUtf16(setting::CatalogueServer));
    const QString work = m_store.programValue(QString::fromUtf16(setting::WorkFolder));
    if (work.isEmpty()) {
        // Never the root of the file system: the installation's own work folder.
        s.WorkFolder = defaultWorkFolder();
        QDir().mkpath(s.WorkFolder);
    } else {
        s.WorkFolder = work + u'/';
    }
    return s;
}

InstalledFlags Configuration::DetectInstalledClassifiers() const {
    InstalledFlags flags{};
    for (int i = 0; i < ClassifierCount; ++i)
        flags[i] = m_store.hasClassifier(classifierInfo(i).TableName);
    return flags;
}

QString Configuration::ReadClassifierSetting(const QString& table, const QString& name) const {
    return m_store.classifierValue(table, name);
}

ClassifierChoice Configuration::ChooseClassifier(const InstalledFlags& installed) const {
    ClassifierChoice c;
    c.IniFilePath = m_iniFilePath;
    if (QFile::exists(m_iniFilePath) && readWorkState(installed, c))
        return c;
    for (int i = 0; i < ClassifierCount; ++i) {
        if (!installed[i])
            continue;
        const QString table = classifierInfo(i).TableName;
        const QString path = ReadClassifierSetting(table, QStringLiteral("Path"));
        if (!path.isEmpty()) {
            c.ClassifierTable = table;
            c.DatabasePath = path;
            break;
        }
    }
    return c;
}

// True when Doda.ini names a usable classifier. Deletes it only when it was read and
// names none: a file that could not be read may hold the only copy of a long list.
bool Configuration::readWorkState(const InstalledFlags& installed, ClassifierChoice& c) const {
    IniFile ini = workStateFile(m_iniFilePath);
    QString reason;
    if (!ini.load(&reason)) {
        reportKeptWorkState(m_iniFilePath, reason);
        return false;
    }
    const QString section = workSection();
    c.ClassifierTable = ini.text(section, QStringLiteral("Base"));
    c.UnmarkedCodes = ini.text(section, QStringLiteral("List"));
    c.MarkedCodes = ini.text(section, QStringLiteral("Select"));
    // A value cut short by an INI reader is read again whole.
    if (!c.UnmarkedCodes.isEmpty() && !c.UnmarkedCodes.endsWith(u')'))
        c.UnmarkedCodes = LongValueScan(m_iniFilePath, QStringLiteral("List"));
    if (!c.MarkedCodes.isEmpty() && !c.MarkedCodes.endsWith(u')'))
        c.MarkedCodes = LongValueScan(m_iniFilePath, QStringLiteral("Select"));
    const int index = findClassifier(c.ClassifierTable);
    if (!c.ClassifierTable.isEmpty() && index >= 0 && installed[index]) {
        c.DatabasePath = ReadClassifierSetting(c.ClassifierTable, QStringLiteral("Path"));
        c.WorkStateRead = !c.DatabasePath.isEmpty();
        if (c.WorkStateRead)
            return true;
    }
    c.ClassifierTable.clear();
    c.DatabasePath.clear();
    if (!m_store.readError().isEmpty()) {
        // Without the settings no classifier looks installed; that says nothing about
        // the one Doda.ini names.
        reportKeptWorkState(m_store.path(), m_store.readError());
        return false;
    }
    // Names no usable classifier: forget it and take the first installed one.
    QFile::remove(m_iniFilePath);
    return false;
}

bool Configuration::WorkStateContent(const QString& table, const QString& unmarked,
                                     const QString& marked, QByteArray& content,
                                     QString* error) const {
    IniFile ini = workStateFile(m_iniFilePath);
    QString reason;
    if (!ini.load(&reason)) {
        if (error)
            *error = unreadable(m_iniFilePath, reason);
        return false;
    }
    const QString section = workSection();
    ini.eraseSection(section);
    ini.setValue(section, QStringLiteral("Base"), table);
    ini.setValue(section, QStringLiteral("List"), unmarked);
    ini.setValue(section, QStringLiteral("Select"), marked);
    content = ini.encoded();
    return true;
}

bool Configuration::SaveWorkState(const QString& table, const QString& unmarked,
                                  const QString& marked, QString* error) const {
    QByteArray content;
    return WorkStateContent(table, unmarked, marked, content, error) &&
           SafeFileWriter::writeFile(m_iniFilePath, content, error);
}

QString Configuration::LongValueScan(const QString& filePath, const QString& key) {
    QFile f(filePath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder dec("windows-1251");
    const QString text = dec(f.readAll());
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.contains(key, Qt::CaseSensitive)) {
            const qsizetype eq = line.indexOf(u'=');
            return eq < 0 ? QString() : line.mid(eq + 1).toString();
        }
    }
    return {};
}

} // namespace zedo
