#include "platform/HttpManager.h"

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

#include <curl/curl.h>

#include <mutex>

namespace {

Ref<HttpManager> instance;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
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
    GlobalInit();
    multi = curl_multi_init();
}

HttpManager::~HttpManager() {
    for (auto& request : requests)
        curl_multi_remove_handle(multi, request->easy);
    requests.clear();
    curl_multi_cleanup(multi);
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
    std::string out;
    for (const auto& [name, value] : form) {
        if (!out.empty()) out += '&';
        char* n = curl_easy_escape(nullptr, name.c_str(), static_cast<int>(name.size()));
        char* v = curl_easy_escape(nullptr, value.c_str(), static_cast<int>(value.size()));
        out += n ? n : "";
        out += '=';
        out += v ? v : "";
        curl_free(n);
        curl_free(v);
    }
    return out;
}

void HttpManager::Start(std::unique_ptr<Request> request) {
    CURL* easy = curl_easy_init();
    request->easy = easy;
    request->startTime = Time::realtimeSinceStartup();
    curl_easy_setopt(easy, CURLOPT_URL, request->url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Request::OnData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Request::OnProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, request.get());
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, 20L);
    // The manager's own time-out runs on the game's real time; this only ends a transfer nobody waits
    // for any more (no time-out given) so it cannot hang for the whole run.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 120L);
    if (request->headers) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, request->headers);
    curl_multi_add_handle(multi, easy);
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
    request->headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    Request* r = request.get();
    Start(std::move(request));
    curl_easy_setopt(r->easy, CURLOPT_POST, 1L);
    curl_easy_setopt(r->easy, CURLOPT_POSTFIELDS, r->sendBody.data());
    curl_easy_setopt(r->easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->sendBody.size()));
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
    request->headers = curl_slist_append(request->headers, "Expect:");
    for (const auto& [name, value] : headers)
        request->headers = curl_slist_append(request->headers, (name + ": " + value).c_str());
    Request* r = request.get();
    Start(std::move(request));
    curl_easy_setopt(r->easy, CURLOPT_POST, 1L);
    curl_easy_setopt(r->easy, CURLOPT_POSTFIELDS, r->sendBody.data());
    curl_easy_setopt(r->easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r->sendBody.size()));
}

void HttpManager::Update() {
    int running = 0;
    curl_multi_perform(multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (auto& request : requests) {
            if (request->easy != msg->easy_handle) continue;
            request->finished = true;
            long status = 0;
            curl_easy_getinfo(request->easy, CURLINFO_RESPONSE_CODE, &status);
            request->response.status = status;
            if (request->overflow)
                request->error = "the reply is larger than " + std::to_string(MAX_BODY) + " bytes";
            else if (msg->data.result != CURLE_OK)
                request->error = curl_easy_strerror(msg->data.result);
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
            curl_multi_remove_handle(multi, request->easy);
            auto error = request->error;
            done.emplace_back(std::move(request), std::move(error));
        } else if (request->timeOut > 0 && now - request->startTime >= request->timeOut) {
            curl_multi_remove_handle(multi, request->easy);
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
