// The fuzz targets' own reading of message files and of the bad-word list, and their own bad-word filter:
// written from the formats' rules, sharing nothing with the engine's reader, so that the targets can compare
// what the engine made of an input with what the input holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace drovane::fuzzmodel {

// Entries by number: audio, text.
using MessageMap = std::map<int, std::pair<std::string, std::string>>;

// What C code keeps of a field: the characters before the first NUL.
inline std::string c_string(const std::string& raw)
{
    return raw.substr(0, raw.find('\0'));
}

// Reads a message file into `entries` (merging, later numbers replacing earlier ones). True when the file
// ends outside an entry; false at the first error, with the entries before it kept.
inline bool read_messages(const uint8_t* data, size_t size, MessageMap& entries)
{
    constexpr size_t kFieldMax = 1023;
    size_t at = 0;
    // A field's characters up to its closing brace; line ends are dropped and do not count.
    auto field = [&](std::string& out) {
        out.clear();
        while (at < size) {
            char ch = static_cast<char>(data[at++]);
            if (ch == '}') {
                return true;
            }
            if (ch == '\n' || ch == '\r') {
                continue;
            }
            if (out.size() == kFieldMax) {
                return false;
            }
            out.push_back(ch);
        }
        return false;
    };
    // Between fields only an opening brace counts; a closing one is an error.
    auto next_field = [&](std::string& out) {
        while (at < size) {
            char ch = static_cast<char>(data[at++]);
            if (ch == '}') {
                return false;
            }
            if (ch == '{') {
                return field(out);
            }
        }
        return false;
    };
    std::string number;
    std::string audio;
    std::string text;
    while (at < size) {
        char ch = static_cast<char>(data[at++]);
        if (ch == '}') {
            return false;
        }
        if (ch != '{') {
            continue;
        }
        if (!field(number) || !next_field(audio) || !next_field(text)) {
            return false;
        }
        // An optional sign, then decimal digits only, within the range of an int; a sign alone is 0.
        std::string digits = c_string(number);
        if (digits.empty()) {
            return false;
        }
        bool negative = digits[0] == '-';
        size_t first = digits[0] == '-' || digits[0] == '+' ? 1 : 0;
        long long value = 0;
        for (size_t i = first; i < digits.size(); i++) {
            if (digits[i] < '0' || digits[i] > '9') {
                return false;
            }
            value = value * 10 + (digits[i] - '0');
            if (value > 2147483648LL) {
                return false;
            }
        }
        if (negative) {
            value = -value;
        }
        if (value > 2147483647LL) {
            return false;
        }
        entries[static_cast<int>(value)] = { c_string(audio), c_string(text) };
    }
    return true;
}

inline char upper_ascii(char ch)
{
    return ch >= 'a' && ch <= 'z' ? static_cast<char>(ch - 'a' + 'A') : ch;
}

// The bad-word list: lines as a line reader of 80 bytes hands them out (a longer line comes in pieces), each
// cut at a NUL, without its final line feed and then a carriage return before it, upper-cased.
inline std::vector<std::string> read_bad_words(const uint8_t* data, size_t size)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < size) {
        std::string piece;
        while (at < size && piece.size() < 79) {
            char ch = static_cast<char>(data[at++]);
            piece.push_back(ch);
            if (ch == '\n') {
                break;
            }
        }
        std::string word = c_string(piece);
        if (!word.empty() && word.back() == '\n') {
            word.pop_back();
        }
        if (!word.empty() && word.back() == '\r') {
            word.pop_back();
        }
        for (char& ch : word) {
            ch = upper_ascii(ch);
        }
        words.push_back(word);
    }
    return words;
}

inline bool is_letter(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}

constexpr char kFilterSymbols[] = "!@#$%&*@#*!&$%#&%#*%!$&%@*$@&";
constexpr int kFilterSymbolCount = 29;

// Masks whole-word occurrences of the words (matched on an upper-cased copy of the first 1023 characters) in
// the texts, in order, with the symbol cycle from `start`. The texts are changed in place.
inline void filter_texts(std::vector<std::string>& texts, const std::vector<std::string>& words, int start)
{
    int k = start;
    for (std::string& text : texts) {
        std::string copy = text.substr(0, 1023);
        for (char& ch : copy) {
            ch = upper_ascii(ch);
        }
        for (const std::string& word : words) {
            if (word.empty()) {
                continue;
            }
            for (size_t found = copy.find(word); found != std::string::npos; found = copy.find(word, found + 1)) {
                if (found > 0 && is_letter(copy[found - 1])) {
                    continue;
                }
                size_t after = found + word.size();
                if (after < copy.size() && is_letter(copy[after])) {
                    continue;
                }
                for (size_t i = 0; i < word.size(); i++) {
                    text[found + i] = kFilterSymbols[k];
                    k = (k + 1) % kFilterSymbolCount;
                }
            }
        }
    }
}

// Whether `filtered` is what the filter makes of `texts` for some start of the symbol cycle (the engine picks
// it at random).
inline bool filtered_as_expected(const std::vector<std::string>& texts, const std::vector<std::string>& words,
    const std::vector<std::string>& filtered)
{
    for (int start = 0; start < kFilterSymbolCount; start++) {
        std::vector<std::string> expected = texts;
        filter_texts(expected, words, start);
        if (expected == filtered) {
            return true;
        }
    }
    return false;
}

} // namespace drovane::fuzzmodel
