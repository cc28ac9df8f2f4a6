#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace zedo {

// The codes a context search found, laid out row by row in a fixed number of
// columns, so that a list of a hundred thousand codes shows at once and the view
// draws only the rows on screen.
class FoundCodesModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int Columns = 5;

    explicit FoundCodesModel(QObject* parent = nullptr);

    void setCodes(QStringList codes);
    void clear();
    const QStringList& codes() const { return m_codes; }
    int count() const { return int(m_codes.size()); }
    // The code shown in a cell, empty for the cells after the last code.
    QString codeAt(const QModelIndex& index) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    int position(const QModelIndex& index) const;

    QStringList m_codes;
};

} // namespace zedo
