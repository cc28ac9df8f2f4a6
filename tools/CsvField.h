#pragma once

#include <QString>

namespace zedo {

// One field of a CSV line as the import reads it back: quoted, its quotes doubled,
// only when it holds a comma, a quote or a line break.
QString csvField(const QString& text);

} // namespace zedo
