#pragma once

#include "tools/AdminCommand.h"

#include <vector>

namespace zedo {

// Every subcommand of zedo-admin, in the order the general help lists them. The
// help texts, the parsing and the manual page's test all come from this table.
const std::vector<AdminCommand>& adminCommands();
// The command of that name, or null.
const AdminCommand* findAdminCommand(const QString& name);

} // namespace zedo
