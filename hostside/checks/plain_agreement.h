// A call's answer against the plain reference's to the same records: the result, and every
// byte of both records.
//
// The doubles a Sag or a trace writes are compared by their bits, and two NaNs count as the
// same: which payload survives when two NaNs meet is not fixed by IEEE 754, nor the order in
// which a compiler puts a product's operands. Every other byte must be equal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "hostside/checks/write_discipline.h"

namespace tolix::hostcheck {

// One line for each field or byte run that differs; empty when the answers agree.
std::vector<std::string> plain_differences(const RecordBytes& after, std::int32_t result, const RecordBytes& plain_after,
                                           std::int32_t plain_result);

}  // namespace tolix::hostcheck
