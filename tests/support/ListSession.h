#pragma once

#include "core/Connection.h"
#include "core/Query.h"
#include "core/Session.h"
#include "support/RecordingView.h"
#include "worklist/WorkingList.h"

#include <QStringList>
#include <QTemporaryDir>

class TestInstallation;

// The codes of a query's rows, in order (the code is the first column).
QStringList listCodes(const zedo::Query& query);

// A working list on one classifier of a test installation, with the queries, the
// work folder and the recording view it needs.
struct ListSession {
    QTemporaryDir folder;
    zedo::Connection db;
    zedo::Query list{&db}, probe{&db}, parents{&db};
    RecordingView view;
    zedo::Session state; // the classifier and the work folder the list reads
    zedo::WorkingList work{state, list, probe, parents};

    // Opens the installed classifier and shows its top level.
    void open(const TestInstallation& inst, const QString& table);
    // The list holds exactly these codes, the second group marked.
    void show(const QStringList& unmarked, const QStringList& marked);
    // Makes the code current; false when the list does not hold it.
    bool locate(const QString& code);

    QStringList codes() const;
    QStringList marked() const;
};
