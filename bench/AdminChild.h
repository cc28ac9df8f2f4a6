#pragma once

#include "bench/BareChild.h"

#include <QString>

namespace zedo::bench {

// What zedo-admin does with a new edition of the installed classifier, run in a
// child zedo-bench as zedo-admin runs it, in a process of its own: the peak of its
// line is the command's alone, not that of the names index, the list and the undo
// the bench holds meanwhile. The installation is the one of ZEDO_CONFIG_DIR, which
// the child inherits. The result's note is the changes counted, one line.
class AdminChild {
public:
    // zedo-admin diff: the installed classifier against the edition's file.
    static BareResult diff(const QString& edition);
    // zedo-admin import over the installed classifier, counting the changes, into the
    // data folder `folder`.
    static BareResult import(const QString& edition, const QString& folder);

    // The hidden option that makes zedo-bench the child.
    static QString option();
    // The child's side: reads the request on stdin, writes the result on stdout.
    // Returns the exit code.
    static int serve();
};

} // namespace zedo::bench
