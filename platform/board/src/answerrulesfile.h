#pragma once
// The board's side of its answer rules: the operator's file and which rule a request falls under.

#include "boardanswerrules.h"
#include "boardprotocol.h"

#include <optional>
#include <vector>

namespace vboard {

// The file's rules when it changed since the last look; nothing when it did not, is missing or
// has no locator yet.
std::optional<std::vector<AnswerRule>> changedAnswerRules();
// Whether rule applies to request (its count not used up).
bool ruleMatches(const AnswerRule& rule, const Request& request);

} // namespace vboard
