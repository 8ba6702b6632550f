/*
 * Fills a blank degrees option from the row of the angle's kind and from its entry in the host's
 * tables.
 */
#include "tools/kit/angle_options.h"

#include "tools/kit/host_session.h"

namespace tolix::kit {

OptionInfo angle_option(std::size_t kind, std::size_t k, const std::string& prefix) {
    const AngleKind& a = angle_kinds[kind % angle_kinds.size()];
    OptionInfo info = option_info("", "", "", "", "", "degrees", rules::finite());
    // k counts from 0, names from 1: kind 1, k 1 gives angle-db2.
    info.name = prefix + "angle-" + a.name + std::to_string(k + 1);
    info.label = a.label + std::to_string(k + 1);
    info.summary = for_facet(a.summary, k);
    const TableEntry entry = angle_table_entry(kind, k);
    info.host_table = entry.table;
    info.host_index = entry.entry;
    return info;
}

}  // namespace tolix::kit
