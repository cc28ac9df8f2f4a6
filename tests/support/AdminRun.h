#pragma once

#include <QString>
#include <QStringList>

// zedo-admin run in the test's process: its exit code and what it wrote.
struct AdminRun {
    int code;
    QString out;
    QString err;
};

AdminRun admin(const QStringList& args);
