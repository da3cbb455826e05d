// Running built programs from tests.
#include "support/program_run.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

#include "support/scratch.h"

namespace drovane::test {

// Forks; the child sends its output to two files and becomes the program, while the parent waits
// and then reads them back.
ProgramRun run_built_program(const std::string& name, const std::string& dir, std::vector<std::string> args,
                             const std::vector<std::string>& env)
{
    char self[PATH_MAX] = {0};
    // readlink adds no terminator, so the length comes from its result.
    ssize_t n = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string exe(self, n > 0 ? static_cast<size_t>(n) : 0);
    // Keeps the directory with its slash: "/b/tests" and "tool" give "/b/tool".
    exe = exe.substr(0, exe.rfind('/') + 1) + name;
    // Outside dir, so the program's own listing of dir does not see them.
    ScratchDir capture;
    const std::string out_path = capture.join("stdout.txt");
    const std::string err_path = capture.join("stderr.txt");
    args.insert(args.begin(), name);

    ProgramRun run;
    pid_t pid = fork();
    // The child's own failures leave through _exit, skipping the test process's exit handlers, and
    // appear in run.status: 101 for the folder, 103 for the output files, 102 for the exec.
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) {
            _exit(101);
        }
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0) {
            _exit(103);
        }
        dup2(out, 1);
        dup2(err, 2);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Applied after the SDL settings, so an entry can override them.
        for (const std::string& e : env) {
            size_t equals = e.find('=');
            if (equals == std::string::npos) {
                unsetenv(e.c_str());
            } else {
                setenv(e.substr(0, equals).c_str(), e.c_str() + equals + 1, 1);
            }
        }
        // These pointers refer into args, which must not change before execv.
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        execv(exe.c_str(), argv.data());
        _exit(102);
    }
    int status = 0;
    // A failed fork or death by signal leaves status at -1.
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) {
        run.status = WEXITSTATUS(status);
    }
    run.out = read_text(out_path);
    run.err = read_text(err_path);
    return run;
}

} // namespace drovane::test
