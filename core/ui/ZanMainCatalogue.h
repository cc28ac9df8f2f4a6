#pragma once

namespace zedo {

class TZanForm;

// Creates the catalogue window of the main window (ListCatalog); called once at
// start-up, once the classifier is open.
void createCatalogueWindow(TZanForm& form);

} // namespace zedo
