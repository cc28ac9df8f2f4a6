// zedo-admin's command line: the exit codes of its mistakes, the help generated
// from the table of commands, the refusal of a help folder without its start
// page, and the manual page kept in step with the table.
#include "tools/AdminCommands.h"
#include "support/AdminRun.h"
#include "support/TestInstallation.h"
#include "tools/AdminRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <gtest/gtest.h>
#include <map>

using namespace zedo;

namespace {

QString helpSource() {
    // ZEDO_DEMO_DATA is a build-time path; the help folder lies two levels above it, and cleanPath
    // resolves the "..".
    return QDir::cleanPath(QStringLiteral(ZEDO_DEMO_DATA "/../../help"));
}

// The manual page's subsections by their first word, troff's "\-" read as "-".
std::map<QString, QString> manualSections() {
    QFile file(QStringLiteral(ZEDO_MAN_PAGE));
    // EXPECT lets the run go on with an empty map, and the first command's ASSERT then fails.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << ZEDO_MAN_PAGE;
    const QString text = QString::fromUtf8(file.readAll()).replace(QStringLiteral("\\-"), "-");
    std::map<QString, QString> sections;
    QString* current = nullptr;
    for (const QString& line : text.split(u'\n')) {
        if (line.startsWith(QLatin1String(".SS "))) {
            // Example: a heading line .SS "import ТАБЛИЦА ФАЙЛ..." loses its ".SS " and quotes,
            // and its first word "import" becomes the key.
            const QString heading = line.mid(4).remove(u'"').trimmed();
            current = &sections[heading.section(u' ', 0, 0)];
        } else if (line.startsWith(QLatin1String(".SH "))) {
            // A top-level .SH heading ends the current subsection, so text after it belongs to no
            // command. Other lines are appended to the open subsection.
            current = nullptr;
        } else if (current) {
            *current += line + u'\n';
        }
    }
    return sections;
}

} // namespace

TEST(AdminCommandsTest, ManualPageDescribesEveryCommandAndItsOptions) {
    const std::map<QString, QString> sections = manualSections();
    // Every command needs its own .SS subsection, and that subsection must name each option's long
    // form.
    for (const AdminCommand& command : adminCommands()) {
        const auto section = sections.find(command.name);
        ASSERT_NE(section, sections.end()) << "no .SS " << command.name.toStdString();
        for (const QCommandLineOption& option : command.options) {
            // The last of the option's names is taken as its long form.
            const QString name = QStringLiteral("--") + option.names().last();
            EXPECT_TRUE(section->second.contains(name))
                << command.name.toStdString() << " " << name.toStdString();
        }
    }
    // And no page for a command the tool no longer has.
    for (const auto& [heading, body] : sections)
        EXPECT_NE(findAdminCommand(heading), nullptr) << heading.toStdString();
}

TEST(AdminCommandsTest, CommandLineMistakesAreUsageErrors) {
    // The csv path is only named, never created; the last check makes sure no case wrote it.
    QTemporaryDir dir;
    const QString csv = dir.filePath(QStringLiteral("big.csv"));
    struct Case {
        QStringList args;
        int code;
        QString stderrText; // empty: the general help on stdout
    };
    // An empty command line fails with 2 yet prints the general help, while --help and -h print it
    // with 0. Usage errors give 2, and an operation that fails after parsing gives 1.
    const Case cases[] = {
        {{}, 2, {}},
        {{QStringLiteral("--help")}, 0, {}},
        {{QStringLiteral("-h")}, 0, {}},
        {{QStringLiteral("frobnicate")}, 2, QStringLiteral("неизвестная команда frobnicate")},
        {{QStringLiteral("status"), QStringLiteral("--bogus")},
         2,
         QStringLiteral("неизвестный параметр --bogus")},
        // Options belong to their command: generate has no data folder.
        {{QStringLiteral("generate"), QStringLiteral("--data-dir"), dir.path()},
         2,
         QStringLiteral("неизвестный параметр --data-dir")},
        {{QStringLiteral("install"), QStringLiteral("--data-dir")},
         2,
         QStringLiteral("после --data-dir нужно значение ПАПКА")},
        {{QStringLiteral("import"), QStringLiteral("OKVED")},
         2,
         QStringLiteral("import ожидает ТАБЛИЦА ФАЙЛ...")},
        {{QStringLiteral("status"), QStringLiteral("extra")}, 2, QStringLiteral("extra")},
        {{QStringLiteral("lists")}, 2, QStringLiteral("lists ожидает ПАПКА")},
        {{QStringLiteral("register-lists"), QStringLiteral("a"), QStringLiteral("b")},
         2,
         QStringLiteral("register-lists ожидает ПАПКА")},
        {{QStringLiteral("import"), QStringLiteral("OKVED"), csv, QStringLiteral("--aux"),
          QStringLiteral("OK_D_KT")},
         2,
         QStringLiteral("после --aux нужно ТАБЛИЦА=ФАЙЛ.csv")},
        {{QStringLiteral("import"), QStringLiteral("OKVED"), csv, QStringLiteral("--encoding"),
          QStringLiteral("koi8-r")},
         2,
         QStringLiteral("utf-8 или windows-1251")},
        {{QStringLiteral("generate"), QStringLiteral("--rows"), QStringLiteral("many"),
          QStringLiteral("--out"), csv},
         2,
         QStringLiteral("generate ожидает --rows ЧИСЛО --out ФАЙЛ.csv")},
        {{QStringLiteral("generate"), QStringLiteral("--rows"), QStringLiteral("500")},
         2,
         QStringLiteral("generate ожидает --rows ЧИСЛО --out ФАЙЛ.csv")},
        {{QStringLiteral("generate"), QStringLiteral("--rows=500"), QStringLiteral("--out"), csv,
          QStringLiteral("--seed"), QStringLiteral("-1")},
         2,
         QStringLiteral("--seed ожидает неотрицательное число")},
        {{QStringLiteral("catalogue-init")}, 2, QStringLiteral("catalogue-init ожидает АДРЕС")},
        {{QStringLiteral("catalogue-copy"), csv},
         2,
         QStringLiteral("catalogue-copy ожидает ОТКУДА КУДА")},
        {{QStringLiteral("catalogue-copy"), csv, csv, csv},
         2,
         QStringLiteral("catalogue-copy ожидает ОТКУДА КУДА")},
        {{QStringLiteral("catalogue-init"), QStringLiteral("--set")},
         2,
         QStringLiteral("catalogue-init ожидает АДРЕС")},
        {{QStringLiteral("catalogue-init"), csv},
         2,
         QStringLiteral("ожидает строку подключения к серверу PostgreSQL")},
        // A password would sit in ZEDO.ini or in the shell's history: refused unasked.
        {{QStringLiteral("catalogue-init"), QStringLiteral("postgresql://anna:s3cret@db/zedo")},
         2,
         QStringLiteral("пароль в строке подключения не допускается")},
        {{QStringLiteral("catalogue-init"), QStringLiteral("host=db dbname=zedo password=s3cret"),
          QStringLiteral("--set")},
         2,
         QStringLiteral("пароль в строке подключения не допускается")},
        {{QStringLiteral("catalogue-copy"), csv,
          QStringLiteral("postgresql://anna:s3cret@db/zedo")},
         2,
         QStringLiteral("пароль в строке подключения не допускается")},
        {{QStringLiteral("catalogue-copy"), QStringLiteral("host=db password=s3cret dbname=zedo"),
          csv},
         2,
         QStringLiteral("пароль в строке подключения не допускается")},
        {{QStringLiteral("catalogue-copy"), csv, dir.filePath(QStringLiteral("./big.csv"))},
         2,
         QStringLiteral("один и тот же каталог")},
        // Well formed but too small: the operation itself fails.
        {{QStringLiteral("generate"), QStringLiteral("--rows"), QStringLiteral("10"),
          QStringLiteral("--out"), csv},
         1,
         QStringLiteral("zedo-admin: ")},
    };
    for (const Case& c : cases) {
        // Each failure is labelled with the arguments of its case.
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const AdminRun run = admin(c.args);
        EXPECT_EQ(run.code, c.code);
        // An empty expected text means the general help is on stdout and nothing is on stderr.
        // Otherwise stderr starts with the tool's name and holds the expected message.
        if (c.stderrText.isEmpty()) {
            EXPECT_TRUE(run.out.contains(QStringLiteral("Команды:"))) << run.out.toStdString();
            EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        } else {
            EXPECT_TRUE(run.err.startsWith(QStringLiteral("zedo-admin: ")));
            EXPECT_TRUE(run.err.contains(c.stderrText)) << run.err.toStdString();
        }
        // The password text in the connection strings must never be echoed in any output.
        EXPECT_FALSE((run.out + run.err).contains(QStringLiteral("s3cret")));
    }
    // Not even the well-formed generate case, which fails, leaves its output file behind.
    EXPECT_FALSE(QFile::exists(csv));
}

TEST(AdminCommandsTest, EachCommandHasItsOwnRussianHelp) {
    const QString general = admin({QStringLiteral("--help")}).out;
    for (const AdminCommand& command : adminCommands()) {
        SCOPED_TRACE(command.name.toStdString());
        // Each command appears in the general help on a line indented by two spaces and followed
        // by a space.
        EXPECT_TRUE(general.contains(QStringLiteral("  ") + command.name + u' '));
        // Help wins over whatever else is wrong on the line.
        const AdminRun run =
            admin({command.name, QStringLiteral("--bogus"), QStringLiteral("--help")});
        // --help still wins with an unknown option before it, exiting with 0.
        EXPECT_EQ(run.code, 0);
        // The usage line, however it is wrapped, then a blank line.
        EXPECT_EQ(run.out.section(QStringLiteral("\n\n"), 0, 0).simplified(),
                  QStringLiteral("Использование: zedo-admin ") + command.synopsis());
        for (const QCommandLineOption& option : command.options) {
            const QString label = QStringLiteral("--") + option.names().last();
            // Each option shows its long name with its value name.
            EXPECT_TRUE(run.out.contains(label + u' ' + option.valueName()));
            // Only the first three words of the description are compared, so a line break after
            // them still matches.
            EXPECT_TRUE(run.out.contains(option.description().section(u' ', 0, 2)));
        }
        EXPECT_TRUE(run.out.contains(QStringLiteral("-h, --help")));
        // The default English heading for options must not appear.
        EXPECT_FALSE(run.out.contains(QStringLiteral("Options:")));
    }
    // The classifiers and their description columns are listed with import.
    const AdminRun importHelp = admin({QStringLiteral("import"), QStringLiteral("-h")});
    EXPECT_TRUE(importHelp.out.contains(QStringLiteral("OKVED")));
    EXPECT_TRUE(importHelp.out.contains(QStringLiteral("TNVD")));
}

TEST(AdminCommandsTest, HelpFolderWithoutStartPageChangesNothing) {
    TestInstallation installation; // its own configuration folder, nothing installed
    QTemporaryDir empty;
    const QString csv = testData(QStringLiteral("OKVED.csv"));
    const QStringList refused[] = {
        {QStringLiteral("install"), QStringLiteral("--help-dir"), empty.path(),
         QStringLiteral("--data-dir"), installation.dataDir()},
        // import installs first when there is no installation yet.
        {QStringLiteral("import"), QStringLiteral("OKVED"), csv, QStringLiteral("--help-dir"),
         empty.path(), QStringLiteral("--data-dir"), installation.dataDir()},
        {QStringLiteral("demo"), QStringLiteral("--demo-dir"), QStringLiteral(ZEDO_DEMO_DATA),
         QStringLiteral("--help-dir"), empty.path(), QStringLiteral("--data-dir"),
         installation.dataDir()},
    };
    for (const QStringList& args : refused) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        const AdminRun run = admin(args);
        // Each refusal exits with 1, names the folder in its message, and creates neither the
        // settings file nor the data folder.
        EXPECT_EQ(run.code, 1);
        EXPECT_TRUE(run.err.contains(QStringLiteral("справка не найдена: ") + empty.path()))
            << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(installation.settingsPath()));
        EXPECT_FALSE(QFileInfo::exists(installation.dataDir()));
    }

    // With the real help folder, install succeeds, writes the settings and copies the start page
    // into the data folder.
    const AdminRun run =
        admin({QStringLiteral("install"), QStringLiteral("--help-dir"), helpSource(),
               QStringLiteral("--data-dir"), installation.dataDir()});
    EXPECT_EQ(run.code, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(installation.settingsPath()));
    EXPECT_TRUE(QFile::exists(installation.dataDir() + QStringLiteral("/help/index.html")));
}
