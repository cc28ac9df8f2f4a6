#pragma once

#include <QString>
#include <memory>

namespace zedo {

class ResultSet;
class WorkingList;

// The working list as the hierarchy tree makes it: the one code chosen, with the
// hierarchy and names panels following it. A walk through the tree is one step for
// undo: the list the tree first replaces (however it came to be, and whether or not
// a branch was opened before) is kept, when the undo option is on, and every later
// choice of the walk leaves that copy alone. A list the tree did not make, an
// undone one included, starts a new walk.
//
// The sets that describe the list are left as they were (commands that need them
// collect them from the list first); the marks go with the old rows.
class TreeCodeList {
public:
    // Shows `code` as the list. A read the database refuses throws with the list as
    // it was. Choosing again the code the tree shows changes nothing.
    void choose(WorkingList& work, const QString& code);
    // The list shown is the one the tree made last.
    bool madeCurrentList(const WorkingList& work) const;

private:
    std::weak_ptr<const ResultSet> m_made;
};

} // namespace zedo
