#include "core/ui/ZedoApplication.h"

#include <QLibraryInfo>
#include <QTranslator>
#include <exception>

namespace zedo {

namespace {
ZedoApplication::ExceptionHandler& handler() {
    static ZedoApplication::ExceptionHandler h;
    return h;
}
} // namespace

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
        reportException(QString::fromUtf8(e.what()));
    } catch (...) {
        reportException(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

void ZedoApplication::setExceptionHandler(ExceptionHandler h) {
    handler() = std::move(h);
}

void ZedoApplication::reportException(const QString& message) {
    if (handler())
        handler()(message);
}

} // namespace zedo
