#pragma once

#include <QAbstractListModel>
#include <memory>
#include <utility>
#include <vector>

namespace zedo {

class ResultSet;

// The lines of the names panel: for each code of the working list a code line
// ("  •  " and the code, red) and a name line ("   " and the name). Only the lines
// on screen are ever drawn, and the panel keeps its codes as runs of consecutive
// rows of the list, so a fill costs the same at any list size.
class NamesPanelModel : public QAbstractListModel {
    Q_OBJECT
public:
    // True for code lines, which the panel draws in red.
    static constexpr int CodeLineRole = Qt::UserRole + 1;

    static QString codeLine(const QString& code) { return QStringLiteral("  \u2022  ") + code; }
    static QString nameLine(const QString& name) { return QStringLiteral("   ") + name; }
    // How many codes, from the first, show whole in `available` pixels when the lines
    // (two a code, in panel order) are that high; a name that wraps takes more room.
    // At least one when there is any, so a name taller than the panel keeps its code.
    static int codesThatFit(int available, const std::vector<int>& lineHeights);

    explicit NamesPanelModel(QObject* parent = nullptr);

    // Every code of the rows (slow mode), or `count` codes from row `first` (quick mode).
    void fillAll(std::shared_ptr<const ResultSet> rows);
    void fillFrom(std::shared_ptr<const ResultSet> rows, int first, int count);
    void clear();
    // Keeps the first `codes` codes and drops the lines after them.
    void keepFirst(int codes);
    // Drops the lines of these codes, keeping the others as they are.
    void removeCodes(const QStringList& codes);

    int codeCount() const { return m_codes; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // The line number of the code line of `code`, or -1: a walk through the panel.
    int lineOfCode(const QString& code) const;
    // The line number of the code line of row `row` of the rows filled from, or -1
    // when the panel does not show it: found at once, however long the list.
    int lineOfRow(int row) const;
    QString line(int number) const;
    // The whole text, lines ended by "\n" (what printing and the clipboard take).
    QString text() const;
    // The lines of these ranges of line numbers (first, last), in panel order, each
    // once, ended by "\n": what a copy of the selected lines takes.
    QString lines(std::vector<std::pair<int, int>> ranges) const;

private:
    // The panel's codes from `code` on are the source's rows from `row` on, up to the
    // next run. Both grow from run to run: the panel keeps the list's order.
    struct Run {
        int code;
        int row;
    };

    int sourceRow(int i) const;
    QString code(int i) const;
    QString name(int i) const;

    std::shared_ptr<const ResultSet> m_source;
    std::vector<Run> m_runs;
    int m_codes = 0;
    int m_codeColumn = -1;
    int m_nameColumn = -1;
};

} // namespace zedo
