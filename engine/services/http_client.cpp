// The one file of the game that includes httplib.h (it is slow to compile).
#include "engine/services/http_client.hpp"

#if defined(__EMSCRIPTEN__)

// The browser build has no sockets and no worker threads: every request fails
// at once with one reason, and the game goes on as without a network.
namespace engine {

HttpReply HttpGet(const ServiceAddress&, const std::string&, const HttpLimits&,
                  const std::atomic<bool>*) {
    return {false, 0, {}, "no HTTP client in the browser build"};
}

HttpReply HttpPostJson(const ServiceAddress&, const std::string&, const std::string&,
                       const HttpLimits&) {
    return {false, 0, {}, "no HTTP client in the browser build"};
}

}  // namespace engine

#else

#include <httplib.h>

#include <chrono>
#include <cmath>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// %g drops trailing zeros, so 5.0 reads "5 s" and 2.5 reads "2.5 s".
std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", seconds);
    return text;
}

// These timeouts bound single steps, not the whole exchange: a server that trickles bytes could
// satisfy the read timeout for ever, which is why HttpGet also keeps a deadline of its own. With
// redirects not followed, a 302 arrives as an ordinary reply and Finish turns it into an error.
void Configure(httplib::Client& client, const HttpLimits& limits) {
    auto timeout = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::duration<double>(limits.timeout_seconds));
    client.set_connection_timeout(timeout);
    client.set_read_timeout(timeout);
    client.set_write_timeout(timeout);
    client.set_follow_location(false);
    client.set_keep_alive(false);
}

// What went wrong when the library gave no response.
std::string TransportError(httplib::Error error, bool over_time, bool over_size,
                           const HttpLimits& limits) {
    // The flags come before the library's error code because a callback that returns false makes
    // the library report only a cancelled request; the flags keep the real cause.
    if (over_size)
        return "the reply is larger than " + std::to_string(limits.max_body_bytes) + " bytes";
    if (over_time || error == httplib::Error::Read)
        return "no complete reply within " + SecondsText(limits.timeout_seconds);
    if (error == httplib::Error::Connection) return "cannot connect";
    return "request failed (" + httplib::to_string(error) + ")";
}

// Sets ok only when a response exists, neither flag is set and the status is 2xx, so ok also tells
// the caller that the result may be dereferenced. A reply that came whole but late is refused here
// too, and its status stays 0.
void Finish(HttpReply& reply, const httplib::Result& result, bool over_time, bool over_size,
            const HttpLimits& limits) {
    if (!result || over_time || over_size) {
        reply.error = TransportError(result.error(), over_time, over_size, limits);
        return;
    }
    reply.status = result->status;
    if (reply.status < 200 || reply.status > 299) {
        reply.error = "HTTP " + std::to_string(reply.status);
        return;
    }
    reply.ok = true;
}

}  // namespace

HttpReply HttpGet(const ServiceAddress& address, const std::string& path, const HttpLimits& limits,
                  const std::atomic<bool>* cancel) {
    httplib::Client client(address.host, address.port);
    Configure(client, limits);
    HttpReply reply;
    bool over_time = false;
    bool over_size = false;
    // Taken before the request starts, so time spent connecting counts against the same limit as
    // the transfer.
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(limits.timeout_seconds));
    auto receive = [&](const char* data, size_t length) {
        // A cancel leaves both flags unset, so the reply ends with the general "request failed"
        // text.
        if (cancel && cancel->load()) return false;
        if (Clock::now() > deadline) {
            over_time = true;
            return false;
        }
        // Tested before appending, so the body never grows past the limit; a body of exactly the
        // limit passes. With 1048576 allowed and 1048000 held, a piece of 600 is refused.
        if (reply.body.size() + length > limits.max_body_bytes) {
            over_size = true;
            return false;
        }
        reply.body.append(data, length);
        return true;
    };
    // A declared length over the limit is refused before any of the body is read.
    auto check_header = [&](const httplib::Response& response) {
        // A reply without this header, such as a chunked one, passes here and is held to the limit
        // by the count in receive.
        auto length = response.get_header_value("Content-Length");
        if (!length.empty() && std::strtoull(length.c_str(), nullptr, 10) > limits.max_body_bytes) {
            over_size = true;
            return false;
        }
        return true;
    };
    // With a receiver given, the library hands the body to it piece by piece, so the text is
    // gathered in reply.body and not in the result.
    httplib::Result result = client.Get(path, check_header, receive);
    // Catches what receive cannot: a reply with no body, or one whose end came late after its last
    // piece arrived in time.
    if (Clock::now() > deadline) over_time = true;
    Finish(reply, result, over_time, over_size, limits);
    // Pieces were gathered before the outcome was known; an error page or a partial body must not
    // reach the caller.
    if (!reply.ok) reply.body.clear();
    return reply;
}

HttpReply HttpPostJson(const ServiceAddress& address, const std::string& path,
                       const std::string& body, const HttpLimits& limits) {
    httplib::Client client(address.host, address.port);
    Configure(client, limits);
    HttpReply reply;
    httplib::Result result = client.Post(path, body, "application/json");
    Finish(reply, result, false, false, limits);
    // The result is touched only after ok, since without a response there is nothing behind it.
    if (reply.ok && result->body.size() <= limits.max_body_bytes) reply.body = result->body;
    return reply;
}

}  // namespace engine

#endif
