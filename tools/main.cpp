// zedo-admin: makes the installation the program reads: the catalogue, the work
// folder, ZEDO.ini and the classifier databases.
#include "core/ClassifierInfo.h"
#include "platform/ConfigFolder.h"
#include "platform/SettingsStore.h"
#include "tools/CsvReader.h"
#include "tools/Generator.h"
#include "tools/Installer.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QTextStream>

#ifndef ZEDO_DEMO_DIR
#define ZEDO_DEMO_DIR ""
#endif
#ifndef ZEDO_HELP_DIR
#define ZEDO_HELP_DIR ""
#endif

using namespace zedo;

namespace {

QTextStream& out() {
    static QTextStream s(stdout);
    return s;
}
QTextStream& err() {
    static QTextStream s(stderr);
    return s;
}

const char* const GeneralHelp = R"(zedo-admin — установка данных ZEDO

Использование: zedo-admin КОМАНДА [ПАРАМЕТРЫ]

Команды:
  install   создать каталог списков, рабочую папку и раздел [ZEDO] в ZEDO.ini
  import    построить базу классификатора из CSV-файла и зарегистрировать её
  demo      демонстрационная установка всех четырнадцати классификаторов
  status    проверить, есть ли пригодная установка (код возврата 0 — есть)
  generate  записать CSV-файл большого вымышленного классификатора для замеров

Общие параметры:
  --data-dir ПАПКА   папка данных (по умолчанию $ZEDO_DATA_DIR или ~/.local/share/zedo)
  --help             справка; "zedo-admin КОМАНДА --help" — справка по команде

Настройки пишутся в ZEDO.ini в папке конфигурации: $ZEDO_CONFIG_DIR,
иначе $XDG_CONFIG_HOME/zedo (~/.config/zedo).
)";

const char* const InstallHelp = R"(zedo-admin install [--data-dir ПАПКА] [--help-dir ПАПКА]

Создаёт папку данных, в ней базу каталога Catalog.db с таблицей Catalogue,
рабочую папку work и папку справки help (страницы копируются из --help-dir,
по умолчанию из исходных текстов программы), и записывает в раздел [ZEDO]
файла ZEDO.ini значения Help, Path (каталог) и Upgrade (рабочая папка).
Существующий каталог сохраняется.
)";

const char* const ImportHelp =
    R"(zedo-admin import ТАБЛИЦА ФАЙЛ.csv [--aux ТАБЛИЦА=ФАЙЛ.csv]... [--doc ФАЙЛ]
                  [--encoding windows-1251] [--data-dir ПАПКА]

Строит базу классификатора ТАБЛИЦА (одно из имён ниже) из CSV-файла в UTF-8 с
заголовком K_O_D,INTERPRET,REL_KOD,NUM_UR и столбцами описаний классификатора,
шифрует её паролем баз данных и регистрирует в разделе [ZEDO\ТАБЛИЦА] (Path, Help).
Вспомогательные таблицы (OK_P_ETKC, OK_P_OKZ, OK_D_KT, OK_D_OKZ, TNVD_UNIT,
TNVDR_UNIT) задаются параметром --aux. --doc задаёт файл документации классификатора.
--encoding windows-1251 читает файлы в кодировке Windows-1251 (по умолчанию utf-8).
Отвергаются: текст не в заданной кодировке, нулевой байт, кавычка внутри поля
без кавычек и текст после закрывающей кавычки, файл без кодов или без кодов
уровня 1, код выше уровня 1 без родителя, коды и родители с апострофом,
управляющими символами или символами вне Windows-1251, а также всё, что не
обычный файл (устройство, канал). При ошибке во входных данных сообщаются файл,
строка и причина, база не создаётся и ничего не регистрируется.

Таблицы и их столбцы описаний:
)";

const char* const DemoHelp =
    R"(zedo-admin demo [--data-dir ПАПКА] [--demo-dir ПАПКА] [--help-dir ПАПКА]

Выполняет install и импортирует все классификаторы из папки демонстрационных
данных (ТАБЛИЦА.csv, вспомогательные таблицы ИМЯ.csv, документация ТАБЛИЦА.html).
)";

const char* const StatusHelp = R"(zedo-admin status

Сообщает, есть ли установка с хотя бы одним классификатором, чья база на месте,
и проверяет базу каждого зарегистрированного классификатора: открывает её
паролем баз данных из настроек и проверяет все страницы. Повреждённой считается
база, которой нет, которая не открывается этим паролем или не проходит проверку.
Код возврата 0 — установка есть и все базы целы, 1 — установки нет или есть
повреждённые базы.
)";

const char* const GenerateHelp =
    R"(zedo-admin generate --rows ЧИСЛО --out ФАЙЛ.csv [--seed ЧИСЛО]

Записывает CSV-файл вымышленного классификатора OKVED из ЧИСЛА кодов (не меньше
100) для замеров скорости на больших данных: шесть уровней с кодами вида A, 01,
01.1, 01.11, 01.11.1, 01.11.11 (номера удлиняются, когда кодов много), названия
из экономических слов, описания GROUP_NAME примерно у трети кодов и ISKL у
седьмой части. Большинство кодов на нижнем уровне; у одного кода подгруппы
сотая часть всех кодов. Одно и то же --seed (по умолчанию 1) даёт тот же файл.
Файл загружается командой "zedo-admin import OKVED ФАЙЛ.csv".
)";

QString importHelp() {
    QString s = QString::fromUtf8(ImportHelp);
    for (const ClassifierInfo& info : classifiers()) {
        s += QStringLiteral("  %1 (%2): %3\n")
                 .arg(info.TableName, -8)
                 .arg(info.MenuName)
                 .arg(info.DescriptionColumns.isEmpty() ? QStringLiteral("—")
                                                        : info.DescriptionColumns.join(u','));
    }
    return s;
}

// The installation and every registered classifier database; 0 when all are sound.
int reportStatus(const Installer& installer) {
    const bool usable = installer.hasUsableInstallation();
    out() << (usable ? "Установка найдена: " : "Установки нет: ") << settingsFilePath() << "\n";
    int damaged = 0;
    for (const Installer::ClassifierHealth& c : installer.checkClassifiers()) {
        if (c.problem.isEmpty()) {
            out() << c.table << ": в порядке (" << c.path << ")\n";
        } else {
            out() << c.table << ": ПОВРЕЖДЕНА — " << c.problem << " (" << c.path << ")\n";
            ++damaged;
        }
    }
    if (damaged > 0)
        err() << "zedo-admin: повреждённых баз классификаторов: " << damaged << "\n";
    return usable && damaged == 0 ? 0 : 1;
}

int usageError(const QString& text) {
    err() << "zedo-admin: " << text << "\n"
          << "Справка: zedo-admin --help\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h")) {
        out() << QString::fromUtf8(GeneralHelp);
        return args.isEmpty() ? 2 : 0;
    }
    const QString command = args.takeFirst();
    const bool wantsHelp =
        args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"));

    QString dataDir = Installer::defaultDataDir();
    QString demoDir = QString::fromUtf8(ZEDO_DEMO_DIR);
    QString helpDir = QString::fromUtf8(ZEDO_HELP_DIR);
    QString docPath;
    QString rowsText;
    QString outPath;
    QString seedText = QStringLiteral("1");
    QMap<QString, QString> aux;
    CsvReader::Encoding encoding = CsvReader::Encoding::Utf8;
    QStringList positional;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&](QString& target) {
            if (i + 1 >= args.size())
                return false;
            target = args[++i];
            return true;
        };
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            continue;
        } else if (a == QLatin1String("--data-dir")) {
            if (!value(dataDir))
                return usageError(QStringLiteral("после --data-dir нужна папка"));
        } else if (a == QLatin1String("--demo-dir")) {
            if (!value(demoDir))
                return usageError(QStringLiteral("после --demo-dir нужна папка"));
        } else if (a == QLatin1String("--help-dir")) {
            if (!value(helpDir))
                return usageError(QStringLiteral("после --help-dir нужна папка"));
        } else if (a == QLatin1String("--doc")) {
            if (!value(docPath))
                return usageError(QStringLiteral("после --doc нужен файл"));
        } else if (a == QLatin1String("--rows")) {
            if (!value(rowsText))
                return usageError(QStringLiteral("после --rows нужно число кодов"));
        } else if (a == QLatin1String("--out")) {
            if (!value(outPath))
                return usageError(QStringLiteral("после --out нужен файл"));
        } else if (a == QLatin1String("--seed")) {
            if (!value(seedText))
                return usageError(QStringLiteral("после --seed нужно число"));
        } else if (a == QLatin1String("--encoding")) {
            QString name;
            if (!value(name) || !CsvReader::encodingFromName(name, encoding))
                return usageError(QStringLiteral("после --encoding нужно utf-8 или windows-1251"));
        } else if (a == QLatin1String("--aux")) {
            QString spec;
            if (!value(spec) || !spec.contains(u'='))
                return usageError(QStringLiteral("после --aux нужно ТАБЛИЦА=ФАЙЛ.csv"));
            aux.insert(spec.section(u'=', 0, 0), spec.section(u'=', 1));
        } else if (a.startsWith(QLatin1String("--"))) {
            return usageError(QStringLiteral("неизвестный параметр %1").arg(a));
        } else {
            positional << a;
        }
    }

    if (command == QLatin1String("install") && wantsHelp) {
        out() << QString::fromUtf8(InstallHelp);
        return 0;
    }
    if (command == QLatin1String("import") && wantsHelp) {
        out() << importHelp();
        return 0;
    }
    if (command == QLatin1String("demo") && wantsHelp) {
        out() << QString::fromUtf8(DemoHelp);
        return 0;
    }
    if (command == QLatin1String("status") && wantsHelp) {
        out() << QString::fromUtf8(StatusHelp);
        return 0;
    }

    if (command == QLatin1String("generate")) {
        if (wantsHelp) {
            out() << QString::fromUtf8(GenerateHelp);
            return 0;
        }
        bool rowsOk = false;
        bool seedOk = false;
        const int rows = rowsText.toInt(&rowsOk);
        const quint64 seed = seedText.toULongLong(&seedOk);
        if (!rowsOk || outPath.isEmpty() || !positional.isEmpty())
            return usageError(QStringLiteral("generate ожидает --rows ЧИСЛО --out ФАЙЛ.csv"));
        if (!seedOk)
            return usageError(QStringLiteral("--seed ожидает неотрицательное число"));
        // Writes a file only: no installation and no settings are needed.
        Generator generator(rows, seed);
        if (!generator.write(outPath)) {
            err() << "zedo-admin: " << generator.error() << "\n";
            return 1;
        }
        QStringList perLevel;
        for (int n : generator.levelCounts())
            perLevel << QString::number(n);
        out() << outPath << ": " << rows << " кодов, по уровням " << perLevel.join(u'/')
              << "; больше всего подчинённых у " << generator.widestParent() << ": "
              << generator.widestChildren() << "\n";
        return 0;
    }

    if (!ensureConfigFolder()) {
        err() << "zedo-admin: " << configFolder() << ": не удалось создать папку конфигурации\n";
        return 1;
    }
    SettingsStore settings(settingsFilePath());
    if (!settings.load()) {
        err() << "zedo-admin: " << settingsFilePath() << ": не удалось прочитать\n";
        return 1;
    }
    Installer installer(settings, dataDir);
    bool ok = false;
    if (command == QLatin1String("install")) {
        ok = installer.install(helpDir);
    } else if (command == QLatin1String("import")) {
        if (positional.size() != 2)
            return usageError(QStringLiteral("import ожидает ТАБЛИЦА ФАЙЛ.csv"));
        // An import that cannot succeed installs nothing either.
        if (!installer.checkImport(positional[0], positional[1], aux, docPath)) {
            err() << "zedo-admin: " << installer.error() << "\n";
            return 1;
        }
        if (!settings.hasProgramKey() && !installer.install(helpDir)) {
            err() << "zedo-admin: " << installer.error() << "\n";
            return 1;
        }
        installer.setCsvEncoding(encoding);
        ok = installer.importClassifier(positional[0], positional[1], aux, docPath);
    } else if (command == QLatin1String("demo")) {
        if (demoDir.isEmpty() || !QDir(demoDir).exists())
            return usageError(
                QStringLiteral("папка демонстрационных данных не найдена: %1").arg(demoDir));
        ok = installer.demo(demoDir, helpDir);
    } else if (command == QLatin1String("status")) {
        return reportStatus(installer);
    } else {
        return usageError(QStringLiteral("неизвестная команда %1").arg(command));
    }
    for (const QString& line : installer.log())
        out() << line << "\n";
    if (!ok) {
        err() << "zedo-admin: " << installer.error() << "\n";
        return 1;
    }
    out() << "Настройки: " << settingsFilePath() << "\n";
    return 0;
}
