#pragma once

#include <QString>

namespace zedo::bench {

class Scenario;

// The catalogue as users meet it, in the local file and on a PostgreSQL server side
// by side: entries registered one by one as lists are saved, then the catalogue
// window opened on all of them. `folder` takes the file; `server` is a connection
// string (empty: the file only), whose catalogue goes into a schema of its own that
// is dropped afterwards.
void measureCatalogue(const QString& folder, const QString& server, Scenario& scenario);

} // namespace zedo::bench
