/*
 * Writes a changed copy of the installed classifier's CSV, then times zedo-admin's diff and import
 * on it in child processes. Each line's note sets the counts the tool reported beside the changes
 * actually made. writeEdition reads all rows first, so it can tell which codes have children
 * before it changes any row. The edition file is removed at the end.
 */
#include "bench/EditionBench.h"

#include "bench/AdminChild.h"
#include "bench/BareChild.h"
#include "bench/Scenario.h"
#include "core/ClassifierInfo.h"
#include "platform/SettingsStore.h"
#include "tools/CsvReader.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace zedo::bench {

namespace {

const QString Table = classifierInfo(classifier::Okved).TableName;

// Standard CSV quoting: inner quotes are doubled and the field is wrapped, so a"b becomes "a""b".
QString quoted(QString field) {
    field.replace(u'"', QStringLiteral("\"\""));
    return u'"' + field + u'"';
}

struct Changes {
    int renamed = 0;
    int removed = 0;
    int added = 0;
};

// Every hundredth code changed in turn: renamed, removed when nothing lies below it
// (else renamed), or given a new sibling.
Changes writeEdition(const QString& from, const QString& to) {
    CsvReader csv;
    if (!csv.load(from))
        throw Failure{csv.error()};
    std::vector<QStringList> rows;
    QStringList fields;
    while (csv.next(fields))
        rows.push_back(fields);
    // Column 2 holds each row's parent code. A code found in this set has rows below it, so it is
    // renamed rather than removed.
    QSet<QString> parents;
    for (const QStringList& r : rows)
        parents.insert(r.value(2));
    Changes changes;
    QString text;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        QStringList r = rows[i];
        // The turn cycles with the hundreds: row 100 gets turn 1 (remove), row 200 gets turn 2
        // (add a sibling), row 300 gets turn 0 (rename). Turns 1 and 2 fall back to renaming when
        // their condition fails.
        const int turn = int(i / 100) % 3;
        // This empty branch writes rows 0 and every row not on a hundred just as they were.
        if (i == 0 || i % 100 != 0) {
        } else if (turn == 1 && !parents.contains(r[0])) {
            ++changes.removed;
            continue;
        } else if (turn == 2 && r.value(3) != QLatin1String("1")) {
            QStringList sibling = r;
            sibling[0] += QStringLiteral("-н");
            sibling[1] = QStringLiteral("Новая группировка ") + sibling[0];
            for (QString& f : sibling)
                f = quoted(f);
            // The new sibling is written just before the row it was copied from.
            text += sibling.join(u',') + u'\n';
            ++changes.added;
        } else {
            r[1] += QStringLiteral(" (в новой редакции)");
            ++changes.renamed;
        }
        for (QString& f : r)
            f = quoted(f);
        // Every row that was not removed reaches this point, whether changed or not.
        text += r.join(u',') + u'\n';
    }
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly) || out.write(text.toUtf8()) < 0)
        throw Failure{to + QStringLiteral(": cannot write")};
    return changes;
}

QString countsNote(const BareResult& counted, const Changes& made) {
    return QStringLiteral("%1 (made: %2 renamed, %3 removed, %4 added); in a child, as zedo-admin")
        .arg(counted.note)
        .arg(made.renamed)
        .arg(made.removed)
        .arg(made.added);
}

} // namespace

void measureEdition(const QString& csv, SettingsStore& settings, Scenario& scenario) {
    const QString folder = QFileInfo(csv).absolutePath();
    const QString edition = folder + QStringLiteral("/OKVED-edition.csv");
    const Changes made = writeEdition(csv, edition);
    const QString database = settings.classifierValue(Table, QStringLiteral("Path"));
    const QByteArray password = settings.databasePassword();

    BareResult counted;
    // The diff is the timed part. The third callable reads both sides with the bare engine, as the
    // line to compare against.
    scenario.runInChild(
        QStringLiteral("diff_1pct"), [&] { return counted = AdminChild::diff(edition); },
        [&] { return countsNote(counted, made); },
        [&] { return BareChild(database, password).readSides(edition); });
    // The import goes into a separate `edition` folder beside the CSV, and its note is built the
    // same way as the diff's.
    scenario.runInChild(
        QStringLiteral("import_edition_1pct"),
        [&] { return counted = AdminChild::import(edition, folder + QStringLiteral("/edition")); },
        [&] { return countsNote(counted, made); });
    QFile::remove(edition);
}

} // namespace zedo::bench
