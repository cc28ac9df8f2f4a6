#include "tools/ListRegistrar.h"

#include "catalogue/CatalogueStore.h"
#include "catalogue/ListFile.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "platform/SettingsStore.h"
#include "worklist/CodeSet.h"
#include "worklist/MissingCodes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <dirent.h>
#include <optional>
#include <sys/stat.h>

namespace zedo {

namespace {

const QString ListExtension = QStringLiteral(".lst");

// The date the file itself gives when it is one the catalogue's format holds,
// otherwise the day the file was last written.
QString entryDate(const QString& stored, const QDateTime& modified) {
    const QDate date = QDate::fromString(stored, QStringLiteral("dd.MM.yyyy"));
    return CatalogueEntry::dateText(date.isValid() ? date : modified.date());
}

// Every code of the list once, however often the file names it; a code both
// unmarked and marked is one code of the list, and a marked one.
CodeSet countCodes(const ListFile::Contents& list, CatalogueEntry& entry) {
    CodeSet all;
    all.reserve(list.Select.size() + list.Unselect.size(), 0);
    list.Select.forEachUtf8([&](std::string_view code) { all.addUtf8(code); });
    entry.SelCodeNum = qint32(all.size());
    list.Unselect.forEachUtf8([&](std::string_view code) { all.addUtf8(code); });
    entry.CodeNum = qint32(all.size());
    return all;
}

bool isListName(const QByteArray& name) {
    return name.size() > ListExtension.size() &&
           name.right(ListExtension.size())
                   .compare(ListExtension.toLatin1(), Qt::CaseInsensitive) == 0;
}

// A file's name as this system's file names are (UTF-8), or nothing when its bytes
// are not UTF-8.
std::optional<QString> utf8Name(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString name = utf8(bytes);
    if (utf8.hasError())
        return std::nullopt;
    return name;
}

// The name with each byte beyond ASCII as \xHH, as it can be typed in a shell.
QString escapedName(const QByteArray& bytes) {
    QString name;
    for (const char c : bytes) {
        if (uchar(c) < 0x80 && uchar(c) >= 0x20)
            name += QLatin1Char(c);
        else
            name += QStringLiteral("\\x") +
                    QString::number(uchar(c), 16).toUpper().rightJustified(2, u'0');
    }
    return name;
}

// A name of a file copied from Windows, whose bytes are Windows-1251: it is told,
// since the catalogue could not find the file under the name the user reads.
ListRegistrar::Finding foreignName(const QByteArray& bytes) {
    QStringDecoder cp1251("windows-1251");
    const QString decoded = cp1251(bytes);
    ListRegistrar::Finding f;
    f.fileName = escapedName(bytes);
    f.reason = QStringLiteral("имя файла записано не в UTF-8 (в кодировке Windows-1251 это «%1»): "
                              "по такому имени каталог файл не найдёт; переименуйте файл")
                   .arg(decoded);
    return f;
}

// The entries of the folder that may be lists: their names' bytes, so that a name
// that is not UTF-8 is seen as it is rather than garbled. Directories are left out;
// anything else that is named like a list is examined and, if need be, refused.
bool listNames(const QString& folder, std::vector<QByteArray>& names) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return false;
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (!isListName(name))
            continue;
        struct stat info {};
        const QByteArray path = QFile::encodeName(folder) + '/' + name;
        if (::stat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode))
            continue;
        names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end(), [](const QByteArray& a, const QByteArray& b) {
        return QFile::decodeName(a) < QFile::decodeName(b);
    });
    return true;
}

} // namespace

ListRegistrar::ListRegistrar(const SettingsStore& settings, CatalogueStore& catalogue)
    : m_settings(settings), m_catalogue(catalogue), m_classifiers(settings) {}

ListRegistrar::~ListRegistrar() = default;

bool ListRegistrar::installed(const QString& table) const {
    const QString path = m_settings.classifierValue(table, QStringLiteral("Path"));
    return m_settings.hasClassifier(table) && !path.isEmpty() && QFileInfo(path).isFile();
}

QString ListRegistrar::refusal(const QString& base) const {
    if (base.isEmpty())
        return QStringLiteral("не файл списка: нет раздела [List] с ключом Base");
    if (ClassifierIndexOf(base) < 0)
        return QStringLiteral("неизвестный классификатор «%1»").arg(base);
    if (!installed(base))
        return QStringLiteral("классификатор %1 здесь не установлен").arg(base);
    return {};
}

QString ListRegistrar::codesRefusal(const QString& table, const CodeSet& codes) {
    try {
        const QStringList missing = MissingCodes::of(m_classifiers.of(table), table, codes);
        if (missing.isEmpty())
            return {};
        return QStringLiteral("в классификаторе %1 нет кодов списка (%2): %3")
            .arg(table, QString::number(missing.size()), MissingCodes::sample(missing));
    } catch (const DbError& e) {
        return QStringLiteral("база классификатора %1 не читается: %2").arg(table, e.message());
    }
}

ListRegistrar::Finding ListRegistrar::examine(const QString& folder, const QString& fileName) {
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
    // A list of a classifier not here is told as that; damage that hides the
    // classifier (NUL bytes over Base) as damage.
    f.reason = list.Base.isEmpty() && !list.damage.isEmpty() ? QString() : refusal(list.Base);
    if (!f.reason.isEmpty())
        return f;
    if (!list.damage.isEmpty()) {
        f.reason = QStringLiteral("файл поврежден: ") + list.damage;
        return f;
    }
    if (list.utf8) {
        f.reason = QStringLiteral("файл записан в кодировке UTF-8, а списки хранятся в "
                                  "Windows-1251: комментарий прочитался бы искажённым");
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
    f.reason = codesRefusal(list.Base, countCodes(list, e));
    if (f.reason.isEmpty())
        f.status = Status::New;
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
    std::vector<QByteArray> names;
    if (!listNames(path, names)) {
        m_error = QStringLiteral("%1: папку нельзя прочитать").arg(path);
        return false;
    }
    findings.reserve(names.size());
    m_classifiers.clear();
    try {
        for (const QByteArray& bytes : names) {
            const std::optional<QString> name = utf8Name(bytes);
            if (!name) {
                findings.push_back(foreignName(bytes));
                continue;
            }
            Finding f = examine(path, *name);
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
            const CatalogueChange change = m_catalogue.addEntry(e);
            if (!change) {
                m_error = QStringLiteral("%1: %2 %3")
                              .arg(f.fileName, change.text(), change.cause().message());
                return false;
            }
        } catch (const DbError& error) {
            m_error = QStringLiteral("%1: %2 %3")
                          .arg(f.fileName, CatalogueChange::InsertFailed, error.message());
            return false;
        }
        f.status = Status::Registered;
    }
    return true;
}

int ListRegistrar::takeBack(std::vector<Finding>& findings) {
    int present = 0;
    for (Finding& f : findings) {
        if (f.status == Status::Registered)
            f.status = Status::New;
        if (f.status != Status::New)
            continue;
        const CatalogueEntry& e = f.entry;
        if (m_catalogue.SelectEntry(e.Keyword, e.Path, e.Name, e.Ext)) {
            f.status = Status::Present;
            ++present;
        }
    }
    return present;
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
