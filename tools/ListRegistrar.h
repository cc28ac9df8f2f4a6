#pragma once

#include "catalogue/CatalogueEntry.h"
#include "tools/ClassifierConnections.h"

#include <QString>
#include <map>
#include <memory>
#include <vector>

namespace zedo {

class CatalogueStore;
class CodeSet;
class Connection;
class SettingsStore;

// Brings a folder of saved list files, copied from another computer or kept from
// the earlier program, into the catalogue: each file that is a list of an installed
// classifier gets the entry saving it here would have made. The files are only
// read, never written.
class ListRegistrar {
public:
    enum class Status {
        New,        // a list not yet in the catalogue
        Registered, // registerNew() has just entered it
        Present,    // the catalogue has an entry for this file already
        Skipped     // not entered; `reason` says why
    };
    struct Finding {
        QString fileName; // as in the folder, with its extension
        Status status = Status::Skipped;
        QString reason;       // why it was skipped
        CatalogueEntry entry; // what the file gives; Keyword empty when it names none
    };

    ListRegistrar(const SettingsStore& settings, CatalogueStore& catalogue);
    ~ListRegistrar();

    // Every "*.lst" (any letter case) directly in the folder, by name. Only a whole
    // list of an installed classifier, in Windows-1251, whose codes the classifier
    // has, can be entered; any other file is Skipped with the reason, a name that is
    // not UTF-8 too. False with error() when the folder cannot be listed or the
    // catalogue cannot be read.
    bool scan(const QString& folder, std::vector<Finding>& findings);
    // Enters the New ones, in order, as Registered; one entered meanwhile by someone
    // else becomes Present. Stops at the first refused statement: false with error(),
    // the findings before it Registered, the rest as they were.
    bool registerNew(std::vector<Finding>& findings);
    // After the transaction of registerNew was taken back: the ones it had entered
    // are New again, and those another program entered meanwhile are Present.
    // Returns how many became Present. Throws DbError when the catalogue cannot be read.
    int takeBack(std::vector<Finding>& findings);

    const QString& error() const { return m_error; }

    static QString statusText(const Finding& finding);

private:
    Finding examine(const QString& folder, const QString& fileName);
    // Why the list cannot be entered, or nothing.
    QString refusal(const QString& base) const;
    bool installed(const QString& table) const;
    // Why the classifier cannot take these codes (some it lacks, or its database
    // cannot be read), or nothing.
    QString codesRefusal(const QString& table, const CodeSet& codes);

    const SettingsStore& m_settings;
    CatalogueStore& m_catalogue;
    // Each classifier's database, opened once per scan.
    ClassifierConnections m_classifiers;
    QString m_error;
};

} // namespace zedo
