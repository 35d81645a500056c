#include "platform/HttpManager.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SharedLibrary.h"
#include "engine/Time.h"

#include <curl/curl.h>

namespace {

Ref<HttpManager> instance;

// libcurl, opened with the first request: a game that stays offline never loads it nor its TLS,
// Kerberos and LDAP libraries. ABI 4 has been libcurl's since 2006.
constexpr const char* CURL_LIBRARY = "libcurl.so.4";

struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;

    bool Bind(SharedLibrary& lib) {
        const bool bound =
            lib.Bind(global_init, "curl_global_init") && lib.Bind(easy_init, "curl_easy_init") &&
            lib.Bind(easy_setopt, "curl_easy_setopt") && lib.Bind(easy_getinfo, "curl_easy_getinfo") &&
            lib.Bind(easy_strerror, "curl_easy_strerror") && lib.Bind(easy_cleanup, "curl_easy_cleanup") &&
            lib.Bind(slist_append, "curl_slist_append") && lib.Bind(slist_free_all, "curl_slist_free_all") &&
            lib.Bind(multi_init, "curl_multi_init") && lib.Bind(multi_add_handle, "curl_multi_add_handle") &&
            lib.Bind(multi_remove_handle, "curl_multi_remove_handle") &&
            lib.Bind(multi_perform, "curl_multi_perform") &&
            lib.Bind(multi_info_read, "curl_multi_info_read") &&
            lib.Bind(multi_cleanup, "curl_multi_cleanup");
        // Once, before any other call, as libcurl asks (Load binds once per process).
        if (bound) global_init(CURL_GLOBAL_DEFAULT);
        return bound;
    }
};

const CurlApi* Curl() {
    return SharedLibrary::Load<CurlApi>(CURL_LIBRARY);
}

} // namespace

struct HttpManager::Request {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string url;
    std::string sendBody;
    HttpResponse response;
    bool overflow = false;
    DoneCallback onDone;
    ProgressCallback onProgress;
    double startTime = 0;
    float timeOut = 0;
    float progress = 0;
    bool finished = false;
    std::optional<std::string> error;

    ~Request() {
        // Both exist only once the library is open.
        if (easy) Curl()->easy_cleanup(easy);
        if (headers) Curl()->slist_free_all(headers);
    }

    void AddHeader(const std::string& line) {
        if (const CurlApi* curl = Curl()) headers = curl->slist_append(headers, line.c_str());
    }

    // The body as the request's POST fields (sent as it is, its size given).
    void PostBody() {
        if (!easy) return;
        const CurlApi* curl = Curl();
        curl->easy_setopt(easy, CURLOPT_POST, 1L);
        curl->easy_setopt(easy, CURLOPT_POSTFIELDS, sendBody.data());
        curl->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sendBody.size()));
    }

    static size_t OnData(char* data, size_t size, size_t count, void* self) {
        auto* request = static_cast<Request*>(self);
        size_t n = size * count;
        if (request->response.body.size() + n > MAX_BODY) {
            request->overflow = true;
            return 0; // aborts the transfer
        }
        request->response.body.append(data, n);
        return n;
    }

    static int OnProgress(void* self, curl_off_t downTotal, curl_off_t downNow, curl_off_t upTotal,
                          curl_off_t upNow) {
        auto* request = static_cast<Request*>(self);
        curl_off_t total = downTotal + upTotal;
        if (total > 0) request->progress = static_cast<float>(downNow + upNow) / static_cast<float>(total);
        return 0;
    }
};

HttpManager::HttpManager() {
    if (const CurlApi* curl = Curl()) multi = curl->multi_init();
}

HttpManager::~HttpManager() {
    if (!multi) return;
    const CurlApi* curl = Curl();
    for (auto& request : requests)
        if (request->easy) curl->multi_remove_handle(multi, request->easy);
    requests.clear();
    curl->multi_cleanup(multi);
}

HttpManager& HttpManager::Ins() {
    if (!instance) {
        GameObject* go = GameObject::Create("HttpManager(Auto)");
        Object::DontDestroyOnLoad(go);
        instance = go->AddComponent<HttpManager>();
    }
    return *instance;
}

std::string HttpManager::EncodeForm(const Form& form) {
    // Every byte but the unreserved letters, digits and "-._~" as %XX (upper-case hex).
    static constexpr char HEX[] = "0123456789ABCDEF";
    auto escape = [](std::string& out, const std::string& text) {
        for (const unsigned char c : text) {
            const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                                    (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
            if (unreserved) {
                out += static_cast<char>(c);
            } else {
                out += '%';
                out += HEX[c >> 4];
                out += HEX[c & 15];
            }
        }
    };
    std::string out;
    for (const auto& [name, value] : form) {
        if (!out.empty()) out += '&';
        escape(out, name);
        out += '=';
        escape(out, value);
    }
    return out;
}

void HttpManager::Start(std::unique_ptr<Request> request) {
    request->startTime = Time::realtimeSinceStartup();
    const CurlApi* curl = Curl();
    CURL* easy = curl && multi ? curl->easy_init() : nullptr;
    if (!easy) {
        // Ends at the next update like a transport error, so the caller's flags clear as for any failure.
        request->finished = true;
        request->error = std::string("no web client: ") + CURL_LIBRARY + " is not available";
        requests.push_back(std::move(request));
        return;
    }
    request->easy = easy;
    curl->easy_setopt(easy, CURLOPT_URL, request->url.c_str());
    curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::OnData);
    curl->easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl->easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Request::OnProgress);
    curl->easy_setopt(easy, CURLOPT_XFERINFODATA, request.get());
    curl->easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 20L);
    // The manager's own time-out runs on the game's real time; this only ends a transfer nobody waits
    // for any more (no time-out given) so it cannot hang for the whole run.
    curl->easy_setopt(easy, CURLOPT_TIMEOUT, 120L);
    if (request->headers) curl->easy_setopt(easy, CURLOPT_HTTPHEADER, request->headers);
    curl->multi_add_handle(multi, easy);
    requests.push_back(std::move(request));
}

void HttpManager::Post(const std::string& url, const Form& form, DoneCallback onDone,
                       ProgressCallback onProgress, float timeOut) {
    auto request = std::make_unique<Request>();
    request->url = url;
    request->sendBody = EncodeForm(form);
    request->onDone = std::move(onDone);
    request->onProgress = std::move(onProgress);
    request->timeOut = timeOut;
    request->AddHeader("Content-Type: application/x-www-form-urlencoded");
    Request* r = request.get();
    Start(std::move(request));
    r->PostBody();
}

void HttpManager::Get(const std::string& url, DoneCallback onDone, ProgressCallback onProgress,
                      float timeOut) {
    auto request = std::make_unique<Request>();
    request->url = url;
    request->onDone = std::move(onDone);
    request->onProgress = std::move(onProgress);
    request->timeOut = timeOut;
    Start(std::move(request));
}

void HttpManager::PostRaw(const std::string& url, const Headers& headers, std::string body,
                          DoneCallback onDone, float timeOut) {
    auto request = std::make_unique<Request>();
    request->url = url;
    request->sendBody = std::move(body);
    request->onDone = std::move(onDone);
    request->timeOut = timeOut;
    // An empty "Expect:" keeps curl from waiting for a "100 Continue" before sending the body.
    request->AddHeader("Expect:");
    for (const auto& [name, value] : headers)
        request->AddHeader(name + ": " + value);
    Request* r = request.get();
    Start(std::move(request));
    r->PostBody();
}

void HttpManager::Update() {
    if (requests.empty()) return;
    const CurlApi* curl = multi ? Curl() : nullptr;
    int running = 0;
    if (curl) curl->multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl ? curl->multi_info_read(multi, &left) : nullptr) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (auto& request : requests) {
            if (request->easy != msg->easy_handle) continue;
            request->finished = true;
            long status = 0;
            curl->easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &status);
            request->response.status = status;
            if (request->overflow)
                request->error = "the reply is larger than " + std::to_string(MAX_BODY) + " bytes";
            else if (msg->data.result != CURLE_OK)
                request->error = curl->easy_strerror(msg->data.result);
            else if (status >= 400)
                request->error = "HTTP/1.1 " + std::to_string(status);
            break;
        }
    }

    // Callbacks may start new requests: the visit works on the list as it stood, and a callback
    // runs only after its request has left the list.
    std::vector<std::unique_ptr<Request>> visiting = std::move(requests);
    requests.clear();
    const double now = Time::realtimeSinceStartup();
    std::vector<std::pair<std::unique_ptr<Request>, std::optional<std::string>>> done;
    std::vector<std::unique_ptr<Request>> kept;
    for (auto& request : visiting) {
        if (request->finished) {
            if (request->easy) curl->multi_remove_handle(multi, request->easy);
            auto error = request->error;
            done.emplace_back(std::move(request), std::move(error));
        } else if (request->timeOut > 0 && now - request->startTime >= request->timeOut) {
            curl->multi_remove_handle(multi, request->easy);
            done.emplace_back(std::move(request), std::string(TIME_OUT));
        } else {
            kept.push_back(std::move(request));
        }
    }
    for (auto& request : kept)
        requests.push_back(std::move(request));
    for (auto& [request, error] : done) {
        if (request->onDone) request->onDone(error, request->response);
        if (request->onProgress) request->onProgress(1.0f);
    }
    for (auto& request : requests)
        if (request->onProgress) request->onProgress(request->progress);
}
