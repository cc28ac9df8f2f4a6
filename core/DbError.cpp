/*
 * Sorts a stored SQLite result code into the two kinds of refusal the user is told apart.
 */
#include "core/DbError.h"

#include <sqlite3.h>

namespace zedo {

DbError::DbError(const QString& message, int code)
    : std::runtime_error(message.toStdString()), m_code(code) {}

bool DbError::damaged() const {
    // The low byte is the primary code, so extended result codes count as their primary one.
    switch (m_code & 0xff) {
    case SQLITE_IOERR:
    case SQLITE_CORRUPT:
    case SQLITE_CANTOPEN:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

bool DbError::tooLarge() const {
    switch (m_code & 0xff) {
    case SQLITE_TOOBIG:
    case SQLITE_NOMEM:
    case SQLITE_FULL:
        return true;
    default:
        return false;
    }
}

} // namespace zedo
