#include "support/scratch.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include <cerrno>
#include <csignal>
#include <string>

#include <sys/types.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace drovane::test {

namespace {

// Every scratch directory still in place, with the process that made it. A directory held by an object that
// is never destroyed (a fuzz target's run-long world, a static that outlives a call to exit) is removed when
// the process exits; a child made by fork inherits the list and must leave its parent's directories alone.
struct LiveDir {
    std::string path;
    pid_t owner;
};

std::vector<LiveDir>& live_dirs()
{
    // Never destroyed, so that it is still there for the exit handler and for statics destroyed late.
    static auto* dirs = new std::vector<LiveDir>();
    return *dirs;
}

// Every scratch directory made, removed or not, for the check at exit.
std::vector<LiveDir>& made_dirs()
{
    static auto* dirs = new std::vector<LiveDir>();
    return *dirs;
}

bool check_at_exit = false;

void remove_live_dirs()
{
    pid_t self = getpid();
    for (const LiveDir& dir : live_dirs()) {
        if (dir.owner == self) {
            std::error_code ec;
            fs::remove_all(dir.path, ec);
        }
    }
    live_dirs().clear();
    if (!check_at_exit) {
        return;
    }
    int left = 0;
    for (const LiveDir& dir : made_dirs()) {
        std::error_code ec;
        if (dir.owner == self && fs::exists(dir.path, ec)) {
            std::fprintf(stderr, "scratch directory left behind: %s\n", dir.path.c_str());
            left++;
        }
    }
    if (left > 0) {
        std::fflush(nullptr);
        // exit() cannot be called again from its own handler; the status must still say the run failed.
        _exit(1);
    }
}

// Scratch directories are named for the process that made it: "drovane-PID-XXXXXX".
const char kPrefix[] = "drovane-";

// A process that died without its exit handlers (a crash, a sanitizer's report, a kill on a time limit) left its
// directories behind: the next program to make one removes those whose process is gone.
void remove_dead_processes_dirs()
{
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::temp_directory_path(), ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(kPrefix, 0) != 0) {
            continue;
        }
        char* end = nullptr;
        long pid = std::strtol(name.c_str() + sizeof(kPrefix) - 1, &end, 10);
        if (end == nullptr || *end != '-' || pid <= 0 || pid == getpid()) {
            continue;
        }
        if (kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }
}

// The handler runs after every scratch directory's owner that was made later has gone.
void register_handler()
{
    static bool handler = [] {
        remove_dead_processes_dirs();
        return std::atexit(remove_live_dirs) == 0;
    }();
    (void)handler;
}

} // namespace

ScratchDir::ScratchDir()
{
    register_handler();
    std::string templ =
        (fs::temp_directory_path() / (kPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
    char* made = mkdtemp(templ.data());
    if (made != nullptr) {
        path_ = made;
        live_dirs().push_back({path_, getpid()});
        made_dirs().push_back({path_, getpid()});
    }
}

ScratchDir::~ScratchDir()
{
    if (path_.empty())
        return;
    std::vector<LiveDir>& dirs = live_dirs();
    for (size_t i = 0; i < dirs.size(); i++) {
        if (dirs[i].path == path_) {
            // A copy inherited through fork is the parent's to remove.
            if (dirs[i].owner == getpid()) {
                std::error_code ec;
                fs::remove_all(path_, ec);
            }
            dirs.erase(dirs.begin() + static_cast<long>(i));
            return;
        }
    }
}

void scratch_check_at_exit()
{
    register_handler();
    check_at_exit = true;
}

std::string ScratchDir::join(const std::string& relative) const
{
    return path_ + "/" + relative;
}

ScopedCwd::ScopedCwd(const std::string& dir)
{
    old_ = fs::current_path().string();
    fs::current_path(dir);
}

ScopedCwd::~ScopedCwd()
{
    std::error_code ec;
    fs::current_path(old_, ec);
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::error_code ec;
    fs::path p(path);
    if (p.has_parent_path())
        fs::create_directories(p.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

bool write_file(const std::string& path, const std::string& text)
{
    return write_file(path, std::vector<uint8_t>(text.begin(), text.end()));
}

std::vector<uint8_t> read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    // In blocks straight into the result: a character at a time costs seconds on the sanitizer build for the
    // larger files tests read, and a copy from a char block into bytes goes one byte at a time too.
    std::vector<uint8_t> bytes;
    size_t size = 0;
    for (;;) {
        bytes.resize(size + 65536);
        in.read(reinterpret_cast<char*>(bytes.data() + size), 65536);
        size += static_cast<size_t>(in.gcount());
        if (in.gcount() < 65536)
            break;
    }
    bytes.resize(size);
    return bytes;
}

std::string read_text(const std::string& path)
{
    std::vector<uint8_t> bytes = read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

bool file_exists(const std::string& path)
{
    std::error_code ec;
    return fs::exists(path, ec);
}

} // namespace drovane::test
