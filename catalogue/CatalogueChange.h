#pragma once

#include "core/DbError.h"

#include <QString>
#include <optional>

namespace zedo {

// The outcome of one change of the catalogue: made, or refused, with which change
// the catalogue refused and the database's reason. The stores never tell the user;
// the catalogue's windows do (catalogue/ui/CatalogueRefusal).
class CatalogueChange {
public:
    enum class Kind { Insert, Update, Delete };

    static CatalogueChange made() { return {}; }
    static CatalogueChange refused(Kind kind, const DbError& cause);

    bool ok() const { return !m_cause.has_value(); }
    explicit operator bool() const { return ok(); }
    // Of a refused change only.
    Kind kind() const { return m_kind; }
    const DbError& cause() const { return *m_cause; }
    // What the user is told of a refused change of this kind.
    static QString text(Kind kind);
    QString text() const { return text(m_kind); }

    static inline const QString InsertFailed =
        QStringLiteral("Добавить запись в каталог не удалось :(");
    static inline const QString UpdateFailed =
        QStringLiteral("Изменить запись в каталоге не удалось :(");
    static inline const QString DeleteFailed =
        QStringLiteral("Удалить запись из каталога не удалось :(");

private:
    Kind m_kind = Kind::Insert;
    std::optional<DbError> m_cause;
};

} // namespace zedo
