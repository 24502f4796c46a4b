#include "Batch.h"

#include "Interrupt.h"

#include <atomic>
#include <cstdio>
#include <iostream>
#include <new>
#include <set>
#include <sstream>

#include <dlfcn.h>
#include <sys/mman.h>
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

// What the workers share with this process, in memory mapped into all of
// them: the next job to take, and each job's exit code once it has one.
constexpr int kNotTaken = -1;
constexpr int kTaken = -2;

class SharedQueue {
public:
    explicit SharedQueue(std::size_t jobs) : jobs_(jobs) {
        bytes_ = sizeof(std::atomic<std::size_t>) + jobs * sizeof(std::atomic<int>);
        void* memory = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (memory == MAP_FAILED) throw std::bad_alloc();
        next_ = new (memory) std::atomic<std::size_t>(0);
        codes_ = reinterpret_cast<std::atomic<int>*>(static_cast<char*>(memory) +
                                                     sizeof(std::atomic<std::size_t>));
        for (std::size_t k = 0; k < jobs; ++k) new (&codes_[k]) std::atomic<int>(kNotTaken);
    }
    ~SharedQueue() { munmap(next_, bytes_); }
    SharedQueue(const SharedQueue&) = delete;
    SharedQueue& operator=(const SharedQueue&) = delete;

    // The next job's index, or the job count when none is left.
    std::size_t take() {
        const std::size_t k = next_->fetch_add(1);
        if (k >= jobs_) return jobs_;
        codes_[k].store(kTaken);
        return k;
    }
    bool anyLeft() const { return next_->load() < jobs_; }
    void finish(std::size_t k, int code) { codes_[k].store(code); }
    // A job taken but never finished: its worker ended on the way.
    int codeOf(std::size_t k) const {
        const int code = codes_[k].load();
        return code < 0 ? int{kNotWritten} : code;
    }

private:
    std::size_t jobs_;
    std::size_t bytes_ = 0;
    std::atomic<std::size_t>* next_ = nullptr;
    std::atomic<int>* codes_ = nullptr;
};

// In the worker: scene after scene until none is left, each one's messages
// held until it ends and written in one piece, so that workers' lines never
// interleave. The module stays mapped between them: each scene's session
// opens it again, which then only counts one more user.
[[noreturn]] void runWorker(const RunOptions& options, const std::vector<BatchJob>& jobs,
                            SharedQueue& queue) {
    void* module = dlopen(options.module.c_str(), RTLD_NOW | RTLD_LOCAL);
    for (std::size_t k = queue.take(); k < jobs.size(); k = queue.take()) {
        std::ostringstream out, err;
        Console console{out, err};
        const int code = runScene(options, jobs[k].scene, jobs[k].output, console);
        writeAll(STDOUT_FILENO, out.str());
        writeAll(STDERR_FILENO, err.str());
        queue.finish(k, code);
    }
    if (module) dlclose(module);
    _exit(0);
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
    SharedQueue queue(jobs.size());
    std::set<pid_t> running;
    bool cannotStart = false;
    auto start = [&] {
        std::fflush(stdout);
        console.out.flush();
        console.err.flush();
        const pid_t child = fork();
        if (child == 0) runWorker(workerOptions, jobs, queue);
        if (child < 0) {
            cannotStart = true;
            return;
        }
        running.insert(child);
    };
    for (int k = 0; k < workers && static_cast<std::size_t>(k) < jobs.size(); ++k) start();
    while (!running.empty()) {
        int status = 0;
        const pid_t done = waitpid(-1, &status, 0);
        if (done <= 0) break;
        running.erase(done);
        // A worker that ended early leaves its scenes to a new one.
        if (queue.anyLeft() && !cannotStart) start();
    }
    // Scenes no worker could take: this process runs out of processes.
    for (std::size_t k = queue.take(); k < jobs.size(); k = queue.take()) {
        console.err << "sorvel: " << jobs[k].scene << ": cannot start a worker process\n";
    }
    BatchTally tally;
    for (std::size_t k = 0; k < jobs.size(); ++k) tally.add(queue.codeOf(k));
    if (!options.quiet) console.out << "sorvel: " << tally.summary() << "\n";
    return tally.worst;
}

}  // namespace sorvel
