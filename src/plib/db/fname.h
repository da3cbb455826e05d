// File-name utilities: extension replacement and the characters allowed in typed file names.
#pragma once

#include <cstddef>

namespace drovane {

// 1 for A-Z, a-z, 0-9 and the characters of "#@!$`'~^&()-_=[]{}", else 0.
int isdoschar(int ch);
// Copies name up to its first dot, then a dot and ext (without its dot) into out; gives out.
// The caller's buffer must hold them; prefer the sized form.
char* strmfe(char* out, const char* name, const char* ext);
// As strmfe, cutting the result to out_size - 1 characters.
char* strmfe(char* out, size_t out_size, const char* name, const char* ext);

} // namespace drovane
