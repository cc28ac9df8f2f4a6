#pragma once

#include "core/DbError.h"
#include "platform/Platform.h"
#include "platform/UnhandledErrors.h"

#include <exception>

namespace zedo {

// A database the program could not read or write is the user's business, not only
// the log's: the command did not do what was asked, and the data may be damaged.
// Telling must not throw in turn, since it runs where nothing catches.
inline void tellDatabaseError(const DbError& e) noexcept {
    try {
        platform().error(QStringLiteral("Ошибка базы данных:\n%1").arg(e.message()));
    } catch (const std::exception& shown) {
        UnhandledErrors::report(QString::fromUtf8(shown.what()));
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
        UnhandledErrors::report(e.message());
        tellDatabaseError(e);
    } catch (const std::exception& e) {
        UnhandledErrors::report(QString::fromUtf8(e.what()));
    } catch (...) {
        UnhandledErrors::report(QStringLiteral("Неизвестная ошибка"));
    }
    return false;
}

} // namespace zedo
