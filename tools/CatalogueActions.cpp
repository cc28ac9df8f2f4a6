#include "tools/CatalogueActions.h"

#include "catalogue/PgConnection.h"
#include "catalogue/PostgresCatalogueStore.h"
#include "core/DbError.h"
#include "platform/ConfigFolder.h"
#include "platform/DefaultSettings.h"
#include "platform/SettingsStore.h"
#include "tools/AdminActions.h"
#include "tools/AdminCommand.h"
#include "tools/CatalogueTarget.h"

#include <QCommandLineParser>
#include <QSet>
#include <QTextStream>

namespace zedo {

namespace {

const QString PasswordRefused =
    QStringLiteral("пароль в строке подключения не допускается: он берётся из ~/.pgpass "
                   "или PGPASSWORD");

// Keyword, Path, Name and Ext: what makes two entries the same file.
QString identity(const CatalogueEntry& e) {
    return QStringList{e.Keyword, e.Path, e.Name, e.Ext}.join(QChar(0));
}

// The reason a catalogue did not open. A server's own message names it already.
QString failed(const CatalogueTarget& target, const QString& what, const DbError& e) {
    if (target.isServer())
        return what + QStringLiteral(": ") + e.message();
    return QStringLiteral("%1 %2: %3").arg(what, target.label(), e.message());
}

struct CopyResult {
    int copied = 0;
    std::vector<const CatalogueEntry*> refused;
};

// Inserts the entries the destination lacks, in their order. An entry met twice in
// the source is refused the second time, as it is then in the destination.
CopyResult copyNew(const std::vector<CatalogueEntry>& entries, CatalogueStore& to) {
    QSet<QString> present;
    for (const CatalogueEntry& e : to.SelectAllEntries())
        present.insert(identity(e));
    CopyResult result;
    for (const CatalogueEntry& e : entries) {
        const QString key = identity(e);
        if (present.contains(key)) {
            result.refused.push_back(&e);
            continue;
        }
        if (const CatalogueChange change = to.addEntry(e); !change)
            throw change.cause();
        present.insert(key);
        ++result.copied;
    }
    return result;
}

int report(const AdminInvocation& call, const CopyResult& result, const QString& to) {
    for (const CatalogueEntry* e : result.refused)
        call.out << "уже есть в " << to << ": " << e->Keyword << " " << e->fullFileName() << "\n";
    call.out << "Скопировано записей: " << result.copied
             << ", не скопировано (уже есть): " << result.refused.size() << "\n";
    if (result.refused.empty())
        return 0;
    call.err << "zedo-admin: не скопировано записей, которые уже есть в " << to << ": "
             << result.refused.size() << "\n";
    return 3;
}

// Opens the destination and copies into it in one transaction; 1 on a failure, when
// nothing is copied.
int copyInto(const AdminInvocation& call, const std::vector<CatalogueEntry>& entries,
             CatalogueTarget& to) {
    try {
        if (to.openOrCreate())
            call.out << "Создан каталог: " << to.label() << "\n";
    } catch (const DbError& e) {
        return call.failure(failed(to, QStringLiteral("каталог не открывается"), e));
    }
    CopyResult result;
    try {
        to.begin();
        result = copyNew(entries, to.store());
        to.commit();
    } catch (const DbError& e) {
        to.rollback();
        return call.failure(QStringLiteral("копирование в %1 не удалось: %2\n"
                                           "Ничего не скопировано: каталог %1 не изменён.")
                                .arg(to.label(), e.message()));
    }
    return report(call, result, to.label());
}

// A line of status for a catalogue that opened: where it is and its entries.
void printAnswer(QTextStream& out, CatalogueTarget& catalogue) {
    // Counted first: a refused count is reported as not answering, on a line of its own.
    const qint64 entries = catalogue.count();
    out << "Каталог: " << (catalogue.isServer() ? "сервер, " : "файл ") << catalogue.label()
        << ": отвечает, записей " << entries << "\n";
}

} // namespace

int runCatalogueInit(const AdminInvocation& call) {
    const QString& url = call.arguments[0];
    if (!PgConnection::isConnectionString(url))
        return call.usageError(
            QStringLiteral("catalogue-init ожидает строку подключения к серверу PostgreSQL "
                           "(postgresql://… или host=… dbname=…): %1")
                .arg(url));
    if (PgConnection::hasPassword(url))
        return call.usageError(PasswordRefused);
    const bool set = call.options.isSet(QStringLiteral("set"));
    SettingsStore settings(settingsFilePath());
    // Checked first: a catalogue made but not recorded would look like a success.
    if (set && !loadSettings(call, settings))
        return 1;
    if (set && !settings.hasProgramKey())
        return call.failure(QStringLiteral("установки нет: в %1 нет раздела [ZEDO] "
                                           "(сначала zedo-admin install)")
                                .arg(settings.path()));
    try {
        PgConnection db;
        db.open(url);
        PostgresCatalogueStore::createSchema(db);
    } catch (const DbError& e) {
        // The message names the server.
        return call.failure(QStringLiteral("каталог на сервере не подготовлен: ") + e.message());
    }
    call.out << "Каталог на сервере готов: " << PgConnection::describe(url) << "\n";
    if (!set)
        return 0;
    settings.setProgramValue(QString::fromUtf16(setting::CatalogueServer), url);
    QString error;
    if (!settings.save(&error))
        return call.failure(
            QStringLiteral("%1: не удалось записать: %2").arg(settings.path(), error));
    call.out << "Программа берёт каталог с сервера: [ZEDO] Catalogue в " << settings.path() << "\n";
    return 0;
}

int runCatalogueCopy(const AdminInvocation& call) {
    CatalogueTarget from(call.arguments[0]);
    CatalogueTarget to(call.arguments[1]);
    for (const QString& name : call.arguments) {
        if (PgConnection::isConnectionString(name) && PgConnection::hasPassword(name))
            return call.usageError(PasswordRefused);
    }
    if (from.sameAs(to))
        return call.usageError(
            QStringLiteral("откуда и куда копировать — один и тот же каталог: %1").arg(to.label()));
    std::vector<CatalogueEntry> entries;
    try {
        from.open(false);
        entries = from.store().SelectAllEntries();
    } catch (const DbError& e) {
        return call.failure(failed(from, QStringLiteral("каталог не читается"), e));
    }
    return copyInto(call, entries, to);
}

bool reportCatalogue(const SettingsStore& settings, QTextStream& out, QTextStream& err) {
    const QString server = settings.programValue(QString::fromUtf16(setting::CatalogueServer));
    const QString name = server.trimmed().isEmpty()
                             ? settings.programValue(QString::fromUtf16(setting::Catalogue))
                             : server.trimmed();
    if (name.isEmpty()) {
        out << "Каталог: не задан\n";
        return false;
    }
    // The program takes any value of Catalogue for a server; the value is not
    // printed, as it may hold a password in a form not recognised.
    if (!server.trimmed().isEmpty() && !PgConnection::isConnectionString(name)) {
        out << "Каталог: сервер: НЕ ОТВЕЧАЕТ — значение Catalogue в " << settings.path()
            << " — не строка подключения PostgreSQL\n";
        err << "zedo-admin: каталог не отвечает\n";
        return false;
    }
    CatalogueTarget catalogue(name);
    try {
        catalogue.open(false);
        printAnswer(out, catalogue);
        return true;
    } catch (const DbError& e) {
        out << "Каталог: " << (catalogue.isServer() ? "сервер, " : "файл ") << catalogue.label()
            << ": НЕ ОТВЕЧАЕТ — " << e.message() << "\n";
        err << "zedo-admin: каталог не отвечает: " << catalogue.label() << "\n";
        return false;
    }
}

} // namespace zedo
