/*
 * Builds the table of zedo-admin subcommands that help, parsing and dispatch all read. Each
 * command function returns an AdminCommand initialised positionally, in the struct's field order:
 * name, summary, arguments, option usage, long description, options, the least and most positional
 * arguments, and the handler. Options used by several commands come from small factory functions,
 * so every command shows the same name, text and value name for them. The long descriptions are
 * Russian raw strings turned into QString with fromUtf8, and import's text is extended with one
 * line per classifier. The table is a function-local static built on the first call, and
 * findAdminCommand returns pointers into it.
 */
#include "tools/AdminCommands.h"

#include "core/ClassifierInfo.h"
#include "tools/AdminActions.h"
#include "tools/CatalogueActions.h"
#include "tools/DiffCommand.h"

namespace zedo {

namespace {

// Shared by install, import, demo and status. The option carries only a name, a description and a
// value name; the fallback order the text describes is not applied anywhere in this table.
QCommandLineOption dataDirOption() {
    return {QStringLiteral("data-dir"),
            QStringLiteral("папка данных (по умолчанию $ZEDO_DATA_DIR, иначе "
                           "$XDG_DATA_HOME/zedo, иначе ~/.local/share/zedo)"),
            QStringLiteral("ПАПКА")};
}

// How import and diff read a publisher's files.
QCommandLineOption formatOption() {
    // Import and diff both list this factory, so their help describes --format identically.
    return {QStringLiteral("format"),
            QStringLiteral("формат файлов, если не узнавать его по содержимому: csv, "
                           "okved-rosstat, okpd-xml или tnved"),
            QStringLiteral("ФОРМАТ")};
}

// The value name ДД.ММ.ГГГГ is what the usage and option help show after --date.
QCommandLineOption dateOption() {
    return {QStringLiteral("date"),
            QStringLiteral("дата, на которую из файлов ТН ВЭД берутся действующие строки "
                           "(по умолчанию сегодня)"),
            QStringLiteral("ДД.ММ.ГГГГ")};
}

// Used by install, import and demo, the three commands whose help text says they copy help pages.
QCommandLineOption helpDirOption() {
    return {QStringLiteral("help-dir"),
            QStringLiteral("откуда копировать страницы справки программы; в папке должен быть "
                           "index.html (по умолчанию share/zedo/help рядом с программой)"),
            QStringLiteral("ПАПКА")};
}

// Raw string literals keep the help's line breaks exactly as written; each literal is converted
// with QString::fromUtf8 when its command entry is built.
const char* const InstallText =
    R"(Создаёт папку данных, в ней базу каталога Catalog.db с таблицей Catalogue,
рабочую папку work и папку справки help (страницы копируются из --help-dir,
по умолчанию из share/zedo/help рядом с программой), и записывает в раздел [ZEDO]
файла ZEDO.ini значения Help, Path (каталог) и Upgrade (рабочая папка).
Существующий каталог сохраняется. Если в папке справки нет index.html, команда
ничего не меняет и завершается с кодом 1.
)";

// The text ends with the heading of the table list, and importText appends the entries under it.
const char* const ImportText =
    R"(Строит базу классификатора ТАБЛИЦА (одно из имён ниже) из CSV-файла в UTF-8 с
заголовком K_O_D,INTERPRET,REL_KOD,NUM_UR и столбцами описаний классификатора,
шифрует её паролем баз данных и регистрирует в разделе [ZEDO\ТАБЛИЦА] (Path, Help).
Вспомогательные таблицы (OK_P_ETKC, OK_P_OKZ, OK_D_KT, OK_D_OKZ, TNVD_UNIT,
TNVDR_UNIT) задаются параметром --aux. --doc задаёт файл документации классификатора.
--encoding windows-1251 читает файлы в кодировке Windows-1251 (по умолчанию utf-8).
Отвергаются: текст не в заданной кодировке, нулевой байт, кавычка внутри поля
без кавычек и текст после закрывающей кавычки, файл без кодов или без кодов
уровня 1, код выше уровня 1 без родителя, коды и родители с апострофом,
управляющими символами, символом U+FEFF (метка BOM допустима только в начале
файла) или символами вне Windows-1251, а также всё, что не обычный файл
(устройство, канал). При ошибке во входных данных сообщаются файл,
строка и причина, база не создаётся и ничего не регистрируется.
Если установки ещё нет, сначала выполняется install (справка берётся из --help-dir).
В OKVED загружается и файл ОКВЭД2 в том виде, в каком его публикует Росстат
(Windows-1251, поля в кавычках через «;», без заголовка), в OKPD — файл XML ОКПД2
из открытых данных (элементы Kod, Nomdescr, Idx, Razdel, Name): формат узнаётся по
содержимому, родители и уровни выводятся из вида кода. В TNVD загружаются
справочные файлы ТН ВЭД (TNVED1.TXT … TNVED4.TXT, кодовая страница 866): строки,
действующие на дату --date ДД.ММ.ГГГГ (по умолчанию сегодня); разделы TNVED1 не
загружаются. Новая редакция ставится повторным import; что она меняет, заранее
показывает diff, а import поверх установленного классификатора называет число
добавленных, удалённых, переименованных и перемещённых кодов.

Таблицы и их столбцы описаний:
)";

// Only help text; the work is done by runDiff, which diffCommand takes from DiffCommand.h.
const char* const DiffText =
    R"(Сравнивает установленный классификатор ТАБЛИЦА с новой редакцией в ФАЙЛах и
ничего не меняет. Файлы читаются так же, как их читает import (те же форматы,
--format, --date, --encoding и те же отказы), но база не строится. Сначала
числа, затем списки: добавленные коды (есть только в новой редакции), удалённые
(есть только в установленной), переименованные (изменилось наименование) и
перемещённые (изменился родительский код). Код, у которого изменилось и то и
другое, есть в обоих списках. Коды сравниваются без учёта регистра букв.
С --csv выводится CSV в UTF-8 для программ: заголовок
CHANGE,K_O_D,INTERPRET_OLD,INTERPRET_NEW,REL_KOD_OLD,REL_KOD_NEW и по строке на
изменение; CHANGE — added, removed, renamed или moved; столбцы _OLD — значения
установленной редакции, _NEW — новой (пусто, если кода там нет).
Код возврата 0 — сравнение выполнено, 1 — файл отвергнут или база
классификатора не читается (или он не установлен), 2 — ошибка в команде.
)";

// Describes demo's exit codes 2 and 1; this table only shows them and enforces neither.
const char* const DemoText =
    R"(Выполняет install и импортирует все классификаторы из папки демонстрационных
данных (ТАБЛИЦА.csv, вспомогательные таблицы ИМЯ.csv, документация ТАБЛИЦА.html),
а затем сохраняет по нескольку списков и документ отчёта каждого классификатора.
По умолчанию данные берутся из share/zedo/demo рядом с программой, справка — из
share/zedo/help. Если папки демонстрационных данных нет, код возврата 2; если в
папке справки нет index.html — 1, и ничего не меняется.
)";

// Status takes no positional arguments, so the whole check is driven by the settings and data
// folder.
const char* const StatusText =
    R"(Сообщает, есть ли установка с хотя бы одним классификатором, чья база на месте,
и проверяет базу каждого зарегистрированного классификатора: открывает её
паролем баз данных из настроек и проверяет все страницы. Повреждённой считается
база, которой нет, которая не открывается этим паролем или не проходит проверку.
Называет каталог списков, который берёт программа: файл Catalog.db (значение Path)
или сервер PostgreSQL (значение Catalogue, без пароля), — и проверяет, что он
отвечает, с числом записей в нём.
Код возврата 0 — установка есть, каталог отвечает и все базы целы, 1 — установки
нет, каталог не отвечает или есть повреждённые базы.
)";

// The generated file is meant for the import command named at its end, so the two texts must agree
// on the table name.
const char* const GenerateText =
    R"(Записывает CSV-файл вымышленного классификатора OKVED из ЧИСЛА кодов (не меньше
100) для замеров скорости на больших данных: шесть уровней с кодами вида A, 01,
01.1, 01.11, 01.11.1, 01.11.11 (номера удлиняются, когда кодов много), названия
из экономических слов, описания GROUP_NAME примерно у трети кодов и ISKL у
седьмой части. Большинство кодов на нижнем уровне; у одного кода подгруппы
сотая часть всех кодов. Одно и то же --seed (по умолчанию 1) даёт тот же файл.
Файл загружается командой "zedo-admin import OKVED ФАЙЛ.csv". Настройки и
установка не нужны.
)";

// The same exit codes mean different things with and without --check, as the text spells out.
const char* const ListsText =
    R"(Показывает сохранённые списки папки (*.lst): классификатор, дату, комментарий,
число кодов и отмеченных, и будет ли файл внесён в каталог или пропущен и почему.
Ничего не меняет. Код возврата 3 — некоторые файлы были бы пропущены.
С --check проверяет списки установленных классификаторов против установленной
редакции: для каждого файла называет все его коды, которых в классификаторе нет
(например, после установки новой редакции). Каталог при этом не нужен. Код
возврата 1 — такие коды нашлись, 3 — некоторые файлы не проверены (не список,
классификатор не установлен), 0 — все коды на месте.
)";

// Long help for register-lists, whose exit code 3 matches the general help's meaning of files
// skipped.
const char* const RegisterListsText =
    R"(Вносит сохранённые списки папки в каталог: каждый годный файл один раз
(повторный запуск ничего не добавляет). Пропущенные файлы (не список,
классификатор не установлен) перечисляются с причиной; сами файлы не меняются.
Код возврата 3 — списки внесены, но некоторые файлы пропущены.
)";

// The connection string forms named here are the only ones the help promises for АДРЕС.
const char* const CatalogueInitText =
    R"(Готовит каталог сохранённых списков и отчётов на сервере PostgreSQL, общий для
нескольких пользователей: создаёт его таблицу, если её нет (повторный запуск
ничего не меняет), и сообщает, что каталог готов. АДРЕС — строка подключения
PostgreSQL: postgresql://сервер/база или host=сервер dbname=база. Пароля в ней
быть не должно (код возврата 2): он берётся из ~/.pgpass или PGPASSWORD. Если
сервер не отвечает, код возврата 1. С --set строка записывается в значение
Catalogue раздела [ZEDO] файла ZEDO.ini, и программа берёт каталог с сервера
(нужна установка); пустое значение Catalogue возвращает её к файлу Catalog.db.
)";

// Its source and destination each accept a file path or a connection string, so the command takes
// exactly two positional arguments.
const char* const CatalogueCopyText =
    R"(Копирует все записи каталога ОТКУДА в каталог КУДА в порядке их создания. Каждый
из них — путь к файлу каталога (Catalog.db) или строка подключения к серверу
PostgreSQL, как у catalogue-init. Каталог ОТКУДА не меняется. Запись, которая
уже есть в КУДА (тот же классификатор, папка, имя и расширение файла), не
копируется, а перечисляется ("уже есть в …"); остальные копируются. Всё
копируется одной транзакцией: при ошибке не копируется ничего. Файл КУДА, которого
нет, создаётся как новый каталог; существующий файл должен быть каталогом (с
таблицей Catalogue); каталог на сервере готовит catalogue-init. Код возврата 0 —
скопировано всё, 3 — скопировано, но часть записей уже была в КУДА, 1 — ошибка,
ничего не скопировано.
)";

// Appends one line per classifier to import's help. arg with width -8 left-aligns the table name
// in eight characters: "OKVED" becomes "OKVED" plus three spaces, and a name of eight or more
// characters is not padded at all. A classifier without description columns shows a dash instead
// of an empty list.
QString importText() {
    QString s = QString::fromUtf8(ImportText);
    for (const ClassifierInfo& info : classifiers()) {
        s += QStringLiteral("  %1 (%2): %3\n")
                 .arg(info.TableName, -8)
                 .arg(info.MenuName)
                 .arg(info.DescriptionColumns.isEmpty() ? QStringLiteral("—")
                                                        : info.DescriptionColumns.join(u','));
    }
    return s;
}

// Braces for arguments leave it empty, so synopsis gives "install [--data-dir ПАПКА] [--help-dir
// ПАПКА]". With 0 as both counts, runAdmin rejects any positional argument through countError.
AdminCommand installCommand() {
    return {QStringLiteral("install"),
            QStringLiteral("создать каталог списков, рабочую папку и раздел [ZEDO] в ZEDO.ini"),
            {},
            QStringLiteral("[--data-dir ПАПКА] [--help-dir ПАПКА]"),
            QString::fromUtf8(InstallText),
            {dataDirOption(), helpDirOption()},
            0,
            0,
            runInstall};
}

// Takes 2 to 5 positional arguments: the table and one to four files, as "ТАБЛИЦА ФАЙЛ..." names
// them. --aux and --doc are written inline because only import has them. The description is built
// by importText when the table is first made.
AdminCommand importCommand() {
    return {QStringLiteral("import"),
            QStringLiteral("построить базу классификатора из CSV-файла и зарегистрировать её"),
            QStringLiteral("ТАБЛИЦА ФАЙЛ..."),
            QStringLiteral(
                "[--aux ТАБЛИЦА=ФАЙЛ.csv]... [--doc ФАЙЛ] [--format ФОРМАТ] [--date ДД.ММ.ГГГГ] "
                "[--encoding utf-8|windows-1251] [--data-dir ПАПКА] [--help-dir ПАПКА]"),
            importText(),
            {{QStringLiteral("aux"),
              QStringLiteral("вспомогательная таблица классификатора и её CSV-файл; "
                             "параметр повторяется для каждой таблицы"),
              QStringLiteral("ТАБЛИЦА=ФАЙЛ.csv")},
             {QStringLiteral("doc"), QStringLiteral("страница документации классификатора"),
              QStringLiteral("ФАЙЛ")},
             formatOption(),
             dateOption(),
             {QStringLiteral("encoding"),
              QStringLiteral("кодировка CSV-файлов: utf-8 (по умолчанию) или windows-1251"),
              QStringLiteral("КОДИРОВКА")},
             dataDirOption(),
             helpDirOption()},
            2,
            5,
            runImport};
}

// Same counts as import. The encoding option is written inline because its description speaks of a
// single file. --csv has no value name, so it is a flag and its label shows no value.
AdminCommand diffCommand() {
    return {QStringLiteral("diff"),
            QStringLiteral("показать, что новая редакция меняет в установленном классификаторе"),
            QStringLiteral("ТАБЛИЦА ФАЙЛ..."),
            QStringLiteral("[--format ФОРМАТ] [--date ДД.ММ.ГГГГ] [--encoding utf-8|windows-1251] "
                           "[--csv]"),
            QString::fromUtf8(DiffText),
            {formatOption(),
             dateOption(),
             {QStringLiteral("encoding"),
              QStringLiteral("кодировка CSV-файла: utf-8 (по умолчанию) или windows-1251"),
              QStringLiteral("КОДИРОВКА")},
             {QStringLiteral("csv"), QStringLiteral("вывести изменения в CSV для программ")}},
            2,
            5,
            runDiff};
}

// --demo-dir exists only here; no positional argument is accepted.
AdminCommand demoCommand() {
    return {QStringLiteral("demo"),
            QStringLiteral("демонстрационная установка всех четырнадцати классификаторов"),
            {},
            QStringLiteral("[--data-dir ПАПКА] [--demo-dir ПАПКА] [--help-dir ПАПКА]"),
            QString::fromUtf8(DemoText),
            {dataDirOption(),
             {QStringLiteral("demo-dir"),
              QStringLiteral("папка демонстрационных данных (по умолчанию share/zedo/demo "
                             "рядом с программой)"),
              QStringLiteral("ПАПКА")},
             helpDirOption()},
            0,
            0,
            runDemo};
}

// The one option is the data folder, so "status" alone checks the default installation.
AdminCommand statusCommand() {
    return {QStringLiteral("status"),
            QStringLiteral("проверить установку, каталог и базы классификаторов (код "
                           "возврата 0 — всё в порядке)"),
            {},
            QStringLiteral("[--data-dir ПАПКА]"),
            QString::fromUtf8(StatusText),
            {dataDirOption()},
            0,
            0,
            runStatus};
}

// The usage line shows --rows and --out without brackets, but nothing in this entry makes them
// mandatory. The parser accepts the command without them.
AdminCommand generateCommand() {
    return {QStringLiteral("generate"),
            QStringLiteral("записать CSV-файл большого вымышленного классификатора для замеров"),
            {},
            QStringLiteral("--rows ЧИСЛО --out ФАЙЛ.csv [--seed ЧИСЛО]"),
            QString::fromUtf8(GenerateText),
            {{QStringLiteral("rows"), QStringLiteral("число кодов, не меньше 100"),
              QStringLiteral("ЧИСЛО")},
             {QStringLiteral("out"), QStringLiteral("файл, который будет записан"),
              QStringLiteral("ФАЙЛ.csv")},
             {QStringLiteral("seed"),
              QStringLiteral("начальное число случайной последовательности (по умолчанию 1)"),
              QStringLiteral("ЧИСЛО")}},
            0,
            0,
            runGenerate};
}

// Exactly one positional argument, the folder; --check is a flag.
AdminCommand listsCommand() {
    return {QStringLiteral("lists"),
            QStringLiteral("показать сохранённые списки папки и что с ними сделает register-lists"),
            QStringLiteral("ПАПКА"),
            QStringLiteral("[--check]"),
            QString::fromUtf8(ListsText),
            {{QStringLiteral("check"),
              QStringLiteral("назвать коды списков, которых нет в установленной редакции")}},
            1,
            1,
            runLists};
}

// No options of its own, so the parser knows only -h/--help, and synopsis is "register-lists
// ПАПКА".
AdminCommand registerListsCommand() {
    return {QStringLiteral("register-lists"),
            QStringLiteral("внести сохранённые списки папки в каталог"),
            QStringLiteral("ПАПКА"),
            {},
            QString::fromUtf8(RegisterListsText),
            {},
            1,
            1,
            runRegisterLists};
}

// Exactly one argument, the address; --set is a flag without a value.
AdminCommand catalogueInitCommand() {
    return {QStringLiteral("catalogue-init"),
            QStringLiteral("подготовить каталог списков на сервере PostgreSQL"),
            QStringLiteral("АДРЕС"),
            QStringLiteral("[--set]"),
            QString::fromUtf8(CatalogueInitText),
            {{QStringLiteral("set"),
              QStringLiteral("записать АДРЕС в значение Catalogue раздела [ZEDO] файла ZEDO.ini: "
                             "программа будет брать каталог с сервера")}},
            1,
            1,
            runCatalogueInit};
}

// Exactly two arguments; with no options of its own, only -h/--help is parsed.
AdminCommand catalogueCopyCommand() {
    return {QStringLiteral("catalogue-copy"),
            QStringLiteral("скопировать записи каталога из файла или с сервера в другой каталог"),
            QStringLiteral("ОТКУДА КУДА"),
            {},
            QString::fromUtf8(CatalogueCopyText),
            {},
            2,
            2,
            runCatalogueCopy};
}

} // namespace

// Built once on the first call, and C++ makes that static initialisation happen once even across
// threads. The vector is never changed afterwards, so pointers into it stay valid for the rest of
// the program. Its order is the order of the general help.
const std::vector<AdminCommand>& adminCommands() {
    static const std::vector<AdminCommand> commands{
        installCommand(),       importCommand(),       diffCommand(),  demoCommand(),
        statusCommand(),        generateCommand(),     listsCommand(), registerListsCommand(),
        catalogueInitCommand(), catalogueCopyCommand()};
    return commands;
}

// Linear search with an exact, case-sensitive comparison, so "Install" gives null, and runAdmin
// reports that as an unknown command.
const AdminCommand* findAdminCommand(const QString& name) {
    for (const AdminCommand& command : adminCommands()) {
        if (command.name == name)
            return &command;
    }
    return nullptr;
}

} // namespace zedo
