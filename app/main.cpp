#include "core/Configuration.h"
#include "core/StartOptions.h"
#include "core/ui/ClassifierChooser.h"
#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "platform/ConfigFolder.h"
#include "platform/SettingsStore.h"
#include "platform/ui/QtPlatform.h"

#include <QIcon>
#include <QScreen>
#include <algorithm>
#include <cstdio>

namespace {

// The installed classifiers, as the command line and the chooser name them.
zedo::InstalledFlags installedClassifiers() {
    zedo::SettingsStore store(zedo::settingsFilePath());
    store.load();
    return zedo::Configuration(store, zedo::workStateFilePath()).DetectInstalledClassifiers();
}

void print(std::FILE* stream, const QString& text) {
    if (!text.isEmpty())
        std::fputs(text.toLocal8Bit().constData(), stream);
}

int answer(const zedo::StartRequest& request) {
    print(stdout, request.output);
    print(stderr, request.errors);
    return request.exitCode;
}

int run(const QString& table) {
    // The windows that keep their state between showings live for the whole run.
    zedo::TZanForm form(table);
    if (!form.terminated()) {
        // Fills the screen even where no window manager honours "maximized".
        if (QScreen* screen = form.screen())
            form.setGeometry(screen->availableGeometry());
        form.showMaximized();
    }
    return QCoreApplication::exec();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication::setApplicationVersion(QStringLiteral(ZEDO_VERSION));
    // Read before the application object: --list and the other answers on the
    // terminal need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const zedo::InstalledFlags installed = installedClassifiers();
    zedo::StartRequest request = zedo::StartOptions::parse(arguments, installed);
    if (request.action == zedo::StartRequest::Action::Exit && !request.unknownOption)
        return answer(request);
    zedo::ZedoApplication app(argc, argv);
    // Read again without the toolkit's own options.
    if (request.unknownOption) {
        request = zedo::StartOptions::parse(app.arguments(), installed);
        if (request.action == zedo::StartRequest::Action::Exit)
            return answer(request);
    }
    app.setApplicationName(QStringLiteral("ZEDO"));
    // Lets the desktop match the window to the installed entry and its icon.
    app.setDesktopFileName(QStringLiteral("ru.zedo.Zedo"));
    QIcon own;
    own.addFile(QStringLiteral(":/images/zedo-48.png"));
    own.addFile(QStringLiteral(":/images/zedo-128.png"));
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral("zedo"), own));
    zedo::QtPlatform qtPlatform;
    zedo::setPlatform(&qtPlatform);
    zedo::setDialogPlatform(&qtPlatform);

    int rc = 0;
    // Without any classifier installed the main window says so itself.
    const bool choose = request.action == zedo::StartRequest::Action::Choose &&
                        std::find(installed.begin(), installed.end(), true) != installed.end();
    if (choose) {
        // The last classifier is chosen at first.
        const QString last =
            zedo::Configuration::savedTable(zedo::workStateFilePath()).value_or(QString());
        request.table = zedo::ClassifierChooser::choose(installed, last);
    }
    // The chooser cancelled: nothing opens.
    if (!choose || !request.table.isEmpty())
        rc = run(request.table);
    zedo::setPlatform(nullptr);
    zedo::setDialogPlatform(nullptr);
    return rc;
}
