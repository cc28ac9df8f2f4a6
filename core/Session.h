#pragma once

#include "core/Configuration.h"
#include "core/Connection.h"
#include "core/Query.h"

#include <QString>

namespace zedo {

// What this run of the program is working on: the open classifier, the folders and
// files it uses, the option flags, both connections and the queries on them. The
// main window owns the one session; the other windows and the working list read it
// from there, so no value is kept twice.
class Session {
public:
    Session() = default;
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // ---- The open classifier -------------------------------------------------------
    int ClassifierIndex = 0; // its index in classifiers()
    QString ClassifierTable;
    QString DatabasePath;
    InstalledFlags ClassifierInstalled{};

    // ---- Folders and files ---------------------------------------------------------
    QString WorkFolder;  // ends with "/" or is empty
    QString IniFilePath; // the working state of the last run (Doda.ini)
    QString HelpFile;    // the program's help pages
    QString ReportFile;  // the report document in the report view

    // ---- Options ---------------------------------------------------------------------
    bool NamesQuickMode = true;
    // "Отчет по всем кодам списка": a report takes every code of the list.
    bool ReportAllCodes = false;

    // ---- Connections and queries ----------------------------------------------------
    Connection ADOConnection1; // the classifier, read-only
    Connection ADOConnection2; // the catalogue, read-write
    // Declared after the connections, so the queries go first: a statement must be
    // finalized before its connection closes.
    Query ADOQuery1{&ADOConnection1};    // the working list the grid shows
    Query probeQuery{&ADOConnection1};   // short reads: levels, extents, code searches
    Query parentsQuery{&ADOConnection1}; // the parents of codes: level chain, list rebuilds
    Query unitsQuery{&ADOConnection1};   // the additional units of the current code
    Query textQuery{&ADOConnection1};    // the description texts of the current code
    Query contextQuery{&ADOConnection1}; // the context search dialog's own
    Query reportQuery{&ADOConnection1};  // the report dialog's own: the report rows
};

} // namespace zedo
