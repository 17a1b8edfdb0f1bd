// The findings of the faults that keep a poet file from loading.
#pragma once

struct Fault;
struct Findings;
struct Load;
struct Session;

/// Adds the findings of the file's bytes: that it is UTF-16, or that a NUL
/// byte ends its text.
void add_file_findings(Session* session, Findings* findings, const Load& load);

/// Adds the finding for `fault` of `load`: its line, what is wrong and how to
/// mend it. `file_name` names the file in the findings of the file as a whole.
void add_fault_finding(Session* session, Findings* findings, const Fault& fault, const Load& load,
                       const char* file_name);
