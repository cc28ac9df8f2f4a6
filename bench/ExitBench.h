#pragma once

namespace zedo {

class SettingsStore;

namespace bench {

class Scenario;
struct ListInput;

// The exit save as the window's close runs it (the classifier's own pair, then the
// plain pair, Doda.ini included), and the next start's restore of it in a working
// list of its own on a fresh connection, nothing held: the sets read from the saved
// Doda.ini, the list shown with its marks. Leaves the input's list as it was.
void measureExitSave(const ListInput& in, const SettingsStore& settings, Scenario& scenario);

} // namespace bench

} // namespace zedo
