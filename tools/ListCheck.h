#pragma once

#include "tools/ClassifierConnections.h"

#include <QString>
#include <QStringList>

class QTextStream;

namespace zedo {

class SettingsStore;

// zedo-admin lists --check: the saved lists of a folder held against the installed
// editions of their classifiers. A list saved under one edition may name codes the
// next one no longer has; each such code is named, so the user can mend the list
// before it is loaded without them. Files are only read.
class ListCheck {
public:
    explicit ListCheck(const SettingsStore& settings);
    ~ListCheck();

    // One line per "*.lst" (any letter case) of the folder, by name, with the missing
    // codes below it, and a summary. 1 when some list has codes its classifier lacks
    // or the folder cannot be read, else 3 when some files could not be checked (not
    // a list, classifier not installed, database unreadable), else 0.
    int run(const QString& folder, QTextStream& out, QTextStream& err);

private:
    // The list's codes its classifier lacks, or why the file cannot be checked.
    QStringList missingCodes(const QString& path, QString& base, QString& why);

    const SettingsStore& m_settings;
    ClassifierConnections m_classifiers;
};

} // namespace zedo
