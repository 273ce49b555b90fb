// Prints the results catalogue as one JSON array (key, scope, unit, description, paths,
// columns): what the reference pages and the schema's descriptions are made from.
#include <cstdio>

#include "outputs/results_catalogue.h"

int main() {
  std::puts(tavolen::catalogue_json().c_str());
  return 0;
}
