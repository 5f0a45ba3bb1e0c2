#include "engine/services/app_facts.hpp"

#include <ifaddrs.h>
#include <net/if.h>

#include <chrono>

#ifndef RAILSTRIKE_VERSION
#error "the build defines RAILSTRIKE_VERSION (the project version)"
#endif

namespace engine {

Reachability ProbeNetwork() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return Reachability::None;
    Reachability found = Reachability::None;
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
}

SystemAppFacts::SystemAppFacts(double probe_seconds) {
    network_ = ProbeNetwork();
    prober_ = std::thread([this, probe_seconds] { ProbeLoop(probe_seconds); });
}

SystemAppFacts::~SystemAppFacts() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    prober_.join();
}

void SystemAppFacts::ProbeLoop(double probe_seconds) {
    auto period = std::chrono::duration<double>(probe_seconds);
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, period, [this] { return stopping_; })) {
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
