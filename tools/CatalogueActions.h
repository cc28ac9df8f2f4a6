#pragma once

class QTextStream;

namespace zedo {

struct AdminInvocation;
class SettingsStore;

// catalogue-init: the catalogue's table on a PostgreSQL server (idempotent).
int runCatalogueInit(const AdminInvocation& call);
// catalogue-copy: every entry of one catalogue (file or server) into another in one
// transaction; entries the destination has already are refused and listed.
int runCatalogueCopy(const AdminInvocation& call);

// The catalogue the settings name, file or server, and whether it answers, as one
// line of status; false when it does not answer or is not a catalogue.
bool reportCatalogue(const SettingsStore& settings, QTextStream& out, QTextStream& err);

} // namespace zedo
