#include "core/ViewOptions.h"

namespace zedo {

ViewOptions ViewOptions::fromValue(std::optional<qint64> value) {
    ViewOptions o;
    if (!value)
        return o;
    const qint64 v = *value;
    o.valueStored = true;
    o.namesQuickMode = v & QuickNames;
    o.hierarchyShown = v & Hierarchy;
    o.namesShown = v & Names;
    o.descriptionsShown = v & Descriptions;
    o.treeShown = v & Tree;
    o.undoEnabled = v & Undo;
    o.reportAllCodes = v & ReportAll;
    return o;
}

qint64 ViewOptions::toValue() const {
    return (namesQuickMode ? QuickNames : 0) | (hierarchyShown ? Hierarchy : 0) |
           (namesShown ? Names : 0) | (descriptionsShown ? Descriptions : 0) |
           (treeShown ? Tree : 0) | (undoEnabled ? Undo : 0) | (reportAllCodes ? ReportAll : 0);
}

} // namespace zedo
