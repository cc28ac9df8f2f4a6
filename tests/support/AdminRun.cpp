/*
 * Runs the admin command in this process and returns its exit code with everything it wrote to
 * each stream.
 */
#include "support/AdminRun.h"

#include "tools/AdminRunner.h"

#include <QTextStream>

AdminRun admin(const QStringList& args) {
    QString out;
    QString err;
    QTextStream outStream(&out);
    QTextStream errStream(&err);
    const int code = zedo::runAdmin(args, outStream, errStream);
    // Flushed so both strings hold all buffered text before they are copied into the result.
    outStream.flush();
    errStream.flush();
    return {code, out, err};
}
