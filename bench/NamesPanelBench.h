#pragma once

namespace zedo {

class Query;

namespace bench {

class Scenario;

// The names panel's lines over the working list, without a window: quick mode's
// screenful from a code in the middle, slow mode's whole list with the scroll to its
// last code, and the whole text that printing and the clipboard take.
void measureNamesPanel(const Query& list, Scenario& scenario);

} // namespace bench

} // namespace zedo
