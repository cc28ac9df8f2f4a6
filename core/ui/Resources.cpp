#include "core/ui/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initResourcesOnce() {
    Q_INIT_RESOURCE(resources);
}

namespace zedo {

void initResources() {
    static const bool done = (initResourcesOnce(), true);
    (void)done;
}

} // namespace zedo
