#pragma once

#include <QByteArray>
#include <QString>

namespace zedo {

class Connection;
class Query;

// Shown when the classifier database of the run cannot be opened.
QString classifierMissingMessage();
QString catalogueMissingMessage();

// Opens the classifier database read-only, keyed with the password, and checks
// that it holds the table of the classifier (an index of classifiers()). On
// failure logs the cause, tells the user whether the file is missing, does not open
// with the password or is damaged, and returns false; the caller ends the program.
bool OpenClassifierDatabase(Connection& connection, const QString& databasePath,
                            const QByteArray& password, int classifierIndex);

// Opens the catalogue read-write. On failure shows "База данных Catalog.mdb не
// найдена" and returns false; the program goes on without the catalogue.
bool OpenCatalogue(Connection& connection, const QString& cataloguePath);

// The largest level number of the classifier's table.
int ReadDeepestLevel(Query& query, int classifierIndex);

} // namespace zedo
