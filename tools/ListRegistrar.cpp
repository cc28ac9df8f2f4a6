#include "tools/ListRegistrar.h"

#include "catalogue/CatalogueStore.h"
#include "catalogue/ListFile.h"
#include "core/ClassifierInfo.h"
#include "core/DbError.h"
#include "platform/SettingsStore.h"
#include "worklist/CodeSet.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace zedo {

namespace {

const QString ListExtension = QStringLiteral(".lst");

// The date the file itself gives when it is one the catalogue's format holds,
// otherwise the day the file was last written.
QString entryDate(const QString& stored, const QDateTime& modified) {
    const QDate date = QDate::fromString(stored, QStringLiteral("dd.MM.yyyy"));
    return CatalogueEntry::dateText(date.isValid() ? date : modified.date());
}

// Codes counted once however often the file names them; a code both unmarked and
// marked is one code of the list, and a marked one.
void countCodes(const ListFile::Contents& list, CatalogueEntry& entry) {
    CodeSet all;
    all.reserve(list.Select.size() + list.Unselect.size(), 0);
    list.Select.forEachUtf8([&](std::string_view code) { all.addUtf8(code); });
    entry.SelCodeNum = qint32(all.size());
    list.Unselect.forEachUtf8([&](std::string_view code) { all.addUtf8(code); });
    entry.CodeNum = qint32(all.size());
}

QStringList listFiles(const QDir& dir) {
    QStringList names;
    for (const QString& name : dir.entryList(QDir::Files, QDir::NoSort)) {
        if (name.endsWith(ListExtension, Qt::CaseInsensitive) && name.size() > ListExtension.size())
            names << name;
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

ListRegistrar::ListRegistrar(const SettingsStore& settings, CatalogueStore& catalogue)
    : m_settings(settings), m_catalogue(catalogue) {}

bool ListRegistrar::installed(const QString& table) const {
    const QString path = m_settings.classifierValue(table, QStringLiteral("Path"));
    return m_settings.hasClassifier(table) && !path.isEmpty() && QFileInfo(path).isFile();
}

QString ListRegistrar::refusal(const QString& base) const {
    if (base.isEmpty())
        return QStringLiteral("не файл списка: нет раздела [List] с ключом Base");
    if (findClassifier(base) < 0)
        return QStringLiteral("неизвестный классификатор «%1»").arg(base);
    if (!installed(base))
        return QStringLiteral("классификатор %1 здесь не установлен").arg(base);
    return {};
}

ListRegistrar::Finding ListRegistrar::examine(const QString& folder,
                                              const QString& fileName) const {
    Finding f;
    f.fileName = fileName;
    const QString path = folder + u'/' + fileName;
    QString why;
    // The sets are read only for a classifier the list can be entered for.
    const ListFile::Contents list = ListFile::read(
        path, [&](const QString& base) { return refusal(base).isEmpty(); }, &why);
    if (!list.readable) {
        f.reason = why;
        return f;
    }
    f.reason = refusal(list.Base);
    if (!f.reason.isEmpty())
        return f;
    if (!list.setsWellFormed) {
        f.reason = QStringLiteral("наборы кодов Unselect/Select записаны с ошибкой (текст "
                                  "обрезан или испорчен)");
        return f;
    }
    const QDateTime modified = QFileInfo(path).lastModified();
    const CatalogueEntry parts = CatalogueEntry::fromFileName(fileName);
    CatalogueEntry& e = f.entry;
    e.Keyword = list.Base;
    e.Path = folder;
    e.Name = parts.Name;
    e.Ext = parts.Ext;
    e.CreateDate = entryDate(list.Date, modified);
    e.CreateTime = CatalogueEntry::timeText(modified.time());
    e.Comment = list.Comment.trimmed();
    e.Type = CatalogueEntry::ListType;
    countCodes(list, e);
    f.status = Status::New;
    f.reason.clear();
    return f;
}

bool ListRegistrar::scan(const QString& folder, std::vector<Finding>& findings) {
    m_error.clear();
    findings.clear();
    const QFileInfo info(folder);
    if (!info.isDir()) {
        m_error = QStringLiteral("%1: нет такой папки").arg(folder);
        return false;
    }
    // The folder as the catalogue records it: absolute, no trailing "/".
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    const QDir dir(path);
    if (!dir.isReadable()) {
        m_error = QStringLiteral("%1: папку нельзя прочитать").arg(path);
        return false;
    }
    const QStringList names = listFiles(dir);
    findings.reserve(std::size_t(names.size()));
    try {
        for (const QString& name : names) {
            Finding f = examine(path, name);
            const CatalogueEntry& e = f.entry;
            if (f.status == Status::New &&
                m_catalogue.SelectEntry(e.Keyword, e.Path, e.Name, e.Ext))
                f.status = Status::Present;
            findings.push_back(std::move(f));
        }
    } catch (const DbError& e) {
        m_error =
            QStringLiteral("Каталог %1 не читается: %2").arg(m_catalogue.location(), e.message());
        return false;
    }
    return true;
}

bool ListRegistrar::registerNew(std::vector<Finding>& findings) {
    m_error.clear();
    for (Finding& f : findings) {
        if (f.status != Status::New)
            continue;
        const CatalogueEntry& e = f.entry;
        try {
            // Looked up again: another run may have entered it since the scan.
            if (m_catalogue.SelectEntry(e.Keyword, e.Path, e.Name, e.Ext)) {
                f.status = Status::Present;
                continue;
            }
            m_catalogue.InsertEntry(e);
        } catch (const DbError& error) {
            m_error = QStringLiteral("%1: %2 %3")
                          .arg(f.fileName, CatalogueStore::InsertFailed, error.message());
            return false;
        }
        f.status = Status::Registered;
    }
    return true;
}

QString ListRegistrar::statusText(const Finding& finding) {
    switch (finding.status) {
    case Status::New:
        return QStringLiteral("будет внесён");
    case Status::Registered:
        return QStringLiteral("внесён");
    case Status::Present:
        return QStringLiteral("уже в каталоге");
    case Status::Skipped:
        break;
    }
    return QStringLiteral("пропущен: ") + finding.reason;
}

} // namespace zedo
