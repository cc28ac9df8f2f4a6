// zedo-bench: times the long steps of the working list on a large classifier,
// without a window, and reports the time and memory of each. Run by hand; the
// numbers depend on the machine and nothing here judges them.
#include "bench/ReportBench.h"
#include "bench/SavedListsBench.h"
#include "bench/Scenario.h"
#include "bench/TreeBench.h"
#include "core/ClassifierDatabase.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "details/NamesPanelModel.h"
#include "platform/ConfigFolder.h"
#include "platform/DefaultSettings.h"
#include "platform/SettingsStore.h"
#include "search/CodeSearch.h"
#include "tools/Generator.h"
#include "tools/Installer.h"
#include "worklist/CodeSet.h"
#include "worklist/WorkingList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTextStream>
#include <cmath>

namespace zedo {

namespace {

using namespace bench;

constexpr int Classifier = classifier::Okved;
// Statements take the table name from the classifier table only.
const QString Table = classifierInfo(Classifier).TableName;
const QString CodeField = QStringLiteral("K_O_D");
// Few marks as a part of the classifier: 10 000 of 500 000.
constexpr double FewMarksShare = 0.02;

const char* const Help =
    R"(zedo-bench: times the working list on a large classifier, without a window

Usage:
  zedo-bench [--rows N] [--seed S]      generate N codes (default 500000), import, measure
  zedo-bench --sizes N1,N2,... [--seed S] the same for each size, to see how times grow
  zedo-bench --db PATH/OKVED.db [--password P]   measure an imported classifier

Each line: scenario, N (classifier size), time_ms (wall clock), peak_rss_MB (VmHWM,
reset before each scenario when the kernel allows), rss_after_MB (VmRSS after it),
cpu_ms (user + system time of the process), note.
The list scenarios use 40 % of N codes, step_down 0, 2 % and 40 % of N marks.
step_down_* also write Undo.db (UndoEnabled = true).
context_* search names and descriptions and apply the found codes to the list;
bare_context_search runs the same statement on the stock engine, the lower bound.
list_file_* write and read the list as a saved list file.
report_text builds the cells of a four-column report of the whole list;
report_workbook writes the same report as a workbook into the work folder.
tree_open builds the hierarchy tree's first level; tree_expand opens the widest branch.
)";

struct Source {
    QString database;
    QByteArray password;
};

// Generates and imports a classifier of `rows` codes into `root`.
Source prepare(int rows, quint64 seed, const QString& root, Scenario& scenario) {
    const QString csv = root + QStringLiteral("/OKVED.csv");
    Generator generator(rows, seed);
    scenario.run(
        QStringLiteral("generate"),
        [&] {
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
    Installer installer(settings, root + QStringLiteral("/data"));
    if (!installer.install())
        throw Failure{installer.error()};
    scenario.run(
        QStringLiteral("import"),
        [&] {
            if (!installer.importClassifier(Table, csv, {}))
                throw Failure{installer.error()};
        },
        [&] {
            return QStringLiteral("database %1 MB")
                .arg(fileMb(installer.classifierPath(Table)), 0, 'f', 1);
        });
    QFile::remove(csv);
    return {installer.classifierPath(Table), settings.databasePassword()};
}

int countCodes(const Source& source) {
    Connection db;
    db.open(source.database, Connection::Mode::ReadOnly, source.password);
    Query q(&db);
    q.addLine(QStringLiteral("SELECT count(*) FROM ") + Table);
    q.open();
    return int(q.fieldInt(0));
}

QStringList column(Query& q, const QString& sql, const QVariant& value = {}) {
    q.close();
    q.clear();
    q.addLine(sql);
    if (value.isValid())
        q.addValue(value);
    q.open();
    QStringList values;
    values.reserve(q.recordCount());
    for (int r = 0; r < q.recordCount(); ++r)
        values << q.rows()->text(r, 0);
    return values;
}

void measure(const Source& source, const QString& workFolder, Scenario& scenario) {
    const int n = scenario.size;
    const int listSize = listSizeFor(n);
    const int fewMarks = int(std::lround(n * FewMarksShare));

    Connection db;
    Query list(&db), probe(&db), parents(&db), helper(&db);
    WorkingList wl(list, probe, parents);
    wl.ClassifierIndex = Classifier;
    wl.WorkFolder = workFolder;
    wl.UndoEnabled = true;

    scenario.run(
        QStringLiteral("open"),
        [&] {
            if (!OpenClassifierDatabase(db, source.database, source.password, Classifier))
                throw Failure{source.database + QStringLiteral(": cannot open (password?)")};
            wl.DeepestLevel = ReadDeepestLevel(helper, Classifier);
            wl.OpenTopLevel();
        },
        [&] {
            return QStringLiteral("top level %1 rows, deepest level %2")
                .arg(list.recordCount())
                .arg(wl.DeepestLevel);
        });
    wl.NavigationReady = true;

    // Fixtures, untimed. Reading every value also fills the page cache, which the
    // program sizes to hold the whole file, so that no step pays for the first reads.
    const QStringList allCodes =
        column(helper, QStringLiteral("SELECT K_O_D FROM %1 ORDER BY K_O_D").arg(Table));
    const QStringList widest = column(helper, QStringLiteral("SELECT REL_KOD FROM %1 "
                                                             "WHERE REL_KOD <> '' GROUP BY REL_KOD "
                                                             "ORDER BY count(*) DESC LIMIT 1")
                                                  .arg(Table));
    column(helper, QStringLiteral("SELECT sum(length(INTERPRET) + ifnull(length(GROUP_NAME), 0) "
                                  "+ ifnull(length(ISKL), 0)) FROM %1")
                       .arg(Table));
    if (allCodes.isEmpty() || widest.isEmpty())
        throw Failure{source.database + QStringLiteral(": no codes with children")};
    const QString parent = widest.first();
    const QStringList children =
        column(helper, QStringLiteral("SELECT K_O_D FROM %1 WHERE REL_KOD = ?").arg(Table), parent);
    const QSet<QString> childSet(children.begin(), children.end());
    helper.close();
    helper.clear();
    out() << "# step_down from " << parent << " (" << children.size()
          << " children); page cache filled after open" << Qt::endl;
    measureTree({db, wl.DeepestLevel, parent}, scenario);

    for (const int marks : {0, fewMarks, listSize}) {
        // As a user has it after walking branches: marks from all over the classifier
        // in the list, and the cursor on the code to step into.
        wl.MarkedCodes = spread(allCodes, marks, parent);
        wl.UnmarkedCodes.clear();
        wl.UnmarkedCodes.AddCode(parent);
        wl.RebuildList();
        wl.RestoreMarks();
        if (!list.locate(CodeField, parent, false))
            throw Failure{parent + QStringLiteral(": not in the list")};
        QFile::remove(wl.undoPath());
        int expected = int(children.size());
        wl.MarkedCodes.forEach([&](const QString& c) { expected += childSet.contains(c) ? 0 : 1; });
        wl.NavigationReady = true;
        scenario.run(
            QStringLiteral("step_down_%1").arg(marks), [&] { wl.GoNextLevel(); },
            [&] {
                return QStringLiteral("rows %1 (expected %2), marked %3, Undo.db %4 MB")
                    .arg(list.recordCount())
                    .arg(expected)
                    .arg(wl.MarkedCount)
                    .arg(fileMb(wl.undoPath()), 0, 'f', 1);
            });
    }

    // The list scenarios: a working list of listSize codes from all over the classifier.
    wl.MarkedCodes.clear();
    wl.UnmarkedCodes = spread(allCodes, listSize, QString());
    wl.RebuildList();
    wl.RestoreMarks();
    const QString suffix = QStringLiteral("_%1").arg(listSize);
    auto marked = [&] {
        return QStringLiteral("rows %1, marked %2 (MarkedCodes %3, UnmarkedCodes %4)")
            .arg(list.recordCount())
            .arg(wl.MarkedCount)
            .arg(wl.MarkedCodes.size())
            .arg(wl.UnmarkedCodes.size());
    };

    scenario.run(
        QStringLiteral("mark_all") + suffix, [&] { wl.MarkAll(); }, marked);

    // Every other code marked: inversion then has work both ways.
    CodeSet half;
    {
        const auto rows = list.rows();
        const int c = rows->columnIndex(CodeField);
        for (int r = 0; r < rows->rowCount(); r += 2)
            half.AddCode(rows->text(r, c));
    }
    wl.MarkedCodes = half;
    wl.RestoreMarks();
    scenario.run(
        QStringLiteral("invert") + suffix, [&] { wl.InvertMarks(); }, marked);
    scenario.run(
        QStringLiteral("restore_marks") + suffix, [&] { wl.RestoreMarks(); }, marked);
    scenario.run(
        QStringLiteral("collect_code_sets") + suffix, [&] { wl.CollectCodeSets(); }, marked);
    // A rebuild leaves the marks to RestoreMarks, so only the rows and sets tell here.
    scenario.run(
        QStringLiteral("rebuild_list") + suffix, [&] { wl.RebuildList(); },
        [&] {
            return QStringLiteral("rows %1 from MarkedCodes %2 and UnmarkedCodes %3")
                .arg(list.recordCount())
                .arg(wl.MarkedCodes.size())
                .arg(wl.UnmarkedCodes.size());
        });

    wl.RestoreMarks();
    QFile::remove(wl.exitPath());
    scenario.run(
        QStringLiteral("exit_snapshot_write") + suffix, [&] { wl.SaveExitSnapshot(); },
        [&] { return QStringLiteral("Exit.db %1 MB").arg(fileMb(wl.exitPath()), 0, 'f', 1); });
    list.close();
    list.clear();
    bool restored = false;
    scenario.run(
        QStringLiteral("exit_snapshot_load") + suffix, [&] { restored = wl.RestoreExitSnapshot(); },
        [&] { return restored ? marked() : QStringLiteral("NOT RESTORED"); });

    NamesPanelModel panel;
    qsizetype textLength = 0;
    scenario.run(
        QStringLiteral("names_panel_fill") + suffix,
        [&] {
            panel.fillAll(list.rows());
            textLength = panel.text().size();
        },
        [&] {
            return QStringLiteral("%1 lines, text %2 characters")
                .arg(panel.rowCount())
                .arg(textLength);
        });

    // The quick searches over the same list: the first hit (which also saves the undo
    // snapshot and queries the whole classifier), a run of F3 presses through the list's
    // pending codes, and a few presses past the list, each of which adds a classifier
    // code and so rebuilds the list.
    constexpr int Presses = 2000;
    constexpr int Additions = 5;
    CodeSearch search(wl, probe, Classifier);
    QString typed;
    search.askText = [&typed](const QString&, const QString&, QString& text) {
        text = typed;
        return true;
    };
    int pressed = 0;
    auto position = [&] {
        return QStringLiteral("%1 presses, at %2, %3 list codes not yet visited, list %4")
            .arg(pressed)
            .arg(wl.currentCode())
            .arg(search.pendingCount())
            .arg(list.recordCount());
    };
    auto pressWhileInList = [&] {
        for (pressed = 0; pressed < Presses && search.pendingCount() > 0; ++pressed)
            search.MFContClick();
    };
    auto pressPastList = [&] {
        for (pressed = 0; pressed < Additions; ++pressed)
            search.MFContClick();
    };
    for (const auto& [name, text] :
         {std::pair{QStringLiteral("search_part"), QStringLiteral("11")},
          std::pair{QStringLiteral("search_names"), QStringLiteral("ремонт")}}) {
        typed = text;
        pressed = 1;
        scenario.run(
            name + QStringLiteral("_first") + suffix,
            [&] {
                if (name == QStringLiteral("search_part"))
                    search.MContextClick();
                else
                    search.FindInNames(true);
            },
            position);
        scenario.run(name + QStringLiteral("_f3_list") + suffix, pressWhileInList, position);
        if (search.pendingCount() == 0)
            scenario.run(name + QStringLiteral("_f3_add_x%1").arg(Additions) + suffix,
                         pressPastList, position);
    }

    measureReports({db, wl, allCodes, workFolder}, scenario);
    measureSavedLists({db, wl, list, allCodes, workFolder, source.database, source.password},
                      scenario);
}

void header(const QString& what, int n) {
    const int listSize = listSizeFor(n);
    out() << "# zedo-bench " << what << ": N " << n << ", list " << listSize << ", marks 0/"
          << std::lround(n * FewMarksShare) << "/" << listSize
          << "; step_down_* also write Undo.db (UndoEnabled = true)" << Qt::endl;
    out() << QString::asprintf("# %-26s %8s %10s %11s %12s %8s  %s", "scenario", "N", "time_ms",
                               "peak_rss_MB", "rss_after_MB", "cpu_ms", "note")
          << Qt::endl;
}

int run(const QStringList& args) {
    QString database;
    QByteArray password =
        defaultProgramSetting(QString::fromUtf16(setting::DatabasePassword)).toUtf8();
    QList<int> sizes;
    quint64 seed = 1;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            out() << Help;
            return 0;
        } else if (a == QLatin1String("--db") && hasValue) {
            database = args[++i];
        } else if (a == QLatin1String("--password") && hasValue) {
            password = args[++i].toUtf8();
        } else if ((a == QLatin1String("--rows") || a == QLatin1String("--sizes")) && hasValue) {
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
    if (!database.isEmpty() && !sizes.isEmpty())
        throw Failure{QStringLiteral("--db and --rows/--sizes exclude each other")};
    if (database.isEmpty() && sizes.isEmpty())
        sizes << 500000;

    QTemporaryDir temporary(QDir::tempPath() + QStringLiteral("/zedo-bench-XXXXXX"));
    if (!temporary.isValid())
        throw Failure{QStringLiteral("cannot create a temporary folder")};
    Scenario scenario;

    if (!database.isEmpty()) {
        const Source source{database, password};
        scenario.size = countCodes(source);
        header(database, scenario.size);
        measure(source, temporary.path() + QStringLiteral("/"), scenario);
    }
    for (int i = 0; i < sizes.size(); ++i) {
        if (i > 0)
            out() << Qt::endl;
        const QString root = temporary.path() + QStringLiteral("/%1").arg(sizes[i]);
        const QString work = root + QStringLiteral("/work/");
        if (!QDir().mkpath(work))
            throw Failure{work + QStringLiteral(": cannot create")};
        scenario.size = sizes[i];
        header(QStringLiteral("generated OKVED (seed %1)").arg(seed), sizes[i]);
        const Source source = prepare(sizes[i], seed, root, scenario);
        measure(source, work, scenario);
        // The next size starts without this one's files.
        QDir(root).removeRecursively();
    }
    if (!scenario.peakResets())
        out() << "# VmHWM could not be reset: peak_rss_MB is the peak of the whole run" << Qt::endl;
    return 0;
}

} // namespace

} // namespace zedo

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return zedo::run(app.arguments().mid(1));
    } catch (const zedo::bench::Failure& f) {
        QTextStream(stderr) << "zedo-bench: " << f.text << Qt::endl;
    } catch (const zedo::DbError& e) {
        QTextStream(stderr) << "zedo-bench: " << e.message() << Qt::endl;
    }
    return 1;
}
