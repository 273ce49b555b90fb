/*
 * Puts together the line that closes a run from two counts; the total is their sum, so 3 computed
 * and 1 refused make 4.
 */
#include "calc/run_count.h"

#include "textio/translation.h"

namespace tavolen {

std::string closing_count_line(std::size_t computed, std::size_t refused,
                               const std::string& params) {
  return tr_format("%s molecules: %s computed, %s refused (%s)",
                   grouped_count(computed + refused).c_str(), grouped_count(computed).c_str(),
                   grouped_count(refused).c_str(), params.c_str());
}

}  // namespace tavolen
