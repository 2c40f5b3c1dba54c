// The record of the board's state that the page's session keeps from its start; the timeline reads it.
// Valid once the session has started (quorvel_start).
#pragma once

#include "protocol/status_recorder.h"

namespace quorvel::web {

const StatusRecorder& SessionRecord();

} // namespace quorvel::web
