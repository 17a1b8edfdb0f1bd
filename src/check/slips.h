// The slips of a poet file whose sections can all be read.
#pragma once

struct Findings;
struct Load;
struct Session;

/// Adds a finding for each part of the loaded vocabulary that can never
/// appear in a poem or looks like a slip. REQUIRES: no fault of the load
/// hides a section.
void add_slips(Session* session, Findings* findings, const Load& load);
