#include "core/ui/ZedoApplication.h"

#include "platform/UnhandledErrors.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

namespace zedo {

ZedoApplication::ZedoApplication(int& argc, char** argv) : QApplication(argc, argv) {
    loadTranslations();
}

void ZedoApplication::loadTranslations() {
    // Qt's own texts (standard buttons, the font and file dialogs) in Russian, like
    // the rest of the program. Without the translation files they stay English.
    auto* qt = new QTranslator(this);
    if (qt->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qt);
    else
        delete qt;
}

bool ZedoApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        UnhandledErrors::report(QString::fromUtf8(e.what()));
    } catch (...) {
        UnhandledErrors::report(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

} // namespace zedo
