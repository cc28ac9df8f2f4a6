#pragma once

#include <QString>

namespace zedo {

class Connection;

namespace bench {

class Scenario;

// What the tree scenarios work on: the open classifier and its widest branch.
struct TreeInput {
    const Connection& db;
    int deepestLevel;
    QString widest; // the code with the most children
};

// The hierarchy tree as the window shows it: its first level built, then the
// widest branch opened (the branches above it opened untimed first).
void measureTree(const TreeInput& in, Scenario& scenario);

} // namespace bench

} // namespace zedo
