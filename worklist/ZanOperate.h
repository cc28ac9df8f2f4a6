#pragma once

#include "worklist/CodeSet.h"

namespace zedo {

// Combines an incoming set of codes with the working list's two sets, the unmarked
// and the marked codes. The sets belong to the working list, which hands them to
// an operation (WorkingList::Combine); the operations write them through the
// references they are given. Callers set the incoming
// fields before every operation: Cross and Exclude consume IncomingCodes.
class TOperation {
public:
    // One of Replace, Add, Cross and Exclude.
    using Combine = bool (TOperation::*)(CodeSet& unmarked, CodeSet& marked);

    // Replace and Add: the incoming unmarked codes. Cross and Exclude: all
    // incoming codes.
    void SetIncomingCodes(const CodeSet& codes);
    // The incoming marked codes; read by Replace and Add only.
    void SetIncomingMarked(const CodeSet& codes);
    const CodeSet& IncomingCodes() const { return m_incomingCodes; }
    const CodeSet& IncomingMarked() const { return m_incomingMarked; }

    // unmarked := IncomingCodes, marked := IncomingMarked.
    bool Replace(CodeSet& unmarked, CodeSet& marked);
    // Appends IncomingCodes to unmarked and IncomingMarked to marked, in order and
    // with duplicates kept (the query that reads the sets shows each code once).
    bool Add(CodeSet& unmarked, CodeSet& marked);
    // Keeps in each set only the codes also incoming, in the incoming order.
    // False, with both sets unchanged, when nothing would be left.
    bool Cross(CodeSet& unmarked, CodeSet& marked);
    // Removes from each set the first occurrence of every incoming code (once per
    // incoming occurrence), keeping the set's order. False, with both sets
    // unchanged, when nothing would be left.
    bool Exclude(CodeSet& unmarked, CodeSet& marked);

private:
    using CombineSet = CodeSet (TOperation::*)(const CodeSet&) const;
    bool ApplyToBoth(CombineSet combine, CodeSet& unmarked, CodeSet& marked);
    CodeSet CrossSet(const CodeSet& set) const;
    CodeSet ExcludeSet(const CodeSet& set) const;

    CodeSet m_incomingCodes;
    CodeSet m_incomingMarked;
};

} // namespace zedo
