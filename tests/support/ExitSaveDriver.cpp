// The exit save and the next start as the program runs them, through the same logic
// classes, for the test that kills the save at each of its steps:
//   exit_save_driver save UNMARKED MARKED [TABLE]
//                              saves the list of these codes (each a comma-separated
//                              list), MARKED marked, as a run on TABLE (or on the
//                              classifier saved last) does
//   exit_save_driver save-plain UNMARKED MARKED
//                              the same, into the plain pair only, as a run of the
//                              earlier program did
//   exit_save_driver show [TABLE]
//                              prints what the next start shows: how the list came
//                              back, its codes, the marked
// The installation is the one ZEDO_CONFIG_DIR and ZEDO_DATA_DIR name. The program
// stays on one thread, so that a count of its system calls is the same every run.
#include "core/ClassifierDatabase.h"
#include "core/ClassifierInfo.h"
#include "core/Configuration.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "core/Query.h"
#include "core/Session.h"
#include "platform/ConfigFolder.h"
#include "platform/SettingsStore.h"
#include "worklist/ClassifierExitSave.h"
#include "worklist/ExitRestore.h"
#include "worklist/ExitSave.h"
#include "worklist/WorkingList.h"

#include <QCoreApplication>
#include <QStringList>
#include <cstdio>

using namespace zedo;

namespace {

QStringList codesOf(const QString& text) {
    return text.split(u',', Qt::SkipEmptyParts);
}

void print(const QString& text) {
    std::printf("%s\n", text.toUtf8().constData());
}

QString resultName(ExitRestore::Result result) {
    switch (result) {
    case ExitRestore::Result::TopLevel:
        return QStringLiteral("top level");
    case ExitRestore::Result::Restored:
        return QStringLiteral("restored");
    case ExitRestore::Result::Rebuilt:
        return QStringLiteral("rebuilt");
    case ExitRestore::Result::Kept:
        return QStringLiteral("kept");
    }
    return {};
}

int show(WorkingList& work, const ClassifierChoice& choice, const QString& workFolder) {
    if (!choice.KeptReason.isEmpty()) {
        print(QStringLiteral("kept: ") + choice.KeptReason);
        return 0;
    }
    const QString exitPath =
        choice.OwnState ? classifierExitPath(workFolder, choice.ClassifierTable) : QString();
    ExitRestore restore(work, choice.IniFilePath, choice.Generation, exitPath);
    print(resultName(restore.restore()));
    QStringList codes;
    QStringList marked;
    const auto rows = work.list().rows();
    for (int r = 0; rows && r < rows->rowCount(); ++r) {
        codes << rows->text(r, 0);
        if (work.isMarked(r))
            marked << rows->text(r, 0);
    }
    print(codes.join(u','));
    print(marked.join(u','));
    if (!restore.message().isEmpty())
        std::fprintf(stderr, "%s\n", restore.message().toUtf8().constData());
    return 0;
}

int save(WorkingList& work, const SettingsStore& settings, const QString& workFolder,
         const ClassifierChoice& choice, const QStringList& args) {
    work.setCodeSets(CodeSet::fromCodes(codesOf(args.value(2))),
                     CodeSet::fromCodes(codesOf(args.value(3))));
    work.RebuildList();
    work.RestoreMarks();
    QString error;
    if (args.value(1) == QLatin1String("save-plain")) {
        const Configuration config(settings, workStateFilePath());
        ExitSave exit(work, config, choice.ClassifierTable);
        if (exit.save())
            return 0;
        error = exit.error();
    } else {
        ClassifierExitSave exit(work, settings, workStateFilePath(), workFolder,
                                choice.ClassifierTable);
        if (exit.save())
            return 0;
        error = exit.error();
    }
    std::fprintf(stderr, "%s\n", error.toUtf8().constData());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString command = args.value(1);
    const bool showing = command == QLatin1String("show");
    if (!showing && command != QLatin1String("save") && command != QLatin1String("save-plain")) {
        std::fprintf(stderr, "usage: exit_save_driver save|save-plain UNMARKED MARKED [TABLE] | "
                             "show [TABLE]\n");
        return 2;
    }
    const QString table = args.value(showing ? 2 : 4);
    try {
        SettingsStore settings(settingsFilePath());
        settings.load();
        Configuration config(settings, workStateFilePath());
        const ProgramSettings program = config.LoadProgramSettings();
        const ClassifierChoice choice =
            config.ChooseClassifier(config.DetectInstalledClassifiers(), table);
        Connection db;
        db.open(choice.DatabasePath, Connection::Mode::ReadOnly, settings.databasePassword());
        Query list(&db);
        Query probe(&db);
        Query parents(&db);
        Session session;
        session.ClassifierIndex = ClassifierIndexOf(choice.ClassifierTable);
        session.WorkFolder = program.WorkFolder;
        WorkingList work(session, list, probe, parents);
        work.DeepestLevel = ReadDeepestLevel(probe, session.ClassifierIndex);
        work.NavigationReady = true;
        work.setCodeSets(CodeSet::fromLiteral(choice.UnmarkedCodes),
                         CodeSet::fromLiteral(choice.MarkedCodes));
        return showing ? show(work, choice, program.WorkFolder)
                       : save(work, settings, program.WorkFolder, choice, args);
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
}
