/*
 * Answers which version and platform this build is and whether the machine has a network. The
 * constructor probes once, then a worker repeats the probe and stores the result in an atomic that
 * readers load without locking. The mutex guards only the stop flag.
 */
#include "engine/services/app_facts.hpp"

#if !defined(__EMSCRIPTEN__)
#include <ifaddrs.h>
#include <net/if.h>
#endif

#include <chrono>

#ifndef RAILSTRIKE_VERSION
#error "the build defines RAILSTRIKE_VERSION (the project version)"
#endif

namespace engine {

Reachability ProbeNetwork() {
#if defined(__EMSCRIPTEN__)
    // The page itself came over the network; the browser has no interfaces to list.
    return Reachability::LocalNetwork;
#else
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return Reachability::None;
    Reachability found = Reachability::None;
    // One usable interface is enough, so the search stops at the first; the break still passes
    // through freeifaddrs, which releases the list.
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        unsigned flags = entry->ifa_flags;
        if (!entry->ifa_addr || (flags & IFF_LOOPBACK) || !(flags & IFF_UP) ||
            !(flags & IFF_RUNNING))
            continue;
        if (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6) {
            found = Reachability::LocalNetwork;
            break;
        }
    }
    freeifaddrs(list);
    return found;
#endif
}

SystemAppFacts::SystemAppFacts(double probe_seconds) {
    // Probed here before the thread starts, so Network() has a real answer from the first call.
    network_ = ProbeNetwork();
#if defined(__EMSCRIPTEN__)
    (void)probe_seconds;  // no threads in the browser build, and nothing changes to probe
#else
    prober_ = std::thread([this, probe_seconds] { ProbeLoop(probe_seconds); });
#endif
}

SystemAppFacts::~SystemAppFacts() {
    {
        // Setting the flag under the mutex keeps the worker from missing the wake-up between
        // testing it and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (prober_.joinable()) prober_.join();
}

void SystemAppFacts::ProbeLoop(double probe_seconds) {
    auto period = std::chrono::duration<double>(probe_seconds);
    std::unique_lock lock(mutex_);
    // wait_for returns false when the period runs out, which means probe again, and true once
    // stopping_ is set, which ends the loop at once.
    while (!wake_.wait_for(lock, period, [this] { return stopping_; })) {
        // Unlocked while probing, so the destructor can set the flag without waiting for the
        // probe.
        lock.unlock();
        network_ = ProbeNetwork();
        lock.lock();
    }
}

std::string SystemAppFacts::Version() const {
    return RAILSTRIKE_VERSION;
}

std::string SystemAppFacts::Platform() const {
#if defined(__ANDROID__)
    return "android";
#elif defined(__APPLE__)
    return "ios";
#elif defined(__EMSCRIPTEN__)
    return "web";
#elif defined(_WIN32)
    return "windows";
#else
    return "linux";
#endif
}

}  // namespace engine
