// Several scenes in one call: each scene runs in a worker process of its own
// (the module starts no thread, and each worker loads its own module file),
// at most `workers` at a time, with one summary at the end.
#pragma once

#include "Run.h"

#include <string>
#include <vector>

namespace sorvel {

struct BatchJob {
    std::string scene;
    std::string output;
};

struct BatchTally {
    int written = 0, refused = 0, failed = 0;
    int worst = kWritten;  // the largest exit code of any scene

    void add(int code);
    std::string summary() const;  // "5 scenes: 4 written, 0 refused, 1 failed"
};

// Runs every job, printing each worker's messages whole once it ends and the
// summary unless quiet; returns the worst exit code.
int runBatch(const RunOptions& options, const std::vector<BatchJob>& jobs, int workers, Console& console);

}  // namespace sorvel
