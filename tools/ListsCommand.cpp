#include "tools/ListsCommand.h"

#include "core/DbError.h"
#include "platform/DefaultSettings.h"
#include "platform/SettingsStore.h"
#include "tools/CatalogueTarget.h"
#include "tools/ListRegistrar.h"

#include <QFileInfo>
#include <QTextStream>
#include <algorithm>

namespace zedo {

namespace {

using Status = ListRegistrar::Status;

int failure(QTextStream& err, const QString& text) {
    err << "zedo-admin: " << text << "\n";
    err.flush();
    return 1;
}

// The catalogue the settings name (the team's server when one is set, else the
// local file), or an empty text with the reason in `why`.
QString catalogueName(const SettingsStore& settings, QString& why) {
    const QString server =
        settings.programValue(QString::fromUtf16(setting::CatalogueServer)).trimmed();
    const QString path = settings.programValue(QString::fromUtf16(setting::Catalogue));
    if (!settings.hasProgramKey() || (path.isEmpty() && server.isEmpty()))
        why = QStringLiteral("установки нет: в %1 нет раздела [ZEDO] с путём к каталогу "
                             "(сначала zedo-admin install)")
                  .arg(settings.path());
    else if (!server.isEmpty())
        return server;
    else if (!QFileInfo(path).isFile())
        why = QStringLiteral("%1: нет файла каталога списков").arg(path);
    else
        return path;
    return {};
}

void printFinding(QTextStream& out, const ListRegistrar::Finding& f) {
    out << f.fileName;
    if (f.status != Status::Skipped) {
        const CatalogueEntry& e = f.entry;
        out << " | " << e.Keyword << " | " << e.CreateDate << " | " << e.Comment << " | кодов "
            << e.CodeNum << ", отмечено " << e.SelCodeNum;
    }
    out << " | " << ListRegistrar::statusText(f) << "\n";
}

// The lines, the skipped files' reasons on err, the summary; 3 when any was skipped.
int report(const std::vector<ListRegistrar::Finding>& findings, bool registering, QTextStream& out,
           QTextStream& err) {
    int entered = 0, present = 0, skipped = 0;
    for (const ListRegistrar::Finding& f : findings) {
        printFinding(out, f);
        switch (f.status) {
        case Status::New:
        case Status::Registered:
            ++entered;
            break;
        case Status::Present:
            ++present;
            break;
        case Status::Skipped:
            ++skipped;
            err << "zedo-admin: " << f.fileName << ": пропущен: " << f.reason << "\n";
            break;
        }
    }
    out << (registering ? "Внесено в каталог: " : "Будет внесено в каталог: ") << entered
        << ", уже в каталоге: " << present << ", пропущено: " << skipped << "\n";
    out.flush();
    err.flush();
    return skipped > 0 ? 3 : 0;
}

int countNew(const std::vector<ListRegistrar::Finding>& findings) {
    return int(std::count_if(findings.begin(), findings.end(),
                             [](const auto& f) { return f.status == Status::New; }));
}

// Enters the new lists in one transaction: thousands of files make one commit, and
// a refused statement leaves none of them entered.
bool registerAll(CatalogueTarget& catalogue, ListRegistrar& registrar,
                 std::vector<ListRegistrar::Finding>& findings, QString& why) {
    try {
        catalogue.begin();
    } catch (const DbError& e) {
        why = QStringLiteral("каталог %1 занят или закрыт для записи: %2")
                  .arg(catalogue.label(), e.message());
        return false;
    }
    if (registrar.registerNew(findings)) {
        try {
            catalogue.commit();
            return true;
        } catch (const DbError& e) {
            why = QStringLiteral("каталог %1 не сохранён: %2").arg(catalogue.label(), e.message());
        }
    } else {
        why = registrar.error();
    }
    catalogue.rollback();
    return false;
}

// Another program registering the same folder at once may enter a list between the
// look-up and the insert here, and the whole transaction is then refused. It is
// tried again as long as such lists explain the refusal: they count as already in
// the catalogue, and only a refusal nobody else's progress explains is a failure.
bool registerEach(CatalogueTarget& catalogue, ListRegistrar& registrar,
                  std::vector<ListRegistrar::Finding>& findings, QString& why) {
    while (countNew(findings) > 0) {
        if (registerAll(catalogue, registrar, findings, why))
            return true;
        try {
            if (registrar.takeBack(findings) == 0)
                return false;
        } catch (const DbError&) {
            return false;
        }
    }
    return true;
}

int run(const QString& folder, SettingsStore& settings, QTextStream& out, QTextStream& err,
        bool registering) {
    QString why;
    const QString name = catalogueName(settings, why);
    if (name.isEmpty())
        return failure(err, why);
    if (!QFileInfo(folder).isDir())
        return failure(err, QStringLiteral("%1: нет такой папки").arg(folder));
    CatalogueTarget catalogue(name);
    try {
        catalogue.open(registering);
    } catch (const DbError& e) {
        return failure(err, QStringLiteral("каталог списков не открывается: %1").arg(e.message()));
    }
    ListRegistrar registrar(settings, catalogue.store());
    std::vector<ListRegistrar::Finding> findings;
    if (!registrar.scan(folder, findings))
        return failure(err, registrar.error());
    if (registering && !registerEach(catalogue, registrar, findings, why))
        return failure(err,
                       why + QStringLiteral("\nНи один список не внесён: каталог не изменён."));
    return report(findings, registering, out, err);
}

} // namespace

int listSavedLists(const QString& folder, SettingsStore& settings, QTextStream& out,
                   QTextStream& err) {
    return run(folder, settings, out, err, false);
}

int registerSavedLists(const QString& folder, SettingsStore& settings, QTextStream& out,
                       QTextStream& err) {
    return run(folder, settings, out, err, true);
}

} // namespace zedo
