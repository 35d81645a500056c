#pragma once
// A real HTTP server on the loopback interface for the service clients' tests, and the frame pump
// that lets the client's requests complete on the main loop while the server answers on its own
// threads.
#include "engine/Engine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace loopback {

// A request as it came over the wire: the body exactly as sent (not decoded), header names in
// lower case.
struct Recorded {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;
    std::string body;

    std::string Header(const std::string& name) const {
        auto it = headers.find(name);
        return it == headers.end() ? std::string() : it->second;
    }
    // The body read as a form (application/x-www-form-urlencoded), fields in order.
    std::vector<std::pair<std::string, std::string>> Form() const;
};

struct Reply {
    int status = 200;
    std::string body = "{}";
    std::string contentType = "application/json";
};

// A plain HTTP/1.1 server on 127.0.0.1 with a port of its own. It reads each request whole and hands
// it to the handler untouched: general-purpose servers decode a "Content-Encoding: deflate" body as
// zlib data and refuse the raw DEFLATE body the log service expects, which is what is checked here.
class Server {
  public:
    using Handler = std::function<void(const Recorded&, Reply&)>;

    explicit Server(Handler handler = nullptr) : handler(std::move(handler)) {
        fd = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd, 64);
        socklen_t len = sizeof addr;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        acceptor = std::thread([this] { Accept(); });
    }
    ~Server() { Stop(); }
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    void Stop() {
        if (stopping.exchange(true)) return;
        acceptor.join();
        ::close(fd);
        std::vector<std::thread> running;
        {
            std::lock_guard<std::mutex> lock(mutex);
            running = std::move(workers);
        }
        for (auto& t : running)
            t.join();
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port); }
    void SetHandler(Handler h) {
        std::lock_guard<std::mutex> lock(mutex);
        handler = std::move(h);
    }
    std::vector<Recorded> Received() {
        std::lock_guard<std::mutex> lock(mutex);
        return received;
    }
    int Count() {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(received.size());
    }

  private:
    void Accept() {
        while (!stopping) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept(fd, nullptr, nullptr);
            if (client < 0) continue;
            std::lock_guard<std::mutex> lock(mutex);
            workers.emplace_back([this, client] { Serve(client); });
        }
    }

    // Reads until `want` bytes are buffered or the peer stops; false on a closed connection.
    bool ReadMore(int client, std::string& buffer) {
        char chunk[8192];
        pollfd p{client, POLLIN, 0};
        if (::poll(&p, 1, 5000) <= 0) return false;
        ssize_t n = ::recv(client, chunk, sizeof chunk, 0);
        if (n <= 0) return false;
        buffer.append(chunk, static_cast<size_t>(n));
        return true;
    }

    void Serve(int client) {
        std::string buffer;
        size_t headerEnd;
        while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos)
            if (!ReadMore(client, buffer)) {
                ::close(client);
                return;
            }
        Recorded r;
        std::string head = buffer.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        size_t sp1 = requestLine.find(' '), sp2 = requestLine.rfind(' ');
        r.method = requestLine.substr(0, sp1);
        r.path = requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t next = head.find("\r\n", pos);
            if (next == std::string::npos) next = head.size();
            std::string line = head.substr(pos, next - pos);
            size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (char& c : name)
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                r.headers[name] = value;
            }
            pos = next + 2;
        }
        size_t length = r.headers.count("content-length") ? std::stoul(r.headers["content-length"]) : 0;
        buffer.erase(0, headerEnd + 4);
        while (buffer.size() < length)
            if (!ReadMore(client, buffer)) break;
        r.body = buffer.substr(0, length);

        Handler h;
        {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(r);
            h = handler;
        }
        Reply reply;
        if (h) h(r, reply);
        std::string out = "HTTP/1.1 " + std::to_string(reply.status) +
                          " X\r\nContent-Type: " + reply.contentType +
                          "\r\nContent-Length: " + std::to_string(reply.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + reply.body;
        size_t sent = 0;
        while (sent < out.size()) {
            ssize_t n = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::close(client);
    }

    int fd = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::mutex mutex;
    std::vector<std::thread> workers;
    Handler handler;
    std::vector<Recorded> received;
};

inline std::string UrlDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+')
            out += ' ';
        else if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else
            out += text[i];
    }
    return out;
}

inline std::vector<std::pair<std::string, std::string>> Recorded::Form() const {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t pos = 0;
    while (pos <= body.size() && !body.empty()) {
        size_t amp = body.find('&', pos);
        if (amp == std::string::npos) amp = body.size();
        std::string pair = body.substr(pos, amp - pos);
        size_t eq = pair.find('=');
        fields.emplace_back(UrlDecode(pair.substr(0, eq)),
                            eq == std::string::npos ? std::string() : UrlDecode(pair.substr(eq + 1)));
        pos = amp + 1;
    }
    return fields;
}

// An address on which nothing listens: a server bound and stopped again.
inline std::string DownUrl() {
    Server gone;
    std::string url = gone.Url();
    gone.Stop();
    return url;
}

// Runs frames (each `dt` of virtual real time) until `done` or about `realSeconds` of wall time.
inline bool Pump(const std::function<bool()>& done, double dt = 1.0 / 60, double realSeconds = 10) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        Engine::RunFrames(1, dt);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return true;
}

// Raw DEFLATE (no header) back to text; empty on a damaged stream.
inline std::string Inflate(const std::string& data) {
    z_stream stream{};
    if (inflateInit2(&stream, -15) != Z_OK) return {};
    std::string out;
    char buffer[4096];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    int rc = Z_OK;
    while (rc == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        rc = inflate(&stream, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - stream.avail_out);
    }
    inflateEnd(&stream);
    return rc == Z_STREAM_END ? out : std::string();
}

} // namespace loopback
