#include "worklist/ZanOperate.h"

#include <utility>

namespace zedo {

void TOperation::SetIncomingCodes(const CodeSet& codes) {
    m_incomingCodes = codes;
}

void TOperation::SetIncomingMarked(const CodeSet& codes) {
    m_incomingMarked = codes;
}

bool TOperation::Replace(CodeSet& unmarked, CodeSet& marked) {
    unmarked = m_incomingCodes;
    marked = m_incomingMarked;
    return true;
}

bool TOperation::Add(CodeSet& unmarked, CodeSet& marked) {
    unmarked.append(m_incomingCodes);
    marked.append(m_incomingMarked);
    return true;
}

bool TOperation::Cross(CodeSet& unmarked, CodeSet& marked) {
    return ApplyToBoth(&TOperation::CrossSet, unmarked, marked);
}

bool TOperation::Exclude(CodeSet& unmarked, CodeSet& marked) {
    return ApplyToBoth(&TOperation::ExcludeSet, unmarked, marked);
}

bool TOperation::ApplyToBoth(CombineSet combine, CodeSet& unmarked, CodeSet& marked) {
    // Computed aside, so that an operation that would leave nothing changes nothing.
    CodeSet u = unmarked.isEmpty() ? CodeSet() : (this->*combine)(unmarked);
    CodeSet m = marked.isEmpty() ? CodeSet() : (this->*combine)(marked);
    m_incomingCodes.clear();
    if (u.isEmpty() && m.isEmpty())
        return false;
    unmarked = std::move(u);
    marked = std::move(m);
    return true;
}

CodeSet TOperation::CrossSet(const CodeSet& set) const {
    // Removing from a copy takes an incoming duplicate only as often as the set
    // holds the code; AddCode keeps the result free of duplicates.
    CodeSet rest = set;
    CodeSet common;
    m_incomingCodes.forEach([&](const QString& code) {
        if (rest.RemoveCode(code))
            common.AddCode(code);
    });
    return common;
}

CodeSet TOperation::ExcludeSet(const CodeSet& set) const {
    CodeSet rest = set;
    m_incomingCodes.forEach([&](const QString& code) { rest.RemoveCode(code); });
    return rest;
}

} // namespace zedo
