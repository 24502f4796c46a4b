// Several scenes in one call: a few worker processes (the module starts no
// thread), each taking the next scene as it finishes one, with one summary
// at the end. A worker keeps the module file mapped for its whole life, so
// that the scenes after its first start the module without loading it again.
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

// Runs every job, at most `workers` at a time, printing each scene's
// messages whole once it ends and the summary unless quiet; returns the
// worst exit code. A scene whose worker ends without finishing it (a crash)
// counts as not written, and a new worker takes the scenes left.
int runBatch(const RunOptions& options, const std::vector<BatchJob>& jobs, int workers, Console& console);

}  // namespace sorvel
