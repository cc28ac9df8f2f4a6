/*
 * Times the admin command's diff and its import of a new classifier edition, each in a child
 * process of this same program. The parent side (diff, import) packs the step name, the edition
 * path and the folder into a data stream and hands it to runChild. The child side (serve) unpacks
 * them in the same order and calls serveRequest, which loads the settings, runs the step once
 * under a wall clock and a CPU clock, then reads its memory. Both steps read the installed rows
 * into a ClassifierDiff first, then feed it the edition's rows through a row observer and compare
 * the two sides.
 */
#include "bench/AdminChild.h"

#include "bench/Scenario.h"
#include "core/ClassifierInfo.h"
#include "platform/ConfigFolder.h"
#include "platform/SettingsStore.h"
#include "tools/ClassifierDiff.h"
#include "tools/ClassifierImporter.h"
#include "tools/DiffCommand.h"
#include "tools/Installer.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace zedo::bench {

namespace {

const QString Table = classifierInfo(classifier::Okved).TableName;
const QString Diff = QStringLiteral("diff");
const QString Import = QStringLiteral("import");

// Fills the diff's installed side; if the read fails, the reason it gives becomes the Failure's
// text.
void readInstalled(SettingsStore& settings, ClassifierDiff& diff) {
    QString why;
    if (!readInstalledClassifier(settings, Table, diff, why))
        throw Failure{why};
}

// As zedo-admin diff: the installed rows, then the edition read and checked as
// import reads it, into memory only.
void diff(SettingsStore& settings, const QString& edition, ClassifierDiff& diff) {
    readInstalled(settings, diff);
    diff.expectEditionBytes(QFileInfo(edition).size());
    ClassifierImporter reader;
    // Each row the check accepts is added to the edition side, so the file is parsed once, by the
    // importer's own reader, and nothing is written.
    reader.setRowObserver([&diff](QByteArrayView code, QByteArrayView name, QByteArrayView parent) {
        diff.addEdition(code, name, parent);
    });
    if (!reader.check(Table, edition))
        throw Failure{reader.error()};
    diff.compare();
}

// As zedo-admin import over an installed classifier: the old rows read, the new
// ones counted while they are imported.
void import(SettingsStore& settings, const QString& edition, const QString& folder,
            ClassifierDiff& diff) {
    readInstalled(settings, diff);
    diff.expectEditionBytes(QFileInfo(edition).size());
    Installer installer(settings, folder);
    // The same observer as in diff, so the import counts the changes while it writes the new rows.
    installer.setRowObserver(
        [&diff](QByteArrayView code, QByteArrayView name, QByteArrayView parent) {
            diff.addEdition(code, name, parent);
        });
    if (!installer.importClassifier(Table, edition, {}))
        throw Failure{installer.error()};
    diff.compare();
}

// Unlike the bare steps, the command runs once and that single run is timed, with no warm-up
// before it; if the settings file cannot be loaded, no step runs.
BareResult serveRequest(const QString& step, const QString& edition, const QString& folder) {
    SettingsStore settings(settingsFilePath());
    if (!settings.load())
        throw Failure{settingsFilePath() + QStringLiteral(": cannot read")};
    BareResult result;
    ClassifierDiff counted;
    const double cpuBefore = cpuMs();
    QElapsedTimer timer;
    timer.start();
    if (step == Diff)
        diff(settings, edition, counted);
    else if (step == Import)
        import(settings, edition, folder, counted);
    else
        throw Failure{QStringLiteral("admin step %1: unknown").arg(step)};
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    result.cpuMs = cpuMs() - cpuBefore;
    takeMemory(result);
    // The counts are joined with commas, because the result's note must stay on one line.
    result.note = counted.counts().join(QStringLiteral(", "));
    return result;
}

// The order step, edition, folder must match what serve reads back; diff sends an empty folder,
// since only import uses one.
BareResult run(const QString& step, const QString& edition, const QString& folder) {
    QByteArray request;
    QDataStream s(&request, QIODevice::WriteOnly);
    s << step << edition << folder;
    return runChild(AdminChild::option(), step, request);
}

} // namespace

BareResult AdminChild::diff(const QString& edition) {
    return run(Diff, edition, QString());
}

BareResult AdminChild::import(const QString& edition, const QString& folder) {
    return run(Import, edition, folder);
}

QString AdminChild::option() {
    return QStringLiteral("--admin");
}

int AdminChild::serve() {
    return answer([] {
        QFile in;
        if (!in.open(stdin, QIODevice::ReadOnly))
            throw Failure{QStringLiteral("admin step: no request")};
        QString step, edition, folder;
        QDataStream s(in.readAll());
        s >> step >> edition >> folder;
        // A short or damaged request fails here, before any step runs.
        if (s.status() != QDataStream::Ok)
            throw Failure{QStringLiteral("admin step: the request cannot be read")};
        return serveRequest(step, edition, folder);
    });
}

} // namespace zedo::bench
