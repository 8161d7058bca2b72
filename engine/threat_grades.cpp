#include "engine/threat_grades.h"

namespace novra {

int count_class(int count, int threshold, bool search_has_entries) {
    if (!search_has_entries || count < threshold) return 0;
    return count < 2 * threshold ? 1 : 2;
}

}  // namespace novra
