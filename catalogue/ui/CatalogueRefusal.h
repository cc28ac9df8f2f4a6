#pragma once

#include <QString>

namespace zedo {

class CatalogueChange;

// Where the catalogue's windows tell the user of a refused catalogue change: the
// catalogue's message for that kind of change, and the database's reason in
// Error.log. What follows from the refusal, when given, goes on a line of its own.
// True when the change was made (nothing is shown then).
bool tellCatalogueChange(const CatalogueChange& change, const QString& aftermath = QString());

} // namespace zedo
