/*
 * Carries out the administrative command-line actions. Each run function takes an AdminInvocation,
 * writes to its out and err streams, and returns an exit code that is 0 on success. Most of them
 * first load the settings through loadSettings, then drive an Installer whose log, and either its
 * error or the settings path, is printed by finish. An import first goes through readEditionFiles,
 * which may convert a publisher's files into a temporary folder. When an older edition is
 * installed and can be read, the import is also compared with it row by row through
 * ClassifierDiff. Only generate works without settings.
 */
#include "tools/AdminActions.h"

#include "platform/ConfigFolder.h"
#include "platform/ProgramData.h"
#include "platform/SettingsStore.h"
#include "tools/AdminCommand.h"
#include "tools/CatalogueActions.h"
#include "tools/ClassifierDiff.h"
#include "tools/DiffCommand.h"
#include "tools/Generator.h"
#include "tools/Installer.h"
#include "tools/ListCheck.h"
#include "tools/ListsCommand.h"
#include "tools/OfficialFormat.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTextStream>
#include <functional>

namespace zedo {

namespace {

// Installing copies the help pages; without them the program would open an empty
// help folder, so a source without its start page is refused before anything changes.
bool checkHelpSource(const AdminInvocation& call, const QString& folder) {
    // An empty folder is refused as well, and the message then names an empty path.
    if (!folder.isEmpty() &&
        QFileInfo(QDir(folder).filePath(QStringLiteral("index.html"))).isFile())
        return true;
    call.failure(
        QStringLiteral("справка не найдена: %1 (нет index.html); укажите --help-dir").arg(folder));
    return false;
}

QString helpSource(const AdminInvocation& call) {
    // --help-dir, when given, overrides the default from ProgramData.
    return call.value(QStringLiteral("help-dir"), ProgramData::helpSource());
}

QString dataDir(const AdminInvocation& call) {
    return call.value(QStringLiteral("data-dir"), Installer::defaultDataDir());
}

// The installer's log and the lines given, then its error or where the settings are.
int finish(const AdminInvocation& call, const Installer& installer, bool ok,
           const QStringList& more = {}) {
    for (const QString& line : installer.log())
        call.out << line << "\n";
    for (const QString& line : more)
        call.out << line << "\n";
    // On failure the exit code is whatever call.failure returns, and the settings path is printed
    // only on success.
    if (!ok)
        return call.failure(installer.error());
    call.out << "Настройки: " << settingsFilePath() << "\n";
    return 0;
}

// Each --aux must look like TABLE=FILE and is split at the first '=', so "T=a=b" maps T to "a=b".
// One spec without '=' fails the whole parse, and a repeated table keeps its last file.
bool parseAuxiliary(const AdminInvocation& call, QMap<QString, QString>& aux) {
    for (const QString& spec : call.options.values(QStringLiteral("aux"))) {
        if (!spec.contains(u'='))
            return false;
        aux.insert(spec.section(u'=', 0, 0), spec.section(u'=', 1));
    }
    return true;
}

} // namespace

// The config folder is created before the settings are read. Either failure is reported here, and
// the callers then return 1.
bool loadSettings(const AdminInvocation& call, SettingsStore& settings) {
    if (!ensureConfigFolder()) {
        call.failure(
            QStringLiteral("%1: не удалось создать папку конфигурации").arg(configFolder()));
        return false;
    }
    if (!settings.load()) {
        call.failure(QStringLiteral("%1: не удалось прочитать").arg(settingsFilePath()));
        return false;
    }
    return true;
}

namespace {

// install and demo: the help pages checked, then the installer's step on the settings.
int installing(const AdminInvocation& call,
               const std::function<bool(Installer&, const QString& help)>& step) {
    const QString help = helpSource(call);
    // The help source is checked before any settings are loaded or written, so a refusal changes
    // nothing.
    if (!checkHelpSource(call, help))
        return 1;
    SettingsStore settings(settingsFilePath());
    if (!loadSettings(call, settings))
        return 1;
    Installer installer(settings, dataDir(call));
    const bool ok = step(installer, help);
    return finish(call, installer, ok);
}

// A publisher's files (the arguments after the table) put into the program's own
// CSV shape in `folder`: csv becomes the converted file and edition what the files
// say of themselves. 0, or the exit code of a refusal; its errors name the
// publisher's file and line.
int convertOfficial(const AdminInvocation& call, const QTemporaryDir& folder, QString& csv,
                    std::optional<ClassifierEdition>& edition) {
    const QString& table = call.arguments[0];
    // The format is guessed from the path in csv, which the caller has set to the first source
    // file. --format overrides that guess, and an unknown format name is a usage error.
    OfficialFormat::Kind format = OfficialFormat::detect(csv);
    if (call.options.isSet(QStringLiteral("format")) &&
        !OfficialFormat::fromName(call.value(QStringLiteral("format")), format))
        return call.usageError(
            QStringLiteral("после --format нужно csv, okved-rosstat, okpd-xml или tnved"));
    const QStringList sources = call.arguments.mid(1);
    if (sources.size() > 1 && !OfficialFormat::isDated(format))
        return call.usageError(QStringLiteral("несколько файлов загружаются только для ТН ВЭД "
                                              "(TNVED1.TXT … TNVED4.TXT)"));
    // The date defaults to today. An explicit --date must parse as dd.MM.yyyy and is accepted only
    // for a dated format.
    QDate date = QDate::currentDate();
    if (call.options.isSet(QStringLiteral("date"))) {
        date = QDate::fromString(call.value(QStringLiteral("date")), QStringLiteral("dd.MM.yyyy"));
        if (!date.isValid() || !OfficialFormat::isDated(format))
            return call.usageError(
                QStringLiteral("--date ДД.ММ.ГГГГ задается только для файлов ТН ВЭД"));
    }
    // The program's own CSV needs no conversion: csv stays as it is and edition stays unset.
    if (format == OfficialFormat::Kind::OwnCsv)
        return 0;
    edition = OfficialFormat::editionOf(format, sources, date);
    // The table argument must be the one this format loads into.
    if (table != OfficialFormat::table(format))
        return call.usageError(
            QStringLiteral("%1 — %2, он загружается в таблицу %3")
                .arg(csv, OfficialFormat::title(format), OfficialFormat::table(format)));
    if (!folder.isValid())
        return call.failure(folder.errorString());
    const QString own = folder.filePath(table + QStringLiteral(".csv"));
    QString problem;
    if (!OfficialFormat::convert(format, sources, date, own, &problem))
        return call.failure(problem);
    // From here on csv names the converted file. readEditionFiles detects a conversion by this
    // change of path.
    csv = own;
    return 0;
}

} // namespace

int runInstall(const AdminInvocation& call) {
    return installing(
        call, [](Installer& installer, const QString& help) { return installer.install(help); });
}

// --encoding is checked first. The first source then becomes files.csv and is passed to
// convertOfficial, which may replace it.
int readEditionFiles(const AdminInvocation& call, EditionFiles& files) {
    if (call.options.isSet(QStringLiteral("encoding")) &&
        !CsvReader::encodingFromName(call.options.value(QStringLiteral("encoding")),
                                     files.encoding))
        return call.usageError(QStringLiteral("после --encoding нужно utf-8 или windows-1251"));
    files.csv = call.arguments[1];
    if (const int code = convertOfficial(call, files.converted, files.csv, files.edition);
        code != 0)
        return code;
    // What the conversion wrote is in the program's own encoding.
    if (files.csv != call.arguments[1])
        files.encoding = CsvReader::Encoding::Utf8;
    return 0;
}

int runImport(const AdminInvocation& call) {
    QMap<QString, QString> aux;
    // The steps run in order: the aux files are parsed, then the edition files are read or
    // converted, then the settings are loaded. The install happens only after checkImport has
    // succeeded.
    if (!parseAuxiliary(call, aux))
        return call.usageError(QStringLiteral("после --aux нужно ТАБЛИЦА=ФАЙЛ.csv"));
    const QString& table = call.arguments[0];
    const QString doc = call.value(QStringLiteral("doc"));
    EditionFiles files;
    if (const int code = readEditionFiles(call, files); code != 0)
        return code;
    const QString& csv = files.csv;

    SettingsStore settings(settingsFilePath());
    if (!loadSettings(call, settings))
        return 1;
    Installer installer(settings, dataDir(call));
    // An import that cannot succeed installs nothing either.
    if (!installer.checkImport(table, csv, aux, doc))
        return call.failure(installer.error());
    // Without a program key there is no installation yet, so one is made before the first import.
    if (!settings.hasProgramKey()) {
        const QString help = helpSource(call);
        if (!checkHelpSource(call, help))
            return 1;
        if (!installer.install(help))
            return call.failure(installer.error());
    }
    installer.setCsvEncoding(files.encoding);
    if (files.edition)
        installer.setEdition(*files.edition);
    // What the new edition changes is counted while it is read, against the rows of
    // the database it replaces, read before that is gone.
    ClassifierDiff diff;
    QString unread;
    // A comparison needs the database file registered under Path to exist and to be readable. When
    // it cannot be read, unread holds the reason and the import still goes ahead.
    const bool installedBefore =
        QFileInfo(settings.classifierValue(table, QStringLiteral("Path"))).isFile();
    const bool comparing =
        installedBefore && readInstalledClassifier(settings, table, diff, unread);
    if (comparing) {
        // The observer receives every row read from the new edition. diff is captured by
        // reference, which is valid because it outlives importClassifier.
        diff.expectEditionBytes(QFileInfo(csv).size());
        installer.setRowObserver(
            [&diff](QByteArrayView code, QByteArrayView name, QByteArrayView parent) {
                diff.addEdition(code, name, parent);
            });
    }
    const bool ok = installer.importClassifier(table, csv, aux, doc);
    QStringList changes;
    // When the import succeeded against an existing database, the output ends with either the
    // change counts or the reason they are missing.
    if (ok && comparing) {
        diff.compare();
        changes << QStringLiteral("Против прежней редакции:");
        for (const QString& line : diff.counts())
            changes << QStringLiteral("  ") + line;
    } else if (ok && installedBefore) {
        changes << QStringLiteral("Изменения не подсчитаны: ") + unread;
    }
    return finish(call, installer, ok, changes);
}

int runDemo(const AdminInvocation& call) {
    // The demo folder is checked before installing, so a missing folder changes nothing.
    const QString demoDir = call.value(QStringLiteral("demo-dir"), ProgramData::demoSource());
    if (demoDir.isEmpty() || !QDir(demoDir).exists())
        return call.usageError(
            QStringLiteral("папка демонстрационных данных не найдена: %1").arg(demoDir));
    return installing(call, [&](Installer& installer, const QString& help) {
        return installer.demo(demoDir, help);
    });
}

// The installation, the catalogue and every registered classifier database; 0 when
// the installation is there and all of them answer.
int runStatus(const AdminInvocation& call) {
    SettingsStore settings(settingsFilePath());
    if (!loadSettings(call, settings))
        return 1;
    const Installer installer(settings, dataDir(call));
    const bool usable = installer.hasUsableInstallation();
    call.out << (usable ? "Установка найдена: " : "Установки нет: ") << settingsFilePath() << "\n";
    // A catalogue that does not answer makes the program unusable as much as a
    // damaged database does.
    const bool catalogueAnswers = reportCatalogue(settings, call.out, call.err);
    int damaged = 0;
    for (const Installer::ClassifierHealth& c : installer.checkClassifiers()) {
        if (c.problem.isEmpty()) {
            call.out << c.table << ": в порядке (" << c.path << ")\n";
            if (!c.edition.isEmpty())
                call.out << "  " << c.edition << "\n";
        } else {
            call.out << c.table << ": ПОВРЕЖДЕНА — " << c.problem << " (" << c.path << ")\n";
            ++damaged;
        }
    }
    // The count of damaged databases is reported here. The exit code still comes from the final
    // line, which also takes the installation and the catalogue into account.
    if (damaged > 0)
        call.failure(QStringLiteral("повреждённых баз классификаторов: %1").arg(damaged));
    return usable && catalogueAnswers && damaged == 0 ? 0 : 1;
}

// Writes a file only: no installation and no settings are needed.
int runGenerate(const AdminInvocation& call) {
    bool rowsOk = false;
    bool seedOk = false;
    // --rows is required and must be a number. --seed defaults to 1, and a negative or non-numeric
    // seed makes the toULongLong conversion fail.
    const int rows = call.value(QStringLiteral("rows")).toInt(&rowsOk);
    const quint64 seed =
        call.value(QStringLiteral("seed"), QStringLiteral("1")).toULongLong(&seedOk);
    const QString outPath = call.value(QStringLiteral("out"));
    if (!rowsOk || outPath.isEmpty())
        return call.usageError(QStringLiteral("generate ожидает --rows ЧИСЛО --out ФАЙЛ.csv"));
    if (!seedOk)
        return call.usageError(QStringLiteral("--seed ожидает неотрицательное число"));
    Generator generator(rows, seed);
    if (!generator.write(outPath))
        return call.failure(generator.error());
    QStringList perLevel;
    // The per-level counts are printed joined with '/', together with the parent that has the most
    // children.
    for (int n : generator.levelCounts())
        perLevel << QString::number(n);
    call.out << outPath << ": " << rows << " кодов, по уровням " << perLevel.join(u'/')
             << "; больше всего подчинённых у " << generator.widestParent() << ": "
             << generator.widestChildren() << "\n";
    return 0;
}

int runLists(const AdminInvocation& call) {
    SettingsStore settings(settingsFilePath());
    if (!loadSettings(call, settings))
        return 1;
    // With --check the lists are checked, otherwise they are listed. Both work on the folder or
    // list given as the first argument.
    if (call.options.isSet(QStringLiteral("check")))
        return ListCheck(settings).run(call.arguments[0], call.out, call.err);
    return listSavedLists(call.arguments[0], settings, call.out, call.err);
}

int runRegisterLists(const AdminInvocation& call) {
    SettingsStore settings(settingsFilePath());
    if (!loadSettings(call, settings))
        return 1;
    // Registers the lists found at the first argument in the settings that were just loaded.
    return registerSavedLists(call.arguments[0], settings, call.out, call.err);
}

} // namespace zedo
