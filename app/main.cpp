#include "catalogue/CatList.h"
#include "core/ZanMain.h"
#include "core/ZedoApplication.h"
#include "platform/QtPlatform.h"
#include "reports/ZanReport.h"
#include "search/ZanFindContext.h"

#include <QScreen>

int main(int argc, char** argv) {
    zedo::ZedoApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("ZEDO"));
    zedo::QtPlatform qtPlatform;
    zedo::setPlatform(&qtPlatform);

    // The windows that keep their state between showings live for the whole run.
    zedo::TZanForm form;
    zedo::TListCatalog catalogue(&form);
    zedo::TReportClass report(&form);
    zedo::TContextFinding contextSearch(&form);
    if (!form.terminated()) {
        // Fills the screen even where no window manager honours "maximized".
        if (QScreen* screen = form.screen())
            form.setGeometry(screen->availableGeometry());
        form.showMaximized();
    }
    const int rc = app.exec();
    zedo::setPlatform(nullptr);
    return rc;
}
