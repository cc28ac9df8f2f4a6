#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace zedo::bench {

// The engine alone on the classifier file: raw calls, the program's key and cache
// size, and none of its functions — stock LIKE compares Cyrillic case-sensitively
// (ASCII only is folded), and the stock NOCASE that the columns' COLLATE NOCASE
// then names folds ASCII only too. What the program's steps cost beyond it is ours.
class BareEngine {
public:
    BareEngine(const QString& database, const QByteArray& password, int classifier);
    ~BareEngine();
    BareEngine(const BareEngine&) = delete;
    BareEngine& operator=(const BareEngine&) = delete;

    // The list statement of a level step: the children of `parent` or the marked
    // codes, every column of every row read as text. Returns the number of rows.
    int levelStep(const QString& parent, const QStringList& marked);
    // The list statement of a rebuild from these codes.
    int rebuild(const QStringList& codes);
    // Stock LIKE '%text%' on the codes, on the names; the number of rows.
    int likeCodes(const QString& text);
    int likeNames(const QString& text);
    // The context search's statement over names, groups and descriptions.
    QStringList contextSearch(const QString& text);

    // Every name read once and case-folded into one buffer, a line each (untimed).
    void loadNames();
    qsizetype namesBytes() const { return qsizetype(m_names.size()); }
    // The names that contain the case-folded text: a plain scan of the buffer, the
    // least any search of names can cost.
    int scanNames(const QString& text) const;

private:
    using Statement = std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)>;
    void open(const QString& database, const QByteArray& password);
    Statement prepare(const QString& sql);
    void exec(const QString& sql);
    // The rows of the list statement; codes go through a temporary table.
    int listRows(const QString* parent, const QStringList& codes);
    void fillCodeTable(const QStringList& codes);
    int readAll(sqlite3_stmt* statement, const QString& sql);
    int likeRows(const QString& sql, const QString& text);
    [[noreturn]] void fail(const QString& what) const;

    sqlite3* m_db = nullptr;
    QString m_table;
    std::string m_names;
    unsigned m_sink = 0; // touched by every read, so that no read can be left out
};

} // namespace zedo::bench
