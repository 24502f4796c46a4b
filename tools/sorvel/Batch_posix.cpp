#include "Batch.h"

#include "Interrupt.h"

#include <cstdio>
#include <iostream>
#include <map>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace sorvel {

namespace {

void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// In the worker: one scene, its messages held until the end and written in
// one piece each, so that workers' lines never interleave.
[[noreturn]] void runWorker(const RunOptions& options, const BatchJob& job) {
    std::ostringstream out, err;
    Console console{out, err};
    const int code = runScene(options, job.scene, job.output, console);
    writeAll(STDOUT_FILENO, out.str());
    writeAll(STDERR_FILENO, err.str());
    _exit(code);
}

}  // namespace

void BatchTally::add(int code) {
    if (code == kWritten) {
        ++written;
    } else if (code == kRefused) {
        ++refused;
    } else {
        ++failed;
    }
    if (code > worst) worst = code;
}

std::string BatchTally::summary() const {
    const int scenes = written + refused + failed;
    return std::to_string(scenes) + (scenes == 1 ? " scene: " : " scenes: ") + std::to_string(written) +
           " written, " + std::to_string(refused) + " refused, " + std::to_string(failed) + " failed";
}

int runBatch(const RunOptions& options, const std::vector<BatchJob>& jobs, int workers, Console& console) {
    // The first Ctrl-C reaches every worker, which cancels and writes what it
    // reached; this process waits for them instead of ending.
    watchInterrupts();
    RunOptions workerOptions = options;
    workerOptions.progress = false;
    BatchTally tally;
    std::map<pid_t, std::size_t> running;
    std::size_t next = 0;
    auto waitOne = [&] {
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done <= 0) return false;
        running.erase(done);
        tally.add(WIFEXITED(status) ? WEXITSTATUS(status) : int{kNotWritten});
        return true;
    };
    while (next < jobs.size() || !running.empty()) {
        if (next < jobs.size() && static_cast<int>(running.size()) < workers) {
            std::fflush(stdout);
            console.out.flush();
            console.err.flush();
            const pid_t child = fork();
            if (child == 0) runWorker(workerOptions, jobs[next]);
            if (child < 0) {
                console.err << "sorvel: " << jobs[next].scene << ": cannot start a worker process\n";
                tally.add(kNotWritten);
            } else {
                running[child] = next;
            }
            ++next;
            continue;
        }
        if (!waitOne()) break;
    }
    if (!options.quiet) console.out << "sorvel: " << tally.summary() << "\n";
    return tally.worst;
}

}  // namespace sorvel
