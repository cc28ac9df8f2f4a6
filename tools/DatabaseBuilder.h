#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zedo {

class Connection;
class Statement;

// A classifier database written into a file beside its destination and moved
// there only when complete, so that an import failing at any point leaves nothing
// behind. The first failure stops the writing and is kept in problem(); the
// caller goes on checking its files, whose faults are told before this one.
class DatabaseBuilder {
public:
    DatabaseBuilder(const QString& destination, const QByteArray& password);
    ~DatabaseBuilder(); // discards the file unless committed
    DatabaseBuilder(const DatabaseBuilder&) = delete;
    DatabaseBuilder& operator=(const DatabaseBuilder&) = delete;

    bool failed() const { return !m_problem.isEmpty(); }
    QString problem() const { return m_problem; }

    // Runs fixed statements (schema, indexes).
    void exec(const QString& sql);
    // Rows inserted next go into this table; integerColumn (or -1) is bound as a number.
    void prepareInsert(const QString& table, const QStringList& columns, int integerColumn);
    // The row's texts in UTF-8; they are not copied.
    void insert(const std::vector<QByteArrayView>& row);
    // A number as the integer column takes it: blanks around it allowed; 0 and ok
    // false when the text is not one.
    static int toInt(QByteArrayView utf8, bool* ok);
    // Stops writing and removes the file; the import is refused anyway.
    void discard();
    // Commits and moves the file into place; false with problem() set.
    bool commit();

private:
    void stop(const QString& problem);
    void removeCreatedFolders();

    QString m_destination;
    QString m_temp;
    QStringList m_createdFolders; // deepest first
    std::unique_ptr<Connection> m_db;
    std::unique_ptr<Statement> m_insert;
    int m_integerColumn = -1;
    QString m_problem;
    bool m_committed = false;
};

} // namespace zedo
