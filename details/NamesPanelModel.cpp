#include "details/NamesPanelModel.h"

#include "core/ResultSet.h"

#include <QSet>
#include <algorithm>
#include <cstring>
#include <numeric>

namespace zedo {

NamesPanelModel::NamesPanelModel(QObject* parent) : QAbstractListModel(parent) {}

int NamesPanelModel::codesThatFit(int available, const std::vector<int>& lineHeights) {
    const int codes = int(lineHeights.size()) / 2;
    int used = 0;
    for (int i = 0; i < codes; ++i) {
        used += lineHeights[std::size_t(2 * i)] + lineHeights[std::size_t(2 * i + 1)];
        if (used > available)
            return std::max(i, 1);
    }
    return codes;
}

void NamesPanelModel::fillAll(std::shared_ptr<const ResultSet> rows) {
    fillFrom(rows, 0, rows ? rows->rowCount() : 0);
}

void NamesPanelModel::fillFrom(std::shared_ptr<const ResultSet> rows, int first, int count) {
    beginResetModel();
    m_source = std::move(rows);
    m_rows.clear();
    if (m_source) {
        m_codeColumn = m_source->columnIndex(QStringLiteral("K_O_D"));
        m_nameColumn = m_source->columnIndex(QStringLiteral("INTERPRET"));
        first = std::max(0, first);
        count = std::max(0, std::min(count, m_source->rowCount() - first));
        m_rows.resize(std::size_t(count));
        std::iota(m_rows.begin(), m_rows.end(), first);
    }
    endResetModel();
}

void NamesPanelModel::clear() {
    fillFrom(nullptr, 0, 0);
}

void NamesPanelModel::keepFirst(int codes) {
    codes = std::max(0, codes);
    if (codes >= int(m_rows.size()))
        return;
    beginRemoveRows(QModelIndex(), codes * 2, rowCount() - 1);
    m_rows.resize(std::size_t(codes));
    endRemoveRows();
}

void NamesPanelModel::removeCodes(const QStringList& codes) {
    if (m_rows.empty() || codes.isEmpty())
        return;
    const QSet<QString> gone(codes.begin(), codes.end());
    beginResetModel();
    std::erase_if(m_rows, [&](int r) { return gone.contains(m_source->text(r, m_codeColumn)); });
    endResetModel();
}

int NamesPanelModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size()) * 2;
}

QString NamesPanelModel::code(int i) const {
    return m_codeColumn < 0 ? QString() : m_source->text(m_rows[i], m_codeColumn);
}

QString NamesPanelModel::name(int i) const {
    return m_nameColumn < 0 ? QString() : m_source->text(m_rows[i], m_nameColumn);
}

QString NamesPanelModel::line(int number) const {
    if (number < 0 || number >= rowCount())
        return {};
    return number % 2 == 0 ? codeLine(code(number / 2)) : nameLine(name(number / 2));
}

QVariant NamesPanelModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return line(index.row());
    if (role == CodeLineRole)
        return index.row() % 2 == 0;
    return {};
}

int NamesPanelModel::lineOfCode(const QString& c) const {
    if (m_codeColumn < 0)
        return -1;
    const QByteArray wanted = c.toUtf8();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        int len = 0;
        const char* p = m_source->data(m_rows[i], m_codeColumn, &len);
        if (len == wanted.size() && std::memcmp(p, wanted.constData(), std::size_t(len)) == 0)
            return int(i) * 2;
    }
    return -1;
}

QString NamesPanelModel::text() const {
    QString out;
    for (int i = 0; i < int(m_rows.size()); ++i) {
        out += codeLine(code(i));
        out += u'\n';
        out += nameLine(name(i));
        out += u'\n';
    }
    return out;
}

QString NamesPanelModel::lines(std::vector<std::pair<int, int>> ranges) const {
    std::sort(ranges.begin(), ranges.end());
    QString out;
    int next = 0; // the first line not written yet
    for (const auto& [first, last] : ranges) {
        for (int n = std::max(first, next); n <= std::min(last, rowCount() - 1); ++n) {
            out += line(n);
            out += u'\n';
        }
        next = std::max(next, last + 1);
    }
    return out;
}

} // namespace zedo
