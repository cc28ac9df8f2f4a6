#pragma once

#include <QAbstractTableModel>
#include <memory>

namespace zedo {

class Query;
class ResultSet;
class WorkingList;

// The codes of the working list for its grid: one column, K_O_D, read straight
// from the query's rows so that the grid never moves the query's current record
// and a list of hundreds of thousands of rows costs nothing beyond the rows shown.
class WorkingListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit WorkingListModel(Query* query, QObject* parent = nullptr);

    // True for a marked row.
    static constexpr int MarkRole = Qt::UserRole + 1;

    Query* query() const { return m_query; }
    void setMarks(const WorkingList* marks) { m_marks = marks; }
    // The marks changed: the visible rows repaint.
    void marksChanged();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void reload();

    Query* m_query;
    // Held between resets so that the rows cannot change under the view.
    std::shared_ptr<const ResultSet> m_rows;
    int m_codeColumn = -1;
    const WorkingList* m_marks = nullptr;
};

} // namespace zedo
