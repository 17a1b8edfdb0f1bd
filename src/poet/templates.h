// Templates: each verb's template completed so that it holds "*sub" and
// "*obj", and split once, while loading, into literal pieces and
// placeholders, from which the composer writes lines in one pass.
#pragma once

struct PoetData;
struct Session;

/// Copies every verb's template, its line so far, into the session's arena,
/// with "*sub " put in front of one that lacks "*sub" and " *obj" after one
/// that lacks "*obj", and fills poet->template_pieces and each verb's
/// first_piece; where some template holds form groups, fills the forms of
/// every verb (poet->verb_forms), by where a pronoun object goes and by the
/// person of the subject. Ends the call if memory cannot be had.
void complete_templates(Session* session, PoetData* poet);

/// Sets each verb's one_pass. REQUIRES: the templates are complete and every
/// section is read.
void choose_line_writers(PoetData* poet);
