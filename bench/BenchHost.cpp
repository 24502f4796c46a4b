#include "BenchHost.h"

#include "base/HostSuites.h"

#include <cstdlib>

namespace {

template <class Suite>
void obtain(const Suite*& place) {
    const void* table = nullptr;
    if (basicServices->obtainSuite(Suite::name, Suite::version, &table) != 0) std::abort();
    place = static_cast<const Suite*>(table);
}

template <class Suite>
void giveBack(const Suite*& place) {
    basicServices->returnSuite(Suite::name, Suite::version);
    place = nullptr;
}

}  // namespace

BenchHost::BenchHost() {
    basicServices = host.basicSuite();
    obtain(blocksSuite);
    obtain(userSuite);
}

BenchHost::~BenchHost() {
    giveBack(userSuite);
    giveBack(blocksSuite);
    basicServices = nullptr;
}
