/*
 * Turns the command line into one StartRequest: open a classifier, let the user choose one, or
 * print text and exit with a code. parse tests help, version and list in that order before any
 * positional name, so the first of these that is present decides and the rest are ignored. A name
 * is resolved through classifierNamed and then checked against the installed flags. Nothing is
 * printed here: output and errors travel back in the request for the caller to write.
 */
#include "core/StartOptions.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>

namespace zedo {

namespace {

const QString HelpHint = QStringLiteral("Справка: zedo --help\n");

// True when at least one flag is set; a set with no flag set gives false.
bool anyInstalled(const InstalledFlags& installed) {
    return std::find(installed.begin(), installed.end(), true) != installed.end();
}

// Builds an Exit request; output stays empty unless given, so an error exit writes only to
// standard error.
StartRequest exitWith(int code, const QString& errors, const QString& output = {}) {
    StartRequest r;
    r.action = StartRequest::Action::Exit;
    r.exitCode = code;
    r.errors = errors;
    r.output = output;
    return r;
}

// The classifier named on the command line: unknown and not installed ones are told
// with the list of those that are.
StartRequest openNamed(const QString& name, const InstalledFlags& installed) {
    const int index = StartOptions::classifierNamed(name);
    // The index is tested before the flag is read, since -1 means the name matched nothing.
    if (index >= 0 && installed[index]) {
        StartRequest r;
        r.table = classifierInfo(index).TableName;
        return r;
    }
    QString text = index < 0
                       ? QStringLiteral("zedo: неизвестный классификатор «%1».\n").arg(name)
                       : QStringLiteral("zedo: классификатор %1 (%2) не установлен.\n")
                             .arg(classifierInfo(index).MenuName, classifierInfo(index).TableName);
    // A refusal lists what can be opened instead, or says that nothing is installed.
    text += anyInstalled(installed)
                ? QStringLiteral("Установлены:\n") + StartOptions::installedList(installed)
                : QStringLiteral("Не установлен ни один классификатор.\n");
    return exitWith(StartOptions::BadArguments, text);
}

} // namespace

StartRequest StartOptions::parse(const QStringList& arguments, const InstalledFlags& installed) {
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, {});
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")}, {});
    const QCommandLineOption list(QStringLiteral("list"), {});
    const QCommandLineOption choose(QStringLiteral("choose"), {});
    parser.addOptions({help, version, list, choose});
    if (!parser.parse(arguments)) {
        const QStringList unknown = parser.unknownOptionNames();
        // The unknown option is shown with its dashes: a one-letter name gets one dash and a
        // longer one two, so x gives -x and foo gives --foo; other parse errors use the parser's
        // own text.
        const QString what =
            unknown.isEmpty()
                ? parser.errorText()
                : QStringLiteral("неизвестный параметр «%1»")
                      .arg((unknown[0].size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) +
                           unknown[0]);
        StartRequest r = exitWith(BadArguments, QStringLiteral("zedo: %1.\n").arg(what) + HelpHint);
        r.unknownOption = !unknown.isEmpty();
        return r;
    }
    // Help wins over everything after it: zedo --list --help prints only the help.
    if (parser.isSet(help))
        return exitWith(0, {}, helpText());
    if (parser.isSet(version))
        return exitWith(0, {},
                        QStringLiteral("zedo %1\n").arg(QCoreApplication::applicationVersion()));
    if (parser.isSet(list)) {
        // --list ends the run even with a classifier named beside it, and with nothing installed
        // it fails with NoneInstalled instead of printing an empty list.
        if (!anyInstalled(installed))
            return exitWith(NoneInstalled,
                            QStringLiteral("Не установлен ни один классификатор.\n"));
        return exitWith(0, {}, installedList(installed));
    }
    const QStringList names = parser.positionalArguments();
    // Two names, or a name together with --choose, are refused: both zedo a b and zedo --choose
    // OKVED exit with BadArguments.
    if (names.size() > 1 || (parser.isSet(choose) && !names.isEmpty()))
        return exitWith(BadArguments,
                        QStringLiteral("zedo: укажите один классификатор или --choose.\n") +
                            HelpHint);
    if (parser.isSet(choose)) {
        StartRequest r;
        r.action = StartRequest::Action::Choose;
        return r;
    }
    return names.isEmpty() ? StartRequest{} : openNamed(names[0], installed);
}

int StartOptions::classifierNamed(const QString& name) {
    // Surrounding spaces are dropped, and the first index whose table name or menu name matches in
    // any letter case wins, so okved finds the same classifier as OKVED.
    const QString wanted = name.trimmed();
    for (int i = 0; i < ClassifierCount; ++i) {
        const ClassifierInfo& info = classifierInfo(i);
        if (wanted.compare(info.TableName, Qt::CaseInsensitive) == 0 ||
            wanted.compare(info.MenuName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString StartOptions::installedList(const InstalledFlags& installed) {
    QString text;
    for (int i = 0; i < ClassifierCount; ++i) {
        if (installed[i])
            text += QStringLiteral("%1 %2\n").arg(classifierInfo(i).TableName.leftJustified(9),
                                                  classifierInfo(i).MenuName);
    }
    return text;
}

QString StartOptions::helpText() {
    return QStringLiteral(
        "Использование: zedo [параметры] [классификатор]\n"
        "Просмотр и подбор кодов общероссийских классификаторов.\n"
        "\n"
        "Классификатор указывается именем таблицы (OKVED) или названием (ОКВЭД), в любом\n"
        "регистре; без него открывается классификатор последнего сеанса.\n"
        "\n"
        "Параметры:\n"
        "  --list         перечислить установленные классификаторы\n"
        "  --choose       выбрать классификатор в окне перед запуском\n"
        "  -h, --help     показать эту справку\n"
        "  -v, --version  показать версию программы\n");
}

} // namespace zedo
