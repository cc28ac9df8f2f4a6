#include "tools/OfficialFormat.h"

#include "core/ClassifierInfo.h"
#include "tools/OfficialRows.h"
#include "tools/OkpdXmlFile.h"
#include "tools/RosstatOkvedFile.h"
#include "tools/TnvedFiles.h"

namespace zedo {

OfficialFormat::Kind OfficialFormat::detect(const QString& path) {
    if (RosstatOkvedFile::looksLike(path))
        return Kind::RosstatOkved;
    if (OkpdXmlFile::looksLike(path))
        return Kind::OkpdXml;
    if (TnvedFiles::looksLike(path))
        return Kind::Tnved;
    return Kind::OwnCsv;
}

bool OfficialFormat::fromName(const QString& name, Kind& kind) {
    static const std::pair<const char*, Kind> names[] = {
        {"csv", Kind::OwnCsv},
        {"okved-rosstat", Kind::RosstatOkved},
        {"okpd-xml", Kind::OkpdXml},
        {"tnved", Kind::Tnved},
    };
    for (const auto& [n, k] : names) {
        if (name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0) {
            kind = k;
            return true;
        }
    }
    return false;
}

QString OfficialFormat::table(Kind kind) {
    switch (kind) {
    case Kind::RosstatOkved:
        return QStringLiteral("OKVED");
    case Kind::OkpdXml:
        return QStringLiteral("OKPD");
    case Kind::Tnved:
        return QStringLiteral("TNVD");
    case Kind::OwnCsv:
        break;
    }
    return {};
}

QString OfficialFormat::title(Kind kind) {
    switch (kind) {
    case Kind::RosstatOkved:
        return QStringLiteral("файл ОКВЭД2 Росстата");
    case Kind::OkpdXml:
        return QStringLiteral("файл XML ОКПД2 из открытых данных");
    case Kind::Tnved:
        return QStringLiteral("файл справочника ТН ВЭД");
    case Kind::OwnCsv:
        break;
    }
    return QStringLiteral("CSV-файл");
}

bool OfficialFormat::convert(Kind kind, const QStringList& sources, const QDate& date,
                             const QString& target, QString* error) {
    const bool xml = kind == Kind::OkpdXml;
    const QString source = sources.value(0);
    OfficialRows rows(source, xml ? QStringLiteral("запись") : QStringLiteral("строка"));
    const bool read = xml                   ? OkpdXmlFile::read(source, rows)
                      : kind == Kind::Tnved ? TnvedFiles::read(sources, date, rows)
                                            : RosstatOkvedFile::read(source, rows);
    const int index = ClassifierIndexOf(table(kind));
    if (!read || !rows.writeCsv(target, classifierInfo(index).DescriptionColumns)) {
        if (error)
            *error = rows.error();
        return false;
    }
    return true;
}

} // namespace zedo
