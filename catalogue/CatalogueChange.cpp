/*
 * Builds refused outcomes and maps each kind of change to the message the user is shown.
 */
#include "catalogue/CatalogueChange.h"

namespace zedo {

CatalogueChange CatalogueChange::refused(Kind kind, const DbError& cause) {
    CatalogueChange change;
    change.m_kind = kind;
    change.m_cause = cause;
    return change;
}

QString CatalogueChange::text(Kind kind) {
    switch (kind) {
    case Kind::Insert:
        return InsertFailed;
    case Kind::Update:
        return UpdateFailed;
    case Kind::Delete:
        return DeleteFailed;
    }
    // Reached only for a value outside the three kinds; it falls back to the insert message.
    return InsertFailed;
}

} // namespace zedo
