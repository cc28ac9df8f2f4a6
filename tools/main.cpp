// zedo-admin: makes the installation the program reads: the catalogue, the work
// folder, ZEDO.ini and the classifier databases.
#include "tools/AdminRunner.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return zedo::runAdmin(app.arguments().mid(1), out, err);
}
