/*
 * Checks each .lst file in a folder against the installed classifiers. missingCodes() reads one
 * list and decides whether it can be checked; if it can, it asks MissingCodes which of its codes
 * the classifier's database lacks. run() prints one line per file, then the lacking codes, then a
 * summary, and returns an exit status.
 */
#include "tools/ListCheck.h"

#include "catalogue/ListFile.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/DbError.h"
#include "platform/SettingsStore.h"
#include "worklist/MissingCodes.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace zedo {

ListCheck::ListCheck(const SettingsStore& settings)
    : m_settings(settings), m_classifiers(settings) {}

ListCheck::~ListCheck() = default;

QStringList ListCheck::missingCodes(const QString& path, QString& base, QString& why) {
    // A table counts as installed only if it is a known classifier and its registered path is an
    // existing regular file; ListFile::read gets the same test.
    const auto installed = [this](const QString& table) {
        return ClassifierIndexOf(table) >= 0 &&
               QFileInfo(m_settings.classifierValue(table, QStringLiteral("Path"))).isFile();
    };
    const ListFile::Contents list = ListFile::read(path, installed, &why);
    base = list.Base;
    // The base is returned even for an unreadable file, with why left as ListFile::read set it.
    if (!list.readable)
        return {};
    // The first reason found wins: no base, base not installed, then damage reported by the
    // reader.
    if (list.Base.isEmpty())
        why = QStringLiteral("не файл списка: нет раздела [List] с ключом Base");
    else if (!installed(list.Base))
        why = QStringLiteral("классификатор %1 здесь не установлен").arg(list.Base);
    else if (!list.damage.isEmpty())
        why = QStringLiteral("файл поврежден: ") + list.damage;
    if (!why.isEmpty())
        return {};
    // Both unselected and selected codes are looked up, so a stale code in either part is
    // reported.
    CodeSet codes = list.Unselect;
    codes.append(list.Select);
    try {
        return MissingCodes::of(m_classifiers.of(list.Base), list.Base, codes);
    } catch (const DbError& e) {
        why = QStringLiteral("база классификатора %1 не читается: %2").arg(list.Base, e.message());
        return {};
    }
}

int ListCheck::run(const QString& folder, QTextStream& out, QTextStream& err) {
    const QDir dir(folder);
    if (!QFileInfo(folder).isDir()) {
        err << "zedo-admin: " << folder << ": нет такой папки\n";
        err.flush();
        return 1;
    }
    // Hidden files are included, and the files are sorted by name, so the report order does not
    // depend on the file system.
    const QStringList names =
        dir.entryList({QStringLiteral("*.lst")}, QDir::Files | QDir::Hidden, QDir::Name);
    int lacking = 0, unchecked = 0;
    for (const QString& name : names) {
        QString base, why;
        const QStringList missing = missingCodes(dir.filePath(name), base, why);
        out << name;
        if (!why.isEmpty()) {
            ++unchecked;
            out << " | не проверен: " << why << "\n";
            err << "zedo-admin: " << name << ": не проверен: " << why << "\n";
        } else if (missing.isEmpty()) {
            out << " | " << base << " | все коды есть в классификаторе\n";
        } else {
            ++lacking;
            out << " | " << base << " | нет в классификаторе кодов: " << missing.size() << "\n";
            for (const QString& code : missing)
                out << "  " << code << "\n";
        }
    }
    // Every file that was not unchecked counts as checked, whether or not codes were lacking.
    out << "Проверено списков: " << names.size() - unchecked
        << ", с кодами, которых нет в классификаторе: " << lacking
        << ", не проверено: " << unchecked << "\n";
    out.flush();
    err.flush();
    // Lacking codes take precedence: 2 lacking and 1 unchecked gives 1, no lacking and 1 unchecked
    // gives 3, and neither gives 0.
    return lacking > 0 ? 1 : unchecked > 0 ? 3 : 0;
}

} // namespace zedo
