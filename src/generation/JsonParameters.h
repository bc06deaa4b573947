#pragma once

#include <nlohmann/json_fwd.hpp>

#include "design/DesignParameters.h"

namespace vexmo {

// The design a JSON document of Vexmo's records (its "kind" and "parameters", an
// allocation list's total, strata and block sizes included), as the command line would
// give it. A name no design knows (kind, order, symbols, method) is refused with
// std::invalid_argument saying which; a field that is missing or of another type throws
// nlohmann::json's own exception. The design is not validated.
DesignParameters DesignParametersFromJson(const nlohmann::json& document);

} // namespace vexmo
