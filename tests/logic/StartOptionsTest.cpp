/*
 * Tests StartOptions::parse, which turns the command line and the set of installed classifiers
 * into a StartRequest: open a named classifier, open the chooser, or exit with output, errors and
 * an exit code. Exit code 0 goes with --list, --help and version output. Code 1 goes with --list
 * when nothing is installed, and 2 with unknown or uninstalled classifiers and wrong arguments.
 * Error text begins with the program name; classifier errors end with the installed classifiers or
 * a note that none is installed.
 */
#include "core/StartOptions.h"

#include <gtest/gtest.h>

using namespace zedo;

namespace {

InstalledFlags installedOf(std::initializer_list<int> indexes) {
    // Value-initialized, so every classifier not listed counts as not installed.
    InstalledFlags flags{};
    for (int i : indexes)
        flags[i] = true;
    return flags;
}

const InstalledFlags ThreeInstalled =
    installedOf({classifier::Okved, classifier::Tnvd, classifier::Okpd});

StartRequest parse(const QStringList& args, const InstalledFlags& installed = ThreeInstalled) {
    // The program name is prepended as the first argument, and the error messages below begin with
    // it.
    return StartOptions::parse(QStringList{QStringLiteral("zedo")} + args, installed);
}

} // namespace

TEST(StartOptions, AClassifierIsNamedByItsTableOrItsRussianNameInAnyCase) {
    struct Case {
        const char* argument;
        const char* table;
    };
    // Table names and Russian names match whatever their letter case, Cyrillic included, and a
    // name with spaces arrives as one argument.
    for (const Case& c :
         {Case{"OKPD", "OKPD"}, Case{"okpd", "OKPD"}, Case{"Okved", "OKVED"}, Case{"ОКПД", "OKPD"},
          Case{"окпд", "OKPD"}, Case{"оКвЭд", "OKVED"}, Case{"тн вэд снг", "TNVD"}}) {
        SCOPED_TRACE(c.argument);
        const StartRequest r = parse({QString::fromUtf8(c.argument)});
        EXPECT_EQ(r.action, StartRequest::Action::Open);
        EXPECT_EQ(r.table, QString::fromUtf8(c.table));
    }
    // With no argument the request is still to open, with an empty table name.
    const StartRequest last = parse({});
    EXPECT_EQ(last.action, StartRequest::Action::Open);
    EXPECT_TRUE(last.table.isEmpty());
    EXPECT_EQ(parse({QStringLiteral("--choose")}).action, StartRequest::Action::Choose);
}

TEST(StartOptions, UnknownOrMissingClassifiersAreToldWithTheInstalledOnes) {
    // Each installed classifier is one line: the table name padded to a column, then the Russian
    // name.
    const QString installed = QStringLiteral("Установлены:\n"
                                             "OKVED     ОКВЭД\n"
                                             "TNVD      ТН ВЭД СНГ\n"
                                             "OKPD      ОКПД\n");
    struct Case {
        QStringList args;
        QString errors;
    };
    const Case cases[] = {
        {{QStringLiteral("ОКВЭД2")},
         QStringLiteral("zedo: неизвестный классификатор «ОКВЭД2».\n") + installed},
        // "ТН ВЭД" alone would be either of two classifiers.
        {{QStringLiteral("ТН ВЭД")},
         QStringLiteral("zedo: неизвестный классификатор «ТН ВЭД».\n") + installed},
        {{QStringLiteral("okp")},
         QStringLiteral("zedo: классификатор ОКП (OKP) не установлен.\n") + installed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const StartRequest r = parse(c.args);
        EXPECT_EQ(r.action, StartRequest::Action::Exit);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.errors, c.errors);
        EXPECT_TRUE(r.output.isEmpty());
    }
    // With nothing installed, the list is replaced by a line saying that no classifier is
    // installed.
    const StartRequest none = parse({QStringLiteral("OKVED")}, InstalledFlags{});
    EXPECT_EQ(none.exitCode, 2);
    EXPECT_EQ(none.errors, QStringLiteral("zedo: классификатор ОКВЭД (OKVED) не установлен.\n"
                                          "Не установлен ни один классификатор.\n"));
}

TEST(StartOptions, ListHelpVersionAndWrongArguments) {
    const StartRequest list = parse({QStringLiteral("--list")});
    EXPECT_EQ(list.action, StartRequest::Action::Exit);
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.output, QStringLiteral("OKVED     ОКВЭД\n"
                                          "TNVD      ТН ВЭД СНГ\n"
                                          "OKPD      ОКПД\n"));
    const StartRequest empty = parse({QStringLiteral("--list")}, InstalledFlags{});
    // Exit code 1 when there is nothing to list, unlike the 2 given for wrong arguments.
    EXPECT_EQ(empty.exitCode, 1);
    EXPECT_EQ(empty.errors, QStringLiteral("Не установлен ни один классификатор.\n"));

    const StartRequest help = parse({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.output, StartOptions::helpText());
    // The help text mentions every option.
    for (const char* option : {"--list", "--choose", "--help", "--version"})
        EXPECT_TRUE(help.output.contains(QLatin1String(option))) << option;
    // -v gives version output that starts with the program name and a space.
    EXPECT_TRUE(parse({QStringLiteral("-v")}).output.startsWith(QStringLiteral("zedo ")));

    struct Case {
        QStringList args;
        QString firstLine;
    };
    const Case wrong[] = {
        {{QStringLiteral("--lst")}, QStringLiteral("zedo: неизвестный параметр «--lst».")},
        {{QStringLiteral("-x")}, QStringLiteral("zedo: неизвестный параметр «-x».")},
        {{QStringLiteral("OKVED"), QStringLiteral("OKPD")},
         QStringLiteral("zedo: укажите один классификатор или --choose.")},
        {{QStringLiteral("--choose"), QStringLiteral("OKPD")},
         QStringLiteral("zedo: укажите один классификатор или --choose.")},
    };
    for (const Case& c : wrong) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const StartRequest r = parse(c.args);
        EXPECT_EQ(r.exitCode, 2);
        // Each wrong-argument error adds a line pointing to --help.
        EXPECT_EQ(r.errors, c.firstLine + QStringLiteral("\nСправка: zedo --help\n"));
        // The toolkit's own options are known only once the application takes them.
        EXPECT_EQ(r.unknownOption, c.args[0].startsWith(u'-') && c.args[0] != u"--choose");
    }
}
