// File-name patterns: "*", 0x1A (a run without a dot), "?", sets, "!" negation and backslash escapes.
#pragma once

namespace drovane {

// The wildcard that stands for any run of characters within one dot-separated part of a name.
constexpr char FPAT_DOT_STAR = 0x1A;

// 1 when the pattern is well formed, else 0 (also for null).
int fpattern_isvalid(const char* pattern);
// 1 when the whole name matches; 0 for null, an invalid pattern or no match. An empty name
// matches only an empty pattern.
int fpattern_match(const char* pattern, const char* name);
// Matching without the validity test and without the empty-name rule.
int fpattern_matchn(const char* pattern, const char* name);

} // namespace drovane
