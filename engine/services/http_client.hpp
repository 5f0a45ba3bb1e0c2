#pragma once
// Blocking HTTP requests for the services' worker threads (never the main
// thread). Every request has an overall deadline and a body size limit, and
// follows no redirect: the services server never redirects, so a 3xx is an
// unexpected reply, which also ends any redirect loop at its first step.

#include <atomic>
#include <cstddef>
#include <string>

#include "engine/services/service_settings.hpp"

namespace engine {

struct HttpReply {
    bool ok = false;  // a 2xx reply, read whole within the deadline and the limit
    int status = 0;   // 0 when no reply came
    std::string body;
    std::string error;  // why not ok, for one log line ("timed out after 5 s", "HTTP 500")
};

struct HttpLimits {
    double timeout_seconds = 5.0;           // from the first byte sent to the last byte read
    std::size_t max_body_bytes = 1u << 20;  // 1 MiB
};

// `cancel`, when set by another thread, ends the transfer at its next read.
HttpReply HttpGet(const ServiceAddress& address, const std::string& path, const HttpLimits& limits,
                  const std::atomic<bool>* cancel = nullptr);
HttpReply HttpPostJson(const ServiceAddress& address, const std::string& path,
                       const std::string& body, const HttpLimits& limits);

}  // namespace engine
