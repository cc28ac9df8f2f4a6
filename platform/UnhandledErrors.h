#pragma once

#include <QString>
#include <functional>

namespace zedo {

// Where an error that no command could handle ends: the main window installs a
// handler that appends it to Error.log. Kept below every window so that the
// command boundary and the application object share it without including each
// other.
class UnhandledErrors {
public:
    using Handler = std::function<void(const QString&)>;

    static void setHandler(Handler handler);
    // Hands the error to the handler; does nothing while none is installed.
    static void report(const QString& message);
};

} // namespace zedo
