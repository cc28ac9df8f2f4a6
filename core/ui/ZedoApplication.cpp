#include "core/ui/ZedoApplication.h"

#include <exception>

namespace zedo {

namespace {
ZedoApplication::ExceptionHandler& handler() {
    static ZedoApplication::ExceptionHandler h;
    return h;
}
} // namespace

ZedoApplication::ZedoApplication(int& argc, char** argv) : QApplication(argc, argv) {}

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
