// A harness host for benchmarks: its blocks and user suites are installed in
// the module-wide suite pointers for as long as the object lives.
#pragma once

#include "Host.h"

class BenchHost {
public:
    BenchHost();
    ~BenchHost();
    harness::Host host;
};
