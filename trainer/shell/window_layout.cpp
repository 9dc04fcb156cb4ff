/*
 * Builds array element names: LabelFail and 1 give LabelFail(1).
 */
#include "shell/window_layout.h"

#include <string>

namespace lumora {

std::string indexedName(std::string_view array, int index) {
    return std::string(array) + "(" + std::to_string(index) + ")";
}

}  // namespace lumora
