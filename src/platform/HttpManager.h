#pragma once
// The web requests of the client: form posts, raw-body posts with headers and GETs, made with
// libcurl's multi interface and completed on the main loop. One instance, a behaviour on the hidden
// persistent object "HttpManager(Auto)" made on first use.
//
// Every frame the pending requests are visited in order: a finished one is removed and gets
// onDone(error, response), the error empty on success; an unfinished one whose time-out (seconds of
// real time, above 0) has been reached gets onDone("TimeOut", response) once and is dropped. Every
// request visited then gets onProgress(progress) when it has one. A finished request counts as
// finished even in the frame its time-out is reached.
//
// A transport failure, an HTTP status of 400 or more and a reply body over MAX_BODY bytes are errors
// (the text names which); the response still carries what was received. libcurl is opened with the
// first manager; where it cannot be, every request ends in the next frame with an error that says
// so. Main thread only.
#include "engine/MonoBehaviour.h"
#include "engine/Object.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct HttpResponse {
    long status = 0;
    std::string body;
};

class HttpManager : public MonoBehaviour {
  public:
    using Form = std::vector<std::pair<std::string, std::string>>;
    using Headers = std::vector<std::pair<std::string, std::string>>;
    using DoneCallback =
        std::function<void(const std::optional<std::string>& error, const HttpResponse& response)>;
    using ProgressCallback = std::function<void(float progress)>;

    static constexpr const char* TIME_OUT = "TimeOut";
    // The time-out of SimplePost, seconds.
    static constexpr float SIMPLE_TIME_OUT = 20;
    // Replies larger than this are cut off and reported as an error.
    static constexpr std::size_t MAX_BODY = 8 << 20;

    // The one instance, made on first use (again after an engine run destroyed the previous one).
    static HttpManager& Ins();

    // A form post (application/x-www-form-urlencoded, fields in the given order).
    void Post(const std::string& url, const Form& form, DoneCallback onDone, ProgressCallback onProgress,
              float timeOut);
    void SimplePost(const std::string& url, const Form& form, DoneCallback onDone,
                    ProgressCallback onProgress = nullptr) {
        Post(url, form, std::move(onDone), std::move(onProgress), SIMPLE_TIME_OUT);
    }
    void Get(const std::string& url, DoneCallback onDone, ProgressCallback onProgress, float timeOut);
    // A POST of `body` as it is, sent in one piece (with its length, never chunked).
    void PostRaw(const std::string& url, const Headers& headers, std::string body, DoneCallback onDone,
                 float timeOut);

    // Requests not yet completed.
    std::size_t Pending() const { return requests.size(); }

    // The form encoding of Post: name=value pairs joined by '&', each percent-encoded.
    static std::string EncodeForm(const Form& form);

    HttpManager();
    ~HttpManager() override;

  protected:
    void Update() override;

  private:
    struct Request;
    void Start(std::unique_ptr<Request> request);

    void* multi = nullptr;
    std::vector<std::unique_ptr<Request>> requests;
};
