#include "Interrupt.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace sorvel {

namespace {

std::atomic<int> interrupts{0};

void onInterrupt(int) {
    if (interrupts.fetch_add(1) >= 1) {
        static const char kText[] = "\nsorvel: interrupted again, stopping now\n";
        (void)!write(STDERR_FILENO, kText, sizeof kText - 1);
        _exit(130);
    }
}

}  // namespace

void watchInterrupts() {
    struct sigaction action {};
    action.sa_handler = &onInterrupt;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
}

bool interruptRequested() { return interrupts.load() > 0; }

}  // namespace sorvel
