/*
 * Compares an installed classifier with a new edition. The installed rows are read from its
 * database and the edition rows are fed one by one, each side packed into one byte buffer.
 * compare() hashes the installed codes by their case-folded key, walks the edition to sort each
 * matched or unmatched code into added, renamed or moved, and lists the installed rows left
 * unmatched as removed. The lists hold only row indexes into the two buffers, and writeText() and
 * writeCsv() read codes, names and parents back through them. Both sides must be complete before
 * compare(), and compare() must run before either writer, or the writers report empty lists.
 */
#include "tools/ClassifierDiff.h"

#include "core/Connection.h"
#include "core/Statement.h"
#include "tools/CsvField.h"

#include <QFileInfo>
#include <QTextStream>
#include <array>
#include <string_view>
#include <unordered_map>

namespace zedo {

namespace {

QString text(QByteArrayView utf8) {
    return QString::fromUtf8(utf8);
}

// An empty parent is how a top-level code is stored.
QString parentText(QByteArrayView parent) {
    return parent.isEmpty() ? QStringLiteral("(верхний уровень)") : text(parent);
}

// Gives a view over the same bytes without copying, so it can be used as a std::unordered_map key
// with the standard string_view hash.
std::string_view bytes(QByteArrayView v) {
    return std::string_view(v.data(), size_t(v.size()));
}

// One change as a CSV line: an absent side (added, removed) gives empty fields.
// Each side is its name and its parent.
using Side = std::array<QByteArrayView, 2>;

// Fields go out as code, old name, new name, old parent, new parent, matching csvHeader(). For
// example, A1 renamed from Old to New under parent P gives "renamed,A1,Old,New,P,P".
void csvLine(QTextStream& out, const char* change, QByteArrayView code, const Side& before,
             const Side& after) {
    out << change << ',' << csvField(text(code)) << ',' << csvField(text(before[0])) << ','
        << csvField(text(after[0])) << ',' << csvField(text(before[1])) << ','
        << csvField(text(after[1])) << '\n';
}

} // namespace

// Four offsets bound three fields: in an empty buffer, code "A1", name "Xy" and parent "" give at
// = {0, 2, 4, 4}. Views that field() returned earlier may dangle after another add, because
// m_bytes can reallocate.
void ClassifierDiff::Rows::add(QByteArrayView code, QByteArrayView name, QByteArrayView parent) {
    Offsets o;
    o.at[0] = qsizetype(m_bytes.size());
    m_bytes.append(code.data(), size_t(code.size()));
    o.at[1] = qsizetype(m_bytes.size());
    m_bytes.append(name.data(), size_t(name.size()));
    o.at[2] = qsizetype(m_bytes.size());
    m_bytes.append(parent.data(), size_t(parent.size()));
    o.at[3] = qsizetype(m_bytes.size());
    m_rows.push_back(o);
}

// Each field's length is the next offset minus its own, and the parent uses at[3], the row's end.
// row must be below size(), and column must be 0, 1 or 2.
QByteArrayView ClassifierDiff::Rows::field(int row, int column) const {
    const Offsets& o = m_rows[size_t(row)];
    return QByteArrayView(m_bytes.data() + o.at[column], o.at[column + 1] - o.at[column]);
}

// There are three cases. The first byte at or above 0x80 triggers a full Unicode case fold, even
// if capitals came before it. All-ASCII text with capitals is lowered, so "AB1" becomes "ab1".
// Anything else, such as "ab1", is returned as the caller's own view.
QByteArrayView ClassifierDiff::key(QByteArrayView code, std::vector<QByteArray>& folded) {
    // Codes are mostly ASCII without capitals: those are their own key.
    bool upper = false;
    for (const char c : code) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            folded.push_back(QString::fromUtf8(code).toCaseFolded().toUtf8());
            return folded.back();
        }
        upper = upper || (c >= 'A' && c <= 'Z');
    }
    if (!upper)
        return code;
    folded.push_back(code.toByteArray().toLower());
    return folded.back();
}

void ClassifierDiff::readInstalled(const Connection& db, const QString& table) {
    // The table name comes from the classifier table only.
    Statement select(
        db, QStringLiteral("SELECT K_O_D, INTERPRET, REL_KOD FROM %1 ORDER BY rowid").arg(table));
    // The file holds every row's text and more; pages are taken only as written.
    m_installed.reserve(QFileInfo(db.path()).size());
    int length = 0;
    const auto column = [&](int c) {
        const char* data = select.data(c, &length);
        return QByteArrayView(data, length);
    };
    // add() copies each column's bytes into m_installed before the next step(), so the views built
    // from data() only need to last for the current row.
    while (select.step())
        m_installed.add(column(0), column(1), column(2));
}

void ClassifierDiff::addEdition(QByteArrayView code, QByteArrayView name, QByteArrayView parent) {
    m_edition.add(code, name, parent);
}

void ClassifierDiff::expectEditionBytes(qint64 fileSize) {
    m_edition.reserve(fileSize);
}

void ClassifierDiff::compare() {
    // The lists are cleared first, so a second compare() replaces its results instead of adding to
    // them.
    m_added.clear();
    m_removed.clear();
    m_renamed.clear();
    m_moved.clear();
    // The keys point into the rows, which no longer grow, or into `folded`, whose
    // arrays keep their bytes where they are when the vector grows.
    std::vector<QByteArray> folded;
    std::unordered_map<std::string_view, int> before;
    before.reserve(size_t(m_installed.size()));
    for (int i = 0; i < m_installed.size(); ++i)
        before.emplace(bytes(key(m_installed.code(i), folded)), i);
    std::vector<bool> kept(size_t(m_installed.size()), false);
    for (int i = 0; i < m_edition.size(); ++i) {
        const auto found = before.find(bytes(key(m_edition.code(i), folded)));
        if (found == before.end()) {
            m_added.push_back(i);
            continue;
        }
        const int was = found->second;
        kept[size_t(was)] = true;
        // Names compare byte for byte, so a change in letter case alone counts as a rename. A code
        // can be both renamed and moved, and then it appears in both lists.
        if (m_installed.name(was) != m_edition.name(i))
            m_renamed.push_back({was, i});
        const QByteArrayView oldParent = m_installed.parent(was);
        const QByteArrayView newParent = m_edition.parent(i);
        // Bytes are compared first, and keys are folded only when they differ, so parents "ab" and
        // "AB" do not count as a move.
        if (oldParent != newParent && key(oldParent, folded) != key(newParent, folded))
            m_moved.push_back({was, i});
    }
    for (int i = 0; i < m_installed.size(); ++i) {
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
            out << "  " << text(m_edition.code(i)) << "  " << text(m_edition.name(i)) << '\n';
    }
    if (!m_removed.empty()) {
        out << "\nУдалены:\n";
        for (const int i : m_removed)
            out << "  " << text(m_installed.code(i)) << "  " << text(m_installed.name(i)) << '\n';
    }
    if (!m_renamed.empty()) {
        out << "\nПереименованы:\n";
        // The edition's spelling of the code is shown, even where it differs from the installed
        // one in case.
        for (const Pair& p : m_renamed)
            out << "  " << text(m_edition.code(p.after))
                << "\n    было:  " << text(m_installed.name(p.before))
                << "\n    стало: " << text(m_edition.name(p.after)) << '\n';
    }
    if (!m_moved.empty()) {
        out << "\nПеремещены:\n";
        for (const Pair& p : m_moved)
            out << "  " << text(m_edition.code(p.after)) << "  был под "
                << parentText(m_installed.parent(p.before)) << ", стал под "
                << parentText(m_edition.parent(p.after)) << '\n';
    }
}

QString ClassifierDiff::csvHeader() {
    return QStringLiteral("CHANGE,K_O_D,INTERPRET_OLD,INTERPRET_NEW,REL_KOD_OLD,REL_KOD_NEW");
}

void ClassifierDiff::writeCsv(QTextStream& out) const {
    out << csvHeader() << '\n';
    const Side none{};
    const auto installed = [this](int i) {
        return Side{m_installed.name(i), m_installed.parent(i)};
    };
    const auto edition = [this](int i) { return Side{m_edition.name(i), m_edition.parent(i)}; };
    // Changes are written as all added, then removed, renamed and moved, so a code both renamed
    // and moved gives two lines.
    for (const int i : m_added)
        csvLine(out, "added", m_edition.code(i), none, edition(i));
    for (const int i : m_removed)
        csvLine(out, "removed", m_installed.code(i), installed(i), none);
    for (const Pair& p : m_renamed)
        csvLine(out, "renamed", m_edition.code(p.after), installed(p.before), edition(p.after));
    for (const Pair& p : m_moved)
        csvLine(out, "moved", m_edition.code(p.after), installed(p.before), edition(p.after));
}

} // namespace zedo
