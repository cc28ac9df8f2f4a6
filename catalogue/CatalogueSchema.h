#pragma once

namespace zedo {

class Connection;

// Creates the table Catalogue of saved lists and reports when it is missing.
void createCatalogueSchema(Connection& connection);

} // namespace zedo
