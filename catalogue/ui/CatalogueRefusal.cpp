#include "catalogue/ui/CatalogueRefusal.h"

#include "catalogue/CatalogueChange.h"
#include "core/ErrorLog.h"
#include "platform/Platform.h"

namespace zedo {

bool tellCatalogueChange(const CatalogueChange& change, const QString& aftermath) {
    if (change)
        return true;
    // The message says what did not happen; the reason is for whoever looks into it.
    ErrorLog::append(change.text() + QStringLiteral(" ") + change.cause().message());
    platform().error(aftermath.isEmpty() ? change.text()
                                         : change.text() + QStringLiteral("\r\n") + aftermath);
    return false;
}

} // namespace zedo
