/*
 * Holds a single process-wide error handler in a function-local static and hands reports to it;
 * with no handler set, reports are dropped.
 */
#include "platform/UnhandledErrors.h"

namespace zedo {

namespace {
UnhandledErrors::Handler& handler() {
    static UnhandledErrors::Handler h;
    return h;
}
} // namespace

void UnhandledErrors::setHandler(Handler h) {
    handler() = std::move(h);
}

void UnhandledErrors::report(const QString& message) {
    if (handler())
        handler()(message);
}

} // namespace zedo
