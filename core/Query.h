#pragma once

#include "core/ResultSet.h"

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <memory>

namespace zedo {

class Connection;

// A statement built line by line and opened as a static result: the rows are read
// once and then walked with a current record, as the whole program expects
// (record numbers, counts, locate, bookmarks). Values always travel as bound
// parameters ("?" in the text, addValue in the same order); a set of codes as a
// temporary table (addCodeSet).
class Query : public QObject {
    Q_OBJECT
public:
    using Bookmark = int;

    explicit Query(Connection* connection = nullptr, QObject* parent = nullptr);
    ~Query() override;

    void setConnection(Connection* connection) { m_connection = connection; }
    Connection* connection() const { return m_connection; }

    // Statement.
    void clear();
    void addLine(const QString& line);
    void addValue(const QVariant& value);
    // Returns "(SELECT K FROM temp.<table>)" holding the codes, to follow "IN".
    QString addCodeSet(const QStringList& codes);
    QString sql() const { return m_lines.join(u'\n'); }

    // Opening and running. Both throw DbError when the database refuses.
    void open();
    void execute();
    void close();
    bool isOpen() const { return bool(m_rows); }

    // Takes the rows of another query (the snapshot buffer), sharing them.
    void cloneFrom(const Query& other);
    void setRows(std::shared_ptr<const ResultSet> rows);
    std::shared_ptr<const ResultSet> rows() const { return m_rows; }

    // Walking.
    bool isEmpty() const { return recordCount() == 0; }
    int recordCount() const { return m_rows ? m_rows->rowCount() : 0; }
    void first();
    void last();
    void next();
    void prior();
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    int recNo() const { return isEmpty() ? 0 : m_row + 1; } // 1-based
    void setRecNo(int recNo);
    void moveBy(int n);
    int currentRow() const { return isEmpty() ? -1 : m_row; }

    // Fields of the current record.
    QString fieldText(const QString& name) const;
    qint64 fieldInt(const QString& name) const;
    QString fieldText(int position) const;
    qint64 fieldInt(int position) const;
    int fieldCount() const { return m_rows ? m_rows->columnCount() : 0; }
    QStringList fieldNames() const { return m_rows ? m_rows->columns() : QStringList(); }

    // Moves to the first record whose column equals the value (or, with
    // partial, begins with it). Returns false and stays put when none does.
    bool locate(const QString& column, const QString& value, bool partial,
                Qt::CaseSensitivity cs = Qt::CaseSensitive);

    Bookmark bookmark() const { return currentRow(); }
    void gotoBookmark(Bookmark b);

    // While disabled, the grid is not told of moves; enabling tells it once.
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disabled > 0; }

signals:
    void rowsChanged();    // opened, closed or cloned
    void currentChanged(); // the current record moved

private:
    int column(const QString& name) const;
    void dropCodeTables();
    void notifyRows();
    void notifyCurrent();
    void resetPosition();

    Connection* m_connection = nullptr;
    QStringList m_lines;
    QVariantList m_values;
    QStringList m_codeTables;
    std::shared_ptr<const ResultSet> m_rows;
    int m_row = 0;
    bool m_eof = true;
    bool m_bof = true;
    int m_disabled = 0;
    bool m_pendingRows = false;
    bool m_pendingCurrent = false;
};

} // namespace zedo
