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
        NotLoaded    // the file could not be read, is damaged or belongs to another
                     // classifier (told), or the user kept the list rather than lose
                     // the codes the classifier lacks
    };

    explicit ListLoader(WorkingList& work);

    // Reads the list file for the classifier `keyword`; false (the user told)
    // when it cannot be read, is not whole or its Base names another classifier.
    bool ReadListFile(const QString& path, const QString& keyword);
    // Reads the file, saves the undo snapshot, combines and rebuilds the working
    // list, restores the marks and refreshes the panels. Codes the classifier lacks
    // are named first, and the list is loaded without them only when the user agrees.
    Outcome LoadListFile(const QString& path, const QString& keyword, Mode mode);
    // Every code of the last list read: unmarked ones, then marked ones.
    CodeSet MergeListSets() const;

    CodeSet ListUnselect;
    CodeSet ListSelect;

private:
    // True when the last list read has no codes the classifier lacks, or the user
    // agrees to go on without them.
    bool acceptMissingCodes(const QString& path, const QString& keyword);

    WorkingList& m_work;
    TOperation m_operation;
};

} // namespace zedo
