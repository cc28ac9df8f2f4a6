#include "tools/ClassifierDiff.h"

#include "core/Connection.h"
#include "core/Statement.h"

#include <QTextStream>

namespace zedo {

namespace {

QString csvField(const QString& s) {
    if (!s.contains(u',') && !s.contains(u'"') && !s.contains(u'\n') && !s.contains(u'\r'))
        return s;
    QString q = s;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString parentText(const QString& parent) {
    return parent.isEmpty() ? QStringLiteral("(верхний уровень)") : parent;
}

void csvLine(QTextStream& out, const char* change, const ClassifierDiff::Row* before,
             const ClassifierDiff::Row* after) {
    const ClassifierDiff::Row none;
    const ClassifierDiff::Row& b = before ? *before : none;
    const ClassifierDiff::Row& a = after ? *after : none;
    out << change << ',' << csvField(after ? a.code : b.code) << ',' << csvField(b.name) << ','
        << csvField(a.name) << ',' << csvField(b.parent) << ',' << csvField(a.parent) << '\n';
}

} // namespace

QString ClassifierDiff::key(const QString& code) {
    // Codes are mostly ASCII: fold those without the general machinery.
    for (const QChar c : code) {
        if (c.unicode() >= 0x80 || (c >= u'A' && c <= u'Z'))
            return code.toCaseFolded();
    }
    return code;
}

void ClassifierDiff::readInstalled(const Connection& db, const QString& table) {
    // The table name comes from the classifier table only.
    Statement select(
        db, QStringLiteral("SELECT K_O_D, INTERPRET, REL_KOD FROM %1 ORDER BY rowid").arg(table));
    while (select.step())
        addInstalled({select.text(0), select.text(1), select.text(2)});
}

void ClassifierDiff::addInstalled(Row row) {
    m_installed.push_back(std::move(row));
}

void ClassifierDiff::addEdition(QByteArrayView code, QByteArrayView name, QByteArrayView parent) {
    addEdition({QString::fromUtf8(code), QString::fromUtf8(name), QString::fromUtf8(parent)});
}

void ClassifierDiff::addEdition(Row row) {
    m_edition.push_back(std::move(row));
}

void ClassifierDiff::compare() {
    m_added.clear();
    m_removed.clear();
    m_renamed.clear();
    m_moved.clear();
    QHash<QString, int> before;
    before.reserve(qsizetype(m_installed.size()));
    for (int i = 0; i < int(m_installed.size()); ++i)
        before.insert(key(m_installed[size_t(i)].code), i);
    std::vector<bool> kept(m_installed.size(), false);
    for (int i = 0; i < int(m_edition.size()); ++i) {
        const Row& now = m_edition[size_t(i)];
        const auto found = before.constFind(key(now.code));
        if (found == before.cend()) {
            m_added.push_back(i);
            continue;
        }
        const Row& was = m_installed[size_t(*found)];
        kept[size_t(*found)] = true;
        if (was.name != now.name)
            m_renamed.push_back({*found, i});
        if (was.parent != now.parent && key(was.parent) != key(now.parent))
            m_moved.push_back({*found, i});
    }
    for (int i = 0; i < int(m_installed.size()); ++i) {
        if (!kept[size_t(i)])
            m_removed.push_back(i);
    }
}

QStringList ClassifierDiff::counts() const {
    return {QStringLiteral("Добавлено: %1").arg(m_added.size()),
            QStringLiteral("Удалено: %1").arg(m_removed.size()),
            QStringLiteral("Переименовано: %1").arg(m_renamed.size()),
            QStringLiteral("Перемещено: %1").arg(m_moved.size())};
}

void ClassifierDiff::writeText(QTextStream& out) const {
    for (const QString& line : counts())
        out << line << '\n';
    if (!m_added.empty()) {
        out << "\nДобавлены:\n";
        for (const int i : m_added)
            out << "  " << m_edition[size_t(i)].code << "  " << m_edition[size_t(i)].name << '\n';
    }
    if (!m_removed.empty()) {
        out << "\nУдалены:\n";
        for (const int i : m_removed)
            out << "  " << m_installed[size_t(i)].code << "  " << m_installed[size_t(i)].name
                << '\n';
    }
    if (!m_renamed.empty()) {
        out << "\nПереименованы:\n";
        for (const Pair& p : m_renamed)
            out << "  " << m_edition[size_t(p.after)].code
                << "\n    было:  " << m_installed[size_t(p.before)].name
                << "\n    стало: " << m_edition[size_t(p.after)].name << '\n';
    }
    if (!m_moved.empty()) {
        out << "\nПеремещены:\n";
        for (const Pair& p : m_moved)
            out << "  " << m_edition[size_t(p.after)].code << "  был под "
                << parentText(m_installed[size_t(p.before)].parent) << ", стал под "
                << parentText(m_edition[size_t(p.after)].parent) << '\n';
    }
}

QString ClassifierDiff::csvHeader() {
    return QStringLiteral("CHANGE,K_O_D,INTERPRET_OLD,INTERPRET_NEW,REL_KOD_OLD,REL_KOD_NEW");
}

void ClassifierDiff::writeCsv(QTextStream& out) const {
    out << csvHeader() << '\n';
    for (const int i : m_added)
        csvLine(out, "added", nullptr, &m_edition[size_t(i)]);
    for (const int i : m_removed)
        csvLine(out, "removed", &m_installed[size_t(i)], nullptr);
    for (const Pair& p : m_renamed)
        csvLine(out, "renamed", &m_installed[size_t(p.before)], &m_edition[size_t(p.after)]);
    for (const Pair& p : m_moved)
        csvLine(out, "moved", &m_installed[size_t(p.before)], &m_edition[size_t(p.after)]);
}

} // namespace zedo
