#pragma once

#include <QDateTime>
#include <QString>

namespace zedo {

class CatalogueStore;
class Connection;

// The saved lists of a demonstration installation: a few list files per
// classifier, made from its own codes so that each loads, and registered in the
// catalogue so that a newcomer finds a filled one.
class DemoLists {
public:
    DemoLists(CatalogueStore& catalogue, QString folder, QDateTime moment);

    // Writes and registers the lists of one classifier, whose database is open on
    // `classifier`. False with the reason in error().
    bool make(Connection& classifier, const QString& table);
    const QString& error() const { return m_error; }
    int written() const { return m_written; }

private:
    struct List {
        QString name;
        QString comment;
        QStringList unmarked;
        QStringList marked;
    };
    static QStringList codes(Connection& classifier, const QString& sql);
    static QStringList deepestBranch(Connection& classifier, const QString& table);
    bool save(const QString& table, const List& list);

    CatalogueStore& m_catalogue;
    QString m_folder;
    QDateTime m_moment;
    QString m_error;
    int m_written = 0;
};

} // namespace zedo
