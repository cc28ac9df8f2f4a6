#pragma once

#include <QString>

namespace zedo {

class WorkingList;

// The working list becomes the one code chosen in the hierarchy tree, and the
// hierarchy and names panels follow it. The sets that describe the list are left
// as they were: commands that need them collect them from the list first. Undo is
// offered when the option is on; it brings back the snapshot taken at the tree's
// first expansion, or, without one, the list of the last collected sets.
void showTreeCode(WorkingList& work, const QString& code);

} // namespace zedo
