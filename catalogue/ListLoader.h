#pragma once

#include "worklist/CodeSet.h"
#include "worklist/ZanOperate.h"

#include <QString>

namespace zedo {

class WorkingList;

// Loads a saved list into the working list by one of the four operations. The
// sets of the last list read stay for viewing.
class ListLoader {
public:
    enum class Mode { Replace = 1, Add = 2, Cross = 3, Exclude = 4 };
    enum class Outcome {
        Loaded,      // the working list changed
        EmptyResult, // the operation would leave nothing: the list is as it was
        NotLoaded    // the file could not be read, is damaged, belongs to another
                     // classifier or has no code the classifier has (told)
    };

    explicit ListLoader(WorkingList& work);

    // Reads the list file for the classifier `keyword`; false (the user told)
    // when it cannot be read, is not whole or its Base names another classifier.
    bool ReadListFile(const QString& path, const QString& keyword);
    // Reads the file, saves the undo snapshot, combines and rebuilds the working
    // list, restores the marks and refreshes the panels. Codes the classifier lacks
    // (a list of another edition) are told, all of them in the message's details,
    // and the rest is loaded; a list with none of its codes there changes nothing.
    // The file itself is only read.
    Outcome LoadListFile(const QString& path, const QString& keyword, Mode mode);
    // Every code of the last list read: unmarked ones, then marked ones.
    CodeSet MergeListSets() const;

    CodeSet ListUnselect;
    CodeSet ListSelect;

private:
    // Takes the codes the classifier lacks out of the sets of the last list read,
    // telling the user; false when no code is left.
    bool dropMissingCodes(const QString& path, const QString& keyword);

    WorkingList& m_work;
    TOperation m_operation;
};

} // namespace zedo
