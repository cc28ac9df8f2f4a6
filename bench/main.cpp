// zedo-bench: times the long steps of the working list on a large classifier,
// without a window, and reports the time and memory of each. Run by hand; the
// numbers depend on the machine and nothing here judges them.
#include "bench/AdminChild.h"
#include "bench/BareChild.h"
#include "bench/CatalogueBench.h"
#include "bench/CodePool.h"
#include "bench/EditionBench.h"
#include "bench/ListBench.h"
#include "bench/NamesPanelBench.h"
#include "bench/ReportBench.h"
#include "bench/SavedListsBench.h"
#include "bench/Scenario.h"
#include "bench/SearchBench.h"
#include "bench/TreeBench.h"
#include "bench/WindowBench.h"
#include "core/ClassifierDatabase.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "core/Session.h"
#include "platform/ConfigFolder.h"
#include "platform/DefaultSettings.h"
#include "platform/SettingsStore.h"
#include "search/NamesIndex.h"
#include "tools/Generator.h"
#include "tools/Installer.h"
#include "worklist/WorkingList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>

namespace zedo {

namespace {

using namespace bench;

constexpr int Classifier = classifier::Okved;
// Statements take the table name from the classifier table only.
const QString Table = classifierInfo(Classifier).TableName;
// Few marks as a part of the classifier: 10 000 of 500 000.
constexpr double FewMarksShare = 0.02;

// Printed as is by --help; it also lists every scenario line and explains the columns print()
// writes.
const char* const Help =
    R"(zedo-bench: times the working list on a large classifier, without a window

Usage:
  zedo-bench [--rows N] [--seed S]      generate N codes (default 500000), import, measure
  zedo-bench --sizes N1,N2,... [--seed S] the same for each size, to see how times grow
  zedo-bench --db PATH/OKVED.db [--password P]   measure an imported classifier
  zedo-bench --only catalogue [--pg CONNINFO]     the catalogue scenarios alone
  zedo-bench --only window [--rows N] [--seed S]  the window_* lines alone (and generate, import)

Each line: scenario, N (classifier size), time_ms (wall clock), peak_rss_MB (VmHWM,
reset before each scenario when the kernel allows), rss_after_MB (VmRSS after it),
cpu_ms (user + system time of the process), bare_ms, ratio, note.
bare_ms is the same work done by the engine alone on the same file, in a child process
of its own so that its memory never counts in a line's peak: raw calls with the
program's key and cache size, stock functions only (its LIKE and NOCASE fold ASCII
letters only). It runs once untimed, then timed, after the program step's own numbers
are taken. ratio = time_ms / bare_ms; "-" where there is no bare step.
Bare steps: step_down_* and rebuild_list, the list statement through a temporary table
of codes, every column read as text; delete_marked, the rebuild from the codes left;
search_part_first, stock LIKE '%text%' on the codes; search_names_first, a memmem scan
of all names case-folded into one buffer (loaded untimed), the least any search of names
can cost. bare_names_like: stock LIKE on the names, against search_names_first (time_ms
"-", ratio search_names_first / bare_ms; its peak, rss and cpu are the child's).
context_search_union: the same statement with stock LIKE.
The codes the lists are drawn from are held by the bench as one arena of UTF-8, shared
by the lines with and without a window.
The list scenarios use 40 % of N codes, step_down 0, 2 % and 40 % of N marks.
step_down_* and delete_marked also save the undo state (UndoEnabled = true);
undo_step_down and undo_delete_marked undo the step before them.
mark_all, invert, restore_marks, collect_code_sets, rebuild_list work on that list;
exit_snapshot_write writes it to Exit.db as at exit; exit_snapshot_load reads it back
into the list with nothing held (the rows held are forgotten first, as at a start).
exit_save_M is the whole exit save as the window's close runs it: the snapshot and
Doda.ini of the classifier's own pair, then the plain pair. start_restore_M is the next
start's restore of that save: a working list of its own on a fresh connection, nothing
held, the sets read from the saved Doda.ini, the list shown with its marks (the opening
of the connection is not timed). Both need the bench's own installation: not with --db.
delete_marked deletes the marked half of the list.
names_panel_fill_quick fills the names panel with a screenful from the middle of that list,
names_panel_fill_slow with the whole list and finds its last code's line;
names_panel_text is the whole panel as text, as printing and copying take it.
search_* find a code fragment and a text in the names: the first hit, F3 through the
list (_f3_list), F3 past it, each press adding a code (_f3_add_x5).
context_* search names and descriptions and apply the found codes to the list.
list_file_* write and read the list as a saved list file.
report_text builds the cells of a four-column report of the whole list;
report_workbook writes the same report as a workbook into the work folder.
tree_open builds the hierarchy tree's first level; tree_expand opens the widest branch.
day_of_lists_100xM loads 100 lists of M = N/10 codes drawn at random, one after
another as saved lists replace the working list, each with its undo state: its peak
shows whether the rows held stay bounded.
diff_1pct compares the installed classifier with a copy of its file in which every
hundredth code is renamed, removed or given a new sibling, as zedo-admin diff does;
its bare_ms is the reading of both sides alone (the table's codes, names and parents,
and the file read and checked as import reads it), so ratio = diff / read.
import_edition_1pct imports that copy as zedo-admin import over the installed
classifier does, counting the changes, into a data folder of its own. Both run in a
child process of their own, as zedo-admin does: every column of their lines is the
child's, so their peak is the command's, not the bench's.
catalogue_register_10000_* registers 10 000 saved lists one by one, as users save them;
catalogue_open_10000_* opens the catalogue window on them (the entries read, the model
filled, every cell read). _sqlite is the local file, _pg the server of --pg CONNINFO or,
without it, of $ZEDO_TEST_PG (a schema of its own, dropped afterwards); no server: the
file only. They run once after the sizes, or alone with --only catalogue.
window_* take steps above through the main window on the offscreen platform, from the key
event to the end of the window's first paint after it; each note names the line without a
window it compares with. window_step_down_M and window_undo_step_down_M: Enter on the
widest branch with M marks, Ctrl+Z (the branch stepped into once untimed before, without
marks, as step_down_0 comes before step_down_M); window_mark_all (keypad +), window_delete_marked
(Ctrl+Del, every other code marked) and window_undo_delete_marked on the list;
window_names_quick_* and window_names_slow_*: Down, then End, from the middle of the list
in each mode of the names panel; window_context_replace: "Заменить" in the context
search dialog after its search; window_repaint_M, the whole window painted again after a
key that changes nothing: what any step's paint costs at least. Over generated classifiers
only, not with --db; --only window runs them without the lines before them.
)";

// The classifier file and the key every step opens.
struct Source {
    QString database;
    QByteArray password;
};

// Generates and imports a classifier of `rows` codes into `root`; with `edition`, the
// edition lines on it too.
Source prepare(int rows, quint64 seed, const QString& root, Scenario& scenario, bool edition) {
    // The CSV lies inside the size's root folder and is removed once the import and edition lines
    // are done.
    const QString csv = root + QStringLiteral("/OKVED.csv");
    Generator generator(rows, seed);
    scenario.run(
        QStringLiteral("generate"),
        [&] {
            // A Failure unwinds run(), where the temporary folder's destructor removes the files.
            if (!generator.write(csv))
                throw Failure{generator.error()};
        },
        [&] { return QStringLiteral("CSV %1 MB").arg(fileMb(csv), 0, 'f', 1); });

    // The installation's own configuration, so that the user's is never touched.
    qputenv("ZEDO_CONFIG_DIR", QFile::encodeName(root + QStringLiteral("/config")));
    if (!ensureConfigFolder())
        throw Failure{configFolder() + QStringLiteral(": cannot create")};
    SettingsStore settings(settingsFilePath());
    if (!settings.load())
        throw Failure{settingsFilePath() + QStringLiteral(": cannot read")};
    // Installs into root/data, beside the CSV and the config folder of this size.
    Installer installer(settings, root + QStringLiteral("/data"));
    if (!installer.install())
        throw Failure{installer.error()};
    scenario.run(
        QStringLiteral("import"),
        [&] {
            // Only the import itself is timed; the database's size is read in the note afterwards.
            if (!installer.importClassifier(Table, csv, {}))
                throw Failure{installer.error()};
        },
        [&] {
            return QStringLiteral("database %1 MB")
                .arg(fileMb(installer.classifierPath(Table)), 0, 'f', 1);
        });
    // Taken before measureEdition(), whose work makes the settings name the edition's database
    // instead of this one.
    const Source source{installer.classifierPath(Table), settings.databasePassword()};
    // False for --only window, which needs only the generated classifier.
    if (edition)
        measureEdition(csv, settings, scenario);
    // The settings name the edition's database now; the steps below read the first.
    QFile::remove(csv);
    return source;
}

// The codes every line draws its lists from, one copy for the lines with and without
// a window.
CodePool readCodes(const Source& source) {
    // A read-only connection used only to fill the pool; it closes at return while the pool it
    // returned stays.
    Connection db;
    db.open(source.database, Connection::Mode::ReadOnly, source.password);
    return CodePool::read(db, Table);
}

// With --db the classifier size is not known from an option, so N in the header and on every line
// comes from count(*).
int countCodes(const Source& source) {
    Connection db;
    db.open(source.database, Connection::Mode::ReadOnly, source.password);
    Query q(&db);
    q.addLine(QStringLiteral("SELECT count(*) FROM ") + Table);
    q.open();
    return int(q.fieldInt(0));
}

// `installed`: the classifier is the bench's own installation's (not one of --db).
void measure(const Source& source, const CodePool& allCodes, const QString& workFolder,
             bool installed, Scenario& scenario) {
    const int n = scenario.size;
    // For N = 500 000, 500 000 × 0.02 gives 10 000 marks.
    const int fewMarks = int(std::lround(n * FewMarksShare));

    Connection db;
    // All four queries share one connection; the first three belong to the working list, and
    // helper serves the untimed fixtures.
    Query list(&db), probe(&db), parents(&db), helper(&db);
    Session session;
    session.ClassifierIndex = Classifier;
    session.WorkFolder = workFolder;
    WorkingList wl(session, list, probe, parents);
    NamesIndex index;
    // Makes the step-down and delete lines also save the undo state, as the header line says.
    wl.UndoEnabled = true;

    scenario.run(
        QStringLiteral("open"),
        [&] {
            if (!OpenClassifierDatabase(db, source.database, source.password, Classifier))
                throw Failure{source.database + QStringLiteral(": cannot open (password?)")};
            wl.DeepestLevel = ReadDeepestLevel(helper, Classifier);
            wl.OpenTopLevel();
            // Started inside the timed open; measureQuickSearches later waits for it in
            // names_index_wait.
            index.start(source.database, source.password, Table);
        },
        [&] {
            return QStringLiteral("top level %1 rows, deepest level %2")
                .arg(list.recordCount())
                .arg(wl.DeepestLevel);
        });
    // Set after the open's numbers are taken, so it is not part of the open step.
    wl.NavigationReady = true;

    // Fixtures, untimed. Reading every value also brings the file into the system's
    // cache, so that no step pays for the first reads from the disk.
    const QString parent = widestBranch(helper, Table);
    column(helper, QStringLiteral("SELECT sum(length(INTERPRET) + ifnull(length(GROUP_NAME), 0) "
                                  "+ ifnull(length(ISKL), 0)) FROM %1")
                       .arg(Table));
    // Checked after both fixtures; an empty parent means no code has children, so there is nothing
    // to step down into.
    if (allCodes.isEmpty() || parent.isEmpty())
        throw Failure{source.database + QStringLiteral(": no codes with children")};
    const QStringList children =
        column(helper, QStringLiteral("SELECT K_O_D FROM %1 WHERE REL_KOD = ?").arg(Table), parent);
    // Closed and cleared so that helper's rows are not held while the steps below measure memory.
    helper.close();
    helper.clear();
    out() << "# step_down from " << parent << " (" << children.size()
          << " children); file read once after open" << Qt::endl;
    // The widest branch found above is the one tree_expand opens.
    measureTree({db, wl.DeepestLevel, parent}, scenario);

    SettingsStore settings(settingsFilePath());
    // Settings are read only for the bench's own installation; with --db the list lines get
    // nullptr and skip the exit-save lines.
    if (installed && !settings.load())
        throw Failure{settingsFilePath() + QStringLiteral(": cannot read")};
    const ListInput lists{wl,
                          list,
                          allCodes,
                          parent,
                          children,
                          source.database,
                          source.password,
                          workFolder,
                          installed ? &settings : nullptr};
    // These steps share wl and list and leave them changed, so their order is part of what each
    // line measures.
    measureStepDowns(lists, fewMarks, scenario);
    // The list scenarios: a working list of listSize codes from all over the classifier.
    measureListSteps(lists, scenario);
    measureNamesPanel(list, scenario);

    // The same index started at open, so the searches use the one built in the background.
    measureQuickSearches({index, wl, list, probe, source.database, source.password}, scenario);
    measureReports({db, wl, allCodes, workFolder}, scenario);
    measureSavedLists(
        {db, wl, list, allCodes, workFolder, source.database, source.password, &index}, scenario);
    // Last, because it replaces the working list again and again.
    measureDayOfLists(lists, scenario);
}

void header(const QString& what, int n) {
    // For N = 500 000 this prints "list 200000, marks 0/10000/200000".
    const int listSize = listSizeFor(n);
    out() << "# zedo-bench " << what << ": N " << n << ", list " << listSize << ", marks 0/"
          << std::lround(n * FewMarksShare) << "/" << listSize
          << "; step_down_* and delete_marked also save the undo state (UndoEnabled = true)"
          << Qt::endl;
    // "# " plus %-26s makes 28 characters, so these headings line up with print()'s %-28s columns.
    out() << QString::asprintf("# %-26s %8s %10s %11s %12s %8s %10s %7s  %s", "scenario", "N",
                               "time_ms", "peak_rss_MB", "rss_after_MB", "cpu_ms", "bare_ms",
                               "ratio", "note")
          << Qt::endl;
}

int run(const QStringList& args) {
    QString database;
    // The program's default key, replaced by --password when given.
    QByteArray password =
        defaultProgramSetting(QString::fromUtf16(setting::DatabasePassword)).toUtf8();
    QList<int> sizes;
    quint64 seed = 1;
    QString only;
    // The environment's server, replaced by --pg when given.
    QString server = qEnvironmentVariable("ZEDO_TEST_PG");
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option that needs a value but comes last falls to the final branch and fails as
        // incomplete.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out() << Help;
            return 0;
        } else if (a == QLatin1String("--db") && hasValue) {
            database = args[++i];
        } else if (a == QLatin1String("--only") && hasValue) {
            only = args[++i];
            if (only != QLatin1String("catalogue") && only != QLatin1String("window"))
                throw Failure{QStringLiteral("--only: \"catalogue\" or \"window\" expected")};
        } else if (a == QLatin1String("--pg") && hasValue) {
            server = args[++i];
        } else if (a == QLatin1String("--password") && hasValue) {
            password = args[++i].toUtf8();
        } else if ((a == QLatin1String("--rows") || a == QLatin1String("--sizes")) && hasValue) {
            // --rows and --sizes parse alike: "100000,200000" gives two sizes, and each must be at
            // least Generator::MinRows.
            for (const QString& s : args[++i].split(u',')) {
                bool ok = false;
                sizes << s.trimmed().toInt(&ok);
                if (!ok || sizes.last() < Generator::MinRows)
                    throw Failure{QStringLiteral("%1: a size of at least %2 codes expected")
                                      .arg(s)
                                      .arg(Generator::MinRows)};
            }
        } else if (a == QLatin1String("--seed") && hasValue) {
            bool ok = false;
            seed = args[++i].toULongLong(&ok);
            if (!ok)
                throw Failure{QStringLiteral("--seed: a number expected")};
        } else {
            throw Failure{QStringLiteral("%1: unknown or incomplete option; see --help").arg(a)};
        }
    }
    // A run measures either an existing file or generated sizes, never both.
    if (!database.isEmpty() && !sizes.isEmpty())
        throw Failure{QStringLiteral("--db and --rows/--sizes exclude each other")};
    const bool windowOnly = only == QLatin1String("window");
    // --only catalogue stands alone; --only window may still take sizes.
    if (!only.isEmpty() && (!database.isEmpty() || (!sizes.isEmpty() && !windowOnly)))
        throw Failure{QStringLiteral("--only excludes --db, and --rows/--sizes but for window")};
    // With no source given, one generated classifier of 500 000 codes is measured; --only
    // catalogue keeps sizes empty, so it generates nothing.
    if (database.isEmpty() && sizes.isEmpty() && (only.isEmpty() || windowOnly))
        sizes << 500000;

    // Removed by its destructor on return and while a Failure or DbError unwinds run().
    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/zedo-bench-XXXXXX"));
    if (!temporary.isValid())
        throw Failure{QStringLiteral("cannot create a temporary folder")};
    Scenario scenario;

    if (!database.isEmpty()) {
        const Source source{database, password};
        scenario.size = countCodes(source);
        header(database, scenario.size);
        // false: an existing file is not the bench's installation, so the exit-save lines are left
        // out.
        measure(source, readCodes(source), temporary.path() + QStringLiteral("/"), false, scenario);
    }
    for (int i = 0; i < sizes.size(); ++i) {
        if (i > 0)
            out() << Qt::endl;
        // Each size gets a root folder of its own, named by its size, holding its CSV,
        // configuration, data and work folder.
        const QString root = temporary.path() + QStringLiteral("/%1").arg(sizes[i]);
        const QString work = root + QStringLiteral("/work/");
        if (!QDir().mkpath(work))
            throw Failure{work + QStringLiteral(": cannot create")};
        scenario.size = sizes[i];
        header(QStringLiteral("generated OKVED (seed %1)").arg(seed), sizes[i]);
        // The edition lines are skipped for --only window.
        const Source source = prepare(sizes[i], seed, root, scenario, !windowOnly);
        const CodePool codes = readCodes(source);
        if (!windowOnly)
            measure(source, codes, work, true, scenario);
        // Runs for every generated size, also with --only window, and never for --db.
        measureWindow(source.database, codes, work, scenario);
        // The next size starts without this one's files.
        QDir(root).removeRecursively();
    }
    if (!sizes.isEmpty() || !database.isEmpty())
        out() << Qt::endl;
    // Runs once after all sizes; with --only catalogue it is the only part that runs.
    if (!windowOnly)
        measureCatalogue(temporary.path(), server, scenario);
    // m_peakResets is rewritten by every measure() call, so this reports the last step timed in
    // this process.
    if (!scenario.peakResets())
        out() << "# VmHWM could not be reset: peak_rss_MB is the peak of the whole run" << Qt::endl;
    return 0;
}

} // namespace

} // namespace zedo

int main(int argc, char** argv) {
    // A step in a child of the bench (BareChild, AdminChild); not an option for users.
    // No window in it, as none in the engine alone or in zedo-admin.
    const QString child = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    // The child option must be argv[1]; it is checked before any application object is made, so a
    // child never gets a window.
    if (child == zedo::bench::BareChild::option() || child == zedo::bench::AdminChild::option()) {
        QCoreApplication app(argc, argv);
        return child == zedo::bench::AdminChild::option() ? zedo::bench::AdminChild::serve()
                                                          : zedo::bench::BareChild::serve();
    }
    // Takes argc by reference, so the arguments are read back through
    // QCoreApplication::arguments() below.
    const auto app = zedo::bench::makeApplication(argc, argv);
    try {
        // mid(1) drops the program's own name before parsing.
        return zedo::run(QCoreApplication::arguments().mid(1));
    } catch (const zedo::bench::Failure& f) {
        QTextStream(stderr) << "zedo-bench: " << f.text << Qt::endl;
    } catch (const zedo::DbError& e) {
        QTextStream(stderr) << "zedo-bench: " << e.message() << Qt::endl;
    }
    // Reached only after a Failure or DbError has been reported.
    return 1;
}
