#pragma once

namespace zedo {

struct AdminInvocation;

// The work of each zedo-admin subcommand; each returns the exit code: 0 done,
// 1 the operation failed, 2 the command was misused, 3 done but some files were
// skipped (lists, register-lists).
int runInstall(const AdminInvocation& call);
int runImport(const AdminInvocation& call);
int runDemo(const AdminInvocation& call);
int runStatus(const AdminInvocation& call);
int runGenerate(const AdminInvocation& call);
int runLists(const AdminInvocation& call);
int runRegisterLists(const AdminInvocation& call);

} // namespace zedo
