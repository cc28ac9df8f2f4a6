#include "core/DbError.h"

namespace zedo {

DbError::DbError(const QString& message, int code)
    : std::runtime_error(message.toStdString()), m_code(code) {}

} // namespace zedo
