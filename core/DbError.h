#pragma once

#include <QString>
#include <stdexcept>

namespace zedo {

// A statement or connection the database refused. The message is the engine's own.
class DbError : public std::runtime_error {
public:
    DbError(const QString& message, int code = 0);
    QString message() const { return QString::fromUtf8(what()); }
    int code() const { return m_code; }
    // The file itself could not be read (damaged, not a database, an I/O error), as
    // opposed to a statement the engine refused: the user is told which.
    bool damaged() const;
    // The engine refused for size: a statement, a value or the memory for them too
    // large, or no room left for its temporary tables.
    bool tooLarge() const;

private:
    int m_code;
};

} // namespace zedo
