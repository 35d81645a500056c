#include "platform/host/DesktopNotifier.h"

#include "engine/Debug.h"

#include <libnotify/notify.h>

#include <algorithm>
#include <cstdlib>

namespace {

// Titles and texts come from the game's tables; a control character would only garble a popup.
std::string Printable(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text)
        out.push_back(c < 0x20 || c == 0x7f ? ' ' : static_cast<char>(c));
    return out;
}

} // namespace

DesktopNotifier::~DesktopNotifier() {
    if (service == 1 && notify_is_initted()) notify_uninit();
}

void DesktopNotifier::Schedule(Note note) {
    Debug::Log("[DesktopHost] notification at " + std::to_string(note.atMs) + " ms" +
               (note.daily ? " (daily)" : "") + ": " + Printable(note.title) + " - " + Printable(note.body));
    scheduled.push_back(std::move(note));
}

void DesktopNotifier::Clear() {
    if (!scheduled.empty()) Debug::Log("[DesktopHost] notifications cleared");
    scheduled.clear();
}

int DesktopNotifier::Poll(std::int64_t nowMs) {
    std::vector<Note> due;
    for (auto it = scheduled.begin(); it != scheduled.end();) {
        if (it->atMs > nowMs) {
            ++it;
            continue;
        }
        due.push_back(*it);
        if (it->daily) {
            // A game away for days shows a daily reminder once, then keeps its time of day.
            while (it->atMs <= nowMs)
                it->atMs += DayMs;
            ++it;
        } else {
            it = scheduled.erase(it);
        }
    }
    for (const Note& note : due)
        Show(note);
    return static_cast<int>(due.size());
}

void DesktopNotifier::Show(const Note& note) {
    if (ShowOverride) {
        ShowOverride(note);
        return;
    }
    const std::string title = Printable(note.title);
    const std::string body = Printable(note.body);
    if (service < 0) {
        // Without a session bus GLib would try to start one; a desktop without it only logs.
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        service = 0;
        if (bus && *bus && notify_init("Tiletrio")) {
            char *name = nullptr, *vendor = nullptr, *version = nullptr, *spec = nullptr;
            if (notify_get_server_info(&name, &vendor, &version, &spec)) service = 1;
            g_free(name);
            g_free(vendor);
            g_free(version);
            g_free(spec);
            if (service == 0) notify_uninit();
        }
        if (service == 0) Debug::Log("[DesktopHost] no notification service: notifications are logged");
    }
    if (service == 1) {
        NotifyNotification* popup =
            notify_notification_new(title.c_str(), body.c_str(), "org.tiletrio.Tiletrio");
        GError* error = nullptr;
        bool shown = notify_notification_show(popup, &error);
        g_object_unref(popup);
        if (shown) {
            Debug::Log("[DesktopHost] notification shown: " + title);
            return;
        }
        Debug::LogWarning(std::string("[DesktopHost] the notification service refused a notification (") +
                          (error && error->message ? error->message : "unknown error") + ")");
        if (error) g_error_free(error);
    }
    Debug::Log("[DesktopHost] notification due: " + title + " - " + body);
}
