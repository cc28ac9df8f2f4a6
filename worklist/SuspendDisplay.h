#pragma once

#include "core/Query.h"

namespace zedo {

// Keeps the grid from following every move of a walk; tells it once at the end.
class SuspendDisplay {
public:
    explicit SuspendDisplay(Query& q) : m_q(q) { m_q.disableControls(); }
    ~SuspendDisplay() { m_q.enableControls(); }
    SuspendDisplay(const SuspendDisplay&) = delete;
    SuspendDisplay& operator=(const SuspendDisplay&) = delete;

private:
    Query& m_q;
};

} // namespace zedo
