/*
 * Reads the installation's settings store and the last run's saved working state (the Windows-1251
 * INI section Work) to decide which classifier a run opens and with which code sets, and writes
 * that section back at exit. ChooseClassifier checks the installation first, then takes the
 * requested table, the table the plain file names, or the first installed classifier with a Path.
 * preferOwnState then swaps in the classifier's own state file when it is at least as new by
 * Generation. keepSavedList reports a problem and sets KeptReason, and later steps skip their own
 * reports once it is set. Saving builds the whole file with WorkStateContent, then writes it
 * through SafeFileWriter.
 */
#include "core/Configuration.h"

#include "platform/ConfigFolder.h"
#include "platform/DefaultSettings.h"
#include "platform/IniFile.h"
#include "platform/Platform.h"
#include "platform/SafeFileWriter.h"
#include "platform/SettingsStore.h"
#include "worklist/CodeSet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace zedo {

namespace {

const QString GenerationKey = QStringLiteral("Generation");

IniFile workStateFile(const QString& path) {
    // Every read and write of the work state uses this one constructor, so all of them share the
    // Windows-1251 encoding that LongValueScan also decodes with.
    return IniFile(path, IniFile::Encoding::Windows1251, true);
}

QString unreadable(const QString& path, const QString& reason) {
    return QStringLiteral("не удалось прочитать файл %1: %2")
        .arg(QDir::toNativeSeparators(path), reason);
}

// Reasons are built lowercase to fit inside longer messages; this raises the first letter when a
// reason starts a sentence. Empty text is returned unchanged.
QString firstUpper(QString text) {
    if (!text.isEmpty())
        text[0] = text[0].toUpper();
    return text;
}

// A missing, blank or non-numeric Generation gives 0, the same as a save that wrote none; " 17 "
// trims to 17.
qint64 generationOf(const IniFile& ini) {
    bool ok = false;
    const qint64 g =
        ini.text(Configuration::workSection(), GenerationKey).trimmed().toLongLong(&ok);
    return ok ? g : 0;
}

} // namespace

Configuration::Configuration(const SettingsStore& store, QString iniFilePath)
    : m_store(store), m_iniFilePath(std::move(iniFilePath)) {}

ProgramSettings Configuration::LoadProgramSettings() const {
    ProgramSettings s;
    // Without the program key the defaults come back: programKeyFound false and WorkFolder empty,
    // meaning the current folder.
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
        // The trailing slash lets callers append file names directly, so "C:/Work" becomes
        // "C:/Work/".
        s.WorkFolder = work + u'/';
    }
    return s;
}

InstalledFlags Configuration::DetectInstalledClassifiers() const {
    InstalledFlags flags{};
    // Flags are indexed in classifierInfo order, which is the index ClassifierIndexOf returns
    // elsewhere in this class.
    for (int i = 0; i < ClassifierCount; ++i)
        flags[i] = m_store.hasClassifier(classifierInfo(i).TableName);
    return flags;
}

QString Configuration::ReadClassifierSetting(const QString& table, const QString& name) const {
    return m_store.classifierValue(table, name);
}

ClassifierChoice Configuration::ChooseClassifier(const InstalledFlags& installed,
                                                 const QString& requested) const {
    ClassifierChoice c;
    c.IniFilePath = m_iniFilePath;
    // A broken installation is reported but does not stop the choice: a classifier still opens,
    // and KeptReason keeps its list from being saved.
    const QString broken = installationProblem();
    if (!broken.isEmpty())
        keepSavedList(c, broken);
    if (!requested.isEmpty()) {
        chooseRequested(installed, requested, c);
        return c;
    }
    // When the plain file is unreadable or names no usable classifier, readWorkState clears the
    // table but leaves its sets, and the loop below picks the classifier.
    if (QFileInfo::exists(m_iniFilePath) && readWorkState(m_iniFilePath, installed, c)) {
        preferOwnState(installed, c);
        return c;
    }
    // The first installed classifier in index order that has a non-empty Path wins.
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
    preferOwnState(installed, c);
    return c;
}

void Configuration::chooseRequested(const InstalledFlags& installed, const QString& table,
                                    ClassifierChoice& c) const {
    c.ClassifierTable = table;
    const int index = ClassifierIndexOf(table);
    // An unknown or uninstalled requested table keeps an empty DatabasePath.
    if (index >= 0 && installed[index])
        c.DatabasePath = ReadClassifierSetting(table, QStringLiteral("Path"));
    // Another classifier's plain pair is not this run's business: an exit save moves it
    // aside before putting this classifier's list there.
    if (!c.KeptReason.isEmpty() || !QFileInfo::exists(m_iniFilePath) ||
        savedTable(m_iniFilePath) != table) {
        preferOwnState(installed, c);
        return;
    }
    ClassifierChoice plain;
    plain.IniFilePath = m_iniFilePath;
    // Reading into a separate choice keeps the requested table and path when the read fails; only
    // the failure's reason is carried over.
    if (readWorkState(m_iniFilePath, installed, plain))
        c = plain;
    else
        c.KeptReason = plain.KeptReason;
    preferOwnState(installed, c);
}

void Configuration::preferOwnState(const InstalledFlags& installed, ClassifierChoice& c) const {
    if (!c.KeptReason.isEmpty() || ClassifierIndexOf(c.ClassifierTable) < 0)
        return;
    const QString own = classifierStatePath(m_iniFilePath, c.ClassifierTable);
    if (!QFileInfo::exists(own))
        return;
    ClassifierChoice o;
    o.IniFilePath = own;
    o.OwnState = true;
    if (!readWorkState(own, installed, o)) {
        // Its list stays for a later run that can read it, and is not replaced.
        c.KeptReason = o.KeptReason;
        return;
    }
    // An own file that names another table counts as damaged. Passing its path makes the message
    // say the saved list stays.
    if (o.ClassifierTable != c.ClassifierTable) {
        keepSavedList(c,
                      QStringLiteral("файл %1 поврежден: в нем указан классификатор «%2» вместо "
                                     "«%3»")
                          .arg(QDir::toNativeSeparators(own), o.ClassifierTable, c.ClassifierTable),
                      own);
        return;
    }
    // Ties go to the own state. Plain 5 and own 5 gives own; plain 6 and own 5 keeps plain. When
    // the plain pair was not read, the own state wins whatever its generation.
    if (!c.WorkStateRead || o.Generation >= c.Generation)
        c = o;
}

std::optional<QString> Configuration::savedTable(const QString& path, qint64* generation) {
    IniFile ini = workStateFile(path);
    if (!ini.load())
        return std::nullopt;
    if (generation)
        *generation = generationOf(ini);
    // Base is not validated here; callers compare it with a table name.
    return ini.text(workSection(), QStringLiteral("Base"));
}

QString Configuration::installationProblem() const {
    const QString settings = QDir::toNativeSeparators(m_store.path());
    // A read error takes precedence over a missing program section.
    if (!m_store.readError().isEmpty())
        return unreadable(m_store.path(), m_store.readError());
    if (m_store.hasProgramKey())
        return {};
    // Without [ZEDO] the work folder would be the current folder, and the list saved
    // at exit would be looked for and written wherever the program was started.
    if (!QFileInfo::exists(m_store.path()))
        return QStringLiteral("установка программы повреждена: файл настроек %1 не найден")
            .arg(settings);
    return QStringLiteral("установка программы повреждена: в файле настроек %1 нет раздела [%2]")
        .arg(settings, SettingsStore::programSection());
}

QString Configuration::unusableClassifier(const QString& path, const QString& table,
                                          const InstalledFlags& installed) const {
    const QString settings = QDir::toNativeSeparators(m_store.path());
    const QString doda = QDir::toNativeSeparators(path);
    const int index = ClassifierIndexOf(table);
    // The checks run in this order: no table, an unknown table, an uninstalled table, and finally
    // an installed one without a Path. The last is the only case left when readWorkState has no
    // database path.
    if (table.isEmpty())
        return QStringLiteral("файл %1 поврежден: в нем не указан классификатор").arg(doda);
    if (index < 0)
        return QStringLiteral("файл %1 поврежден: в нем указан неизвестный классификатор «%2»")
            .arg(doda, table);
    // Only a damaged ZEDO.ini loses the classifier whose list was saved: no command
    // takes a classifier out of an installation.
    if (!installed[index])
        return QStringLiteral("установка программы повреждена: в файле настроек %1 нет раздела "
                              "[%2] классификатора, список которого был сохранен")
            .arg(settings, SettingsStore::classifierSection(table));
    return QStringLiteral("установка программы повреждена: в файле настроек %1 не указан путь "
                          "к базе классификатора (Path в разделе [%2])")
        .arg(settings, SettingsStore::classifierSection(table));
}

void Configuration::keepSavedList(ClassifierChoice& c, const QString& reason,
                                  const QString& path) const {
    c.KeptReason = reason;
    // The message depends on whether the file exists: an existing list is said to stay unchanged,
    // otherwise the user is only told nothing will be saved.
    const QString outcome =
        QFileInfo::exists(path.isEmpty() ? m_iniFilePath : path)
            ? QStringLiteral("Сохраненный список оставлен без изменений; текущий список при "
                             "выходе сохранен не будет.")
            : QStringLiteral("Текущий список при выходе сохранен не будет.");
    // The reason and the outcome become two sentences: the reason is capitalised and ended with a
    // full stop, then the outcome follows on a new line.
    platform().error(firstUpper(reason) + QStringLiteral(".\n") + outcome);
}

// True when Doda.ini names a usable classifier. The file is never deleted: even when
// it names none, its sets may be the only copy of a long list.
bool Configuration::readWorkState(const QString& path, const InstalledFlags& installed,
                                  ClassifierChoice& c) const {
    c.IniFilePath = path;
    IniFile ini = workStateFile(path);
    QString reason;
    // Only the first problem of a run is reported; a reason already kept suppresses this one.
    if (!ini.load(&reason)) {
        if (c.KeptReason.isEmpty())
            keepSavedList(c, unreadable(path, reason), path);
        return false;
    }
    const QString section = workSection();
    c.ClassifierTable = ini.text(section, QStringLiteral("Base"));
    c.UnmarkedCodes = ini.text(section, QStringLiteral("List"));
    c.MarkedCodes = ini.text(section, QStringLiteral("Select"));
    c.Generation = generationOf(ini);
    // A value cut short by an INI reader is read again whole.
    if (!c.UnmarkedCodes.isEmpty() && !c.UnmarkedCodes.endsWith(u')'))
        c.UnmarkedCodes = LongValueScan(path, QStringLiteral("List"));
    if (!c.MarkedCodes.isEmpty() && !c.MarkedCodes.endsWith(u')'))
        c.MarkedCodes = LongValueScan(path, QStringLiteral("Select"));
    const int index = ClassifierIndexOf(c.ClassifierTable);
    if (index >= 0 && installed[index])
        c.DatabasePath = ReadClassifierSetting(c.ClassifierTable, QStringLiteral("Path"));
    // WorkStateRead depends only on having a database path, which means the named table is known,
    // installed and has a Path.
    c.WorkStateRead = !c.DatabasePath.isEmpty();
    if (c.WorkStateRead) {
        if (c.KeptReason.isEmpty())
            reportDamagedSets(c);
        return true;
    }
    if (c.KeptReason.isEmpty())
        keepSavedList(c, unusableClassifier(path, c.ClassifierTable, installed), path);
    // The sets already read stay.
    c.ClassifierTable.clear();
    return false;
}

// A set whose text is not whole (an apostrophe lost, a value cut) gives only a part of
// its codes: the user hears of it before the list is saved again.
void Configuration::reportDamagedSets(const ClassifierChoice& c) const {
    QStringList damaged;
    // Each of the two keys failing the check is named, in singular or plural wording.
    if (!CodeSet::isWellFormed(c.UnmarkedCodes))
        damaged << QStringLiteral("List");
    if (!CodeSet::isWellFormed(c.MarkedCodes))
        damaged << QStringLiteral("Select");
    if (damaged.isEmpty())
        return;
    const QString which =
        damaged.size() == 1
            ? QStringLiteral("в значении %1").arg(damaged[0])
            : QStringLiteral("в значениях %1").arg(damaged.join(QStringLiteral(" и ")));
    platform().error(QStringLiteral("Файл %1 поврежден: %2 нарушены скобки, апострофы или "
                                    "запятые между кодами.\nВзяты только коды, которые удалось "
                                    "разобрать.")
                         .arg(QDir::toNativeSeparators(c.IniFilePath), which));
}

bool Configuration::WorkStateContent(const QString& table, const QString& unmarked,
                                     const QString& marked, qint64 generation, QByteArray& content,
                                     QString* error) const {
    IniFile ini = workStateFile(m_iniFilePath);
    QString reason;
    if (!ini.load(&reason)) {
        if (error)
            *error = firstUpper(unreadable(m_iniFilePath, reason)) + u'.';
        return false;
    }
    const QString section = workSection();
    // Erasing the section first drops keys that are not rewritten, such as an old Generation when
    // generation is 0; other sections are kept as loaded.
    ini.eraseSection(section);
    ini.setValue(section, QStringLiteral("Base"), table);
    ini.setValue(section, QStringLiteral("List"), unmarked);
    ini.setValue(section, QStringLiteral("Select"), marked);
    if (generation != 0)
        ini.setValue(section, GenerationKey, QString::number(generation));
    // Nothing is written here; the caller or SaveWorkState writes the bytes.
    content = ini.encoded();
    return true;
}

qint64 Configuration::savedGeneration() const {
    IniFile ini = workStateFile(m_iniFilePath);
    return ini.load() ? generationOf(ini) : 0;
}

bool Configuration::SaveWorkState(const QString& table, const QString& unmarked,
                                  const QString& marked, QString* error) const {
    QByteArray content;
    // Passing 0 writes no Generation key. Short-circuiting means the file is not touched when its
    // present content cannot be loaded.
    return WorkStateContent(table, unmarked, marked, 0, content, error) &&
           SafeFileWriter::writeFile(m_iniFilePath, content, error);
}

QString Configuration::LongValueScan(const QString& filePath, const QString& key) {
    QFile f(filePath);
    // A file that cannot be opened yields an empty set for the caller.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringDecoder dec("windows-1251");
    const QString text = dec(f.readAll());
    // The match is a case-sensitive substring test on each line, and the first line containing the
    // key decides the result, even if that line has no "=".
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Removes the carriage return of CRLF endings so the value does not end in "\r".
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
