/*
 * Turns a zedo-admin command line into help text or a call of the command's handler. runAdmin
 * takes the first argument as the command or a help request. It looks the command up in the table
 * and scans the rest for -h/--help before anything is parsed. Otherwise it parses with the
 * command's own options plus help, then checks the count of positional arguments. Parse and count
 * errors are worded in Russian and return 2. Only a valid command line runs the staging journal's
 * recovery and then the handler. The help builders wrap all text to 80 columns in two aligned
 * columns.
 */
#include "tools/AdminRunner.h"

#include "platform/ConfigFolder.h"
#include "tools/AdminCommand.h"
#include "tools/AdminCommands.h"
#include "tools/StagingJournal.h"

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QTextStream>
#include <algorithm>

namespace zedo {

namespace {

// Labels longer than WidestLabel do not widen the label column; each of them is printed on a line
// of its own instead.
constexpr int HelpWidth = 80;
constexpr int WidestLabel = 28;

// Breaks text at spaces into lines of at most width characters (a longer word
// keeps its own line).
QStringList wrap(const QString& text, int width) {
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

// "  LABEL   description", the description wrapped and aligned after the labels.
QString twoColumns(const QList<QPair<QString, QString>>& rows) {
    // The label column is the longest label capped at 28, and the indent is 2 + width + 2. For
    // labels "install" (7) and "register-lists" (14), the width is 14, the indent 18, and
    // descriptions are wrapped to 62 characters.
    qsizetype labelWidth = 0;
    for (const auto& row : rows)
        labelWidth = std::max(labelWidth, std::min<qsizetype>(row.first.size(), WidestLabel));
    const qsizetype indent = 2 + labelWidth + 2;
    const QString pad(indent, u' ');
    QString s;
    for (const auto& [label, text] : rows) {
        s += QStringLiteral("  ") + label;
        const QStringList lines = wrap(text, int(HelpWidth - indent));
        // Only a label over the cap can exceed labelWidth; its description then starts on the next
        // line at the indent.
        if (label.size() > labelWidth)
            s += u'\n' + pad;
        else
            s += QString(indent - 2 - label.size(), u' ');
        s += lines.join(u'\n' + pad) + u'\n';
    }
    return s;
}

// The usage line wrapped between its parts, never inside a bracketed option.
QString usageLines(const QString& synopsis) {
    const QString head = QStringLiteral("Использование: zedo-admin ");
    QStringList parts;
    // Counts bracket depth so that spaces inside "[--data-dir ПАПКА]" do not split it. "install
    // [--data-dir ПАПКА] [--help-dir ПАПКА]" gives three parts.
    int depth = 0;
    QString part;
    for (const QChar c : synopsis) {
        if (c == u' ' && depth == 0) {
            parts << part;
            part.clear();
            continue;
        }
        depth += c == u'[' ? 1 : c == u']' ? -1 : 0;
        part += c;
    }
    parts << part;
    QString s = head;
    qsizetype lineLength = head.size();
    for (qsizetype i = 0; i < parts.size(); ++i) {
        // A part that would pass column 80 starts a new line indented by the head's length, so the
        // parts line up after "zedo-admin". A single part longer than the line is still kept
        // whole.
        if (i > 0 && lineLength + 1 + parts[i].size() > HelpWidth) {
            s += u'\n' + QString(head.size(), u' ');
            lineLength = head.size();
        } else if (i > 0) {
            s += u' ';
            ++lineLength;
        }
        s += parts[i];
        lineLength += parts[i].size();
    }
    return s + u'\n';
}

// Single-letter names get one dash, so the help option's label is "-h, --help".
QString optionLabel(const QCommandLineOption& option) {
    QStringList names;
    for (const QString& name : option.names())
        names << (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
    QString label = names.join(QStringLiteral(", "));
    if (!option.valueName().isEmpty())
        label += u' ' + option.valueName();
    return label;
}

QCommandLineOption helpOption() {
    return {{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("эта справка")};
}

const QCommandLineOption* optionNamed(const AdminCommand& command, const QString& name) {
    for (const QCommandLineOption& option : command.options) {
        if (option.names().contains(name))
            return &option;
    }
    return nullptr;
}

// The parser's complaint in the tool's own words; Qt's texts are English.
QString parseError(const QCommandLineParser& parser, const AdminCommand& command,
                   const QStringList& args) {
    // Only the first unknown option is named, even when several were given.
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString& name = unknown.first();
        return QStringLiteral("неизвестный параметр %1%2")
            .arg(name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--"), name);
    }
    // A value option takes whatever follows it, so only the last argument can lack one.
    const QString last = args.isEmpty() ? QString() : args.last();
    // Leading dashes are stripped, so "--date" is looked up as "date". A trailing "--date" then
    // reports "после --date нужно значение ДД.ММ.ГГГГ". Anything else falls back to Qt's own
    // English errorText.
    const QCommandLineOption* option =
        optionNamed(command, QString(last).remove(QRegularExpression(QStringLiteral("^-+"))));
    if (option && !option->valueName().isEmpty())
        return QStringLiteral("после %1 нужно значение %2").arg(last, option->valueName());
    return parser.errorText();
}

// Arguments after "--" are positional, so a "--help" there is not a help request.
bool asksForHelp(const QStringList& args) {
    for (const QString& a : args) {
        if (a == QLatin1String("--"))
            return false;
        if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            return true;
    }
    return false;
}

// helpCommand carries its own trailing space, or is empty for an unknown command, which then
// points to "zedo-admin --help".
int usageError(QTextStream& err, const QString& text, const QString& helpCommand) {
    err << "zedo-admin: " << text << "\n"
        << "Справка: zedo-admin " << helpCommand << "--help\n";
    return 2;
}

// Commands without positional arguments echo the extra arguments; the others restate the expected
// arguments from the table.
QString countError(const AdminCommand& command, const QStringList& positional) {
    if (command.maxArguments == 0)
        return QStringLiteral("%1 не принимает аргументов: %2")
            .arg(command.name, positional.join(u' '));
    return QStringLiteral("%1 ожидает %2").arg(command.name, command.arguments);
}

} // namespace

QString adminGeneralHelp() {
    QString s = QStringLiteral("zedo-admin — установка данных ZEDO\n\n"
                               "Использование: zedo-admin КОМАНДА [ПАРАМЕТРЫ]\n\nКоманды:\n");
    QList<QPair<QString, QString>> rows;
    for (const AdminCommand& command : adminCommands())
        rows.append({command.name, command.summary});
    s += twoColumns(rows);
    s += QStringLiteral(
        "\nСправка по команде: zedo-admin КОМАНДА --help\n\n"
        "Коды возврата: 0 — готово, 1 — операция не удалась, 2 — ошибка в командной\n"
        "строке, 3 — готово, но часть пропущена (файлы у lists и register-lists,\n"
        "записи, которые уже есть, у catalogue-copy).\n\n"
        "Настройки пишутся в ZEDO.ini в папке конфигурации: $ZEDO_CONFIG_DIR,\n"
        "иначе $XDG_CONFIG_HOME/zedo (~/.config/zedo). Подробно: man zedo-admin.\n");
    return s;
}

QString adminCommandHelp(const AdminCommand& command) {
    QString s = usageLines(command.synopsis()) + u'\n' + command.description +
                QStringLiteral("\nПараметры:\n");
    QList<QPair<QString, QString>> rows;
    for (const QCommandLineOption& option : command.options)
        rows.append({optionLabel(option), option.description()});
    const QCommandLineOption help = helpOption();
    rows.append({optionLabel(help), help.description()});
    return s + twoColumns(rows);
}

int runAdmin(const QStringList& args, QTextStream& out, QTextStream& err) {
    // No arguments at all still prints the general help, but returns 2 as a misuse; an explicit
    // help request returns 0.
    if (args.isEmpty() || args.first() == QLatin1String("--help") ||
        args.first() == QLatin1String("-h")) {
        out << adminGeneralHelp();
        return args.isEmpty() ? 2 : 0;
    }
    const AdminCommand* command = findAdminCommand(args.first());
    if (!command)
        return usageError(err, QStringLiteral("неизвестная команда %1").arg(args.first()), {});
    // The trailing space lets usageError append "--help" directly.
    const QString helpCommand = command->name + u' ';
    const QStringList rest = args.mid(1);
    // Checked before parsing, so a command's help is shown even when its other options are wrong
    // or incomplete.
    if (asksForHelp(rest)) {
        out << adminCommandHelp(*command);
        return 0;
    }
    QCommandLineParser parser;
    parser.addOptions(command->options);
    parser.addOption(helpOption());
    // QCommandLineParser treats the first element as the program name, so one is put before the
    // command's arguments.
    if (!parser.parse(QStringList{QStringLiteral("zedo-admin")} + rest))
        return usageError(err, parseError(parser, *command, rest), helpCommand);
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < command->minArguments || positional.size() > command->maxArguments)
        return usageError(err, countError(*command, positional), helpCommand);
    // Whatever command comes first after one that was killed half way finishes or
    // undoes that one's change of the installation.
    const QString recovered = StagingJournal::recover(settingsFilePath());
    // Recovery runs only after the command line has passed every check, and its message comes
    // before the handler's own output.
    if (!recovered.isEmpty())
        out << recovered << "\n";
    // AdminInvocation holds references to the parser and the streams, so it is valid only while
    // the handler runs.
    return command->run({command->name, parser, positional, out, err});
}

} // namespace zedo
