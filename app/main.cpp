#include "core/ui/ZanMain.h"
#include "core/ui/ZedoApplication.h"
#include "platform/ui/QtPlatform.h"

#include <QIcon>
#include <QScreen>

int main(int argc, char** argv) {
    zedo::ZedoApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("ZEDO"));
    app.setApplicationVersion(QStringLiteral(ZEDO_VERSION));
    // Lets the desktop match the window to the installed entry and its icon.
    app.setDesktopFileName(QStringLiteral("ru.zedo.Zedo"));
    QIcon own;
    own.addFile(QStringLiteral(":/images/zedo-48.png"));
    own.addFile(QStringLiteral(":/images/zedo-128.png"));
    app.setWindowIcon(QIcon::fromTheme(QStringLiteral("zedo"), own));
    zedo::QtPlatform qtPlatform;
    zedo::setPlatform(&qtPlatform);
    zedo::setDialogPlatform(&qtPlatform);

    // The windows that keep their state between showings live for the whole run.
    zedo::TZanForm form;
    if (!form.terminated()) {
        // Fills the screen even where no window manager honours "maximized".
        if (QScreen* screen = form.screen())
            form.setGeometry(screen->availableGeometry());
        form.showMaximized();
    }
    const int rc = app.exec();
    zedo::setPlatform(nullptr);
    zedo::setDialogPlatform(nullptr);
    return rc;
}
