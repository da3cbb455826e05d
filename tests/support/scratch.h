// Scratch directories for tests: made fresh per test, removed with everything in them afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace drovane::test {

class ScratchDir {
public:
    // Makes a new empty directory under the system's temporary directory.
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    // Host path of a relative name inside the directory ('/' separated).
    std::string join(const std::string& relative) const;

private:
    std::string path_;
};

// From now on the process fails at its end (status 1, naming them on stderr) when a scratch directory it made is
// still there after its clean-up: a test program's check that it leaves no folder behind.
void scratch_check_at_exit();

// Changes the working directory for the life of the object, then changes back.
class ScopedCwd {
public:
    explicit ScopedCwd(const std::string& dir);
    ~ScopedCwd();
    ScopedCwd(const ScopedCwd&) = delete;
    ScopedCwd& operator=(const ScopedCwd&) = delete;

private:
    std::string old_;
};

// Writes bytes to a host file, making parent directories as needed. Returns false on failure.
bool write_file(const std::string& path, const std::vector<uint8_t>& bytes);
bool write_file(const std::string& path, const std::string& text);
// Reads a whole host file; an empty vector when it cannot be read.
std::vector<uint8_t> read_file(const std::string& path);
// The same as text; an empty string when it cannot be read.
std::string read_text(const std::string& path);
bool file_exists(const std::string& path);

} // namespace drovane::test
