#pragma once

#include "core/DbError.h"
#include "core/ui/ZedoApplication.h"
#include "platform/Platform.h"

#include <exception>

namespace zedo {

// A database the program could not read or write is the user's business, not only
// the log's: the command did not do what was asked, and the data may be damaged.
// Telling must not throw in turn, since it runs where nothing catches.
inline void tellDatabaseError(const DbError& e) noexcept {
    try {
        platform().error(QStringLiteral("Ошибка базы данных:\n%1").arg(e.message()));
    } catch (const std::exception& shown) {
        ZedoApplication::reportException(QString::fromUtf8(shown.what()));
    } catch (...) {
    }
}

// Runs one user command or event handler. Qt's event dispatch does not support an
// exception unwinding through it, so an error stops here and goes to the
// application-wide handler (Error.log); a database error is also shown to the
// user. False when the work did not complete.
template <class Work> bool runCommand(Work&& work) noexcept {
    try {
        work();
        return true;
    } catch (const DbError& e) {
        ZedoApplication::reportException(e.message());
        tellDatabaseError(e);
    } catch (const std::exception& e) {
        ZedoApplication::reportException(QString::fromUtf8(e.what()));
    } catch (...) {
        ZedoApplication::reportException(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

} // namespace zedo
