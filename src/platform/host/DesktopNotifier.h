#pragma once
// Local notifications on the desktop. The game schedules them when it goes to the background and
// clears them when it comes back; while the process lives, a notification whose time has come is
// shown through the desktop's notification service (libnotify, opened when first needed) when a
// session bus is there and the service answers, and written to the log otherwise. A daily one comes
// back a day later. Times are Unix milliseconds on the game's clock (engine/Clock), so a fixed
// clock drives them in tests.
// Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class DesktopNotifier {
  public:
    struct Note {
        std::string title;
        std::string body;
        std::int64_t atMs = 0;
        bool daily = false;
    };

    // Where a due notification goes. Empty: the notification service, else the log. Tests set it.
    using Sink = std::function<void(const Note&)>;
    static inline Sink ShowOverride;

    ~DesktopNotifier();

    void Schedule(Note note);
    void Clear();
    // Shows what is due at `nowMs`; returns how many were shown.
    int Poll(std::int64_t nowMs);
    const std::vector<Note>& Scheduled() const { return scheduled; }

    static constexpr std::int64_t DayMs = 24LL * 3600 * 1000;

  private:
    void Show(const Note& note);
    std::vector<Note> scheduled;
    // The service is asked once per run: -1 not yet, 0 absent, 1 answering.
    int service = -1;
};
