#include "platform/host/DesktopNotifier.h"

#include "engine/Debug.h"
#include "engine/SharedLibrary.h"

#include <libnotify/notify.h>

#include <algorithm>
#include <cstdlib>

namespace {

// libnotify (and GLib under it), opened when a notification is first due with a session bus there.
constexpr const char* NOTIFY_LIBRARY = "libnotify.so.4";

struct NotifyApi {
    decltype(&notify_init) init = nullptr;
    decltype(&notify_uninit) uninit = nullptr;
    decltype(&notify_is_initted) is_initted = nullptr;
    decltype(&notify_get_server_info) server_info = nullptr;
    decltype(&notify_notification_new) notification_new = nullptr;
    decltype(&notify_notification_show) notification_show = nullptr;
    // GLib's and GObject's, found through libnotify's dependencies.
    decltype(&g_free) free = nullptr;
    decltype(&g_error_free) error_free = nullptr;
    decltype(&g_object_unref) object_unref = nullptr;
    bool Bind(SharedLibrary& lib) {
        return lib.Bind(init, "notify_init") && lib.Bind(uninit, "notify_uninit") &&
               lib.Bind(is_initted, "notify_is_initted") && lib.Bind(server_info, "notify_get_server_info") &&
               lib.Bind(notification_new, "notify_notification_new") &&
               lib.Bind(notification_show, "notify_notification_show") && lib.Bind(free, "g_free") &&
               lib.Bind(error_free, "g_error_free") && lib.Bind(object_unref, "g_object_unref");
    }
};

const NotifyApi* Notify() {
    return SharedLibrary::Load<NotifyApi>(NOTIFY_LIBRARY);
}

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
    if (service != 1) return;
    if (const NotifyApi* api = Notify(); api && api->is_initted()) api->uninit();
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
        const NotifyApi* api = bus && *bus ? Notify() : nullptr;
        if (api && api->init("Tiletrio")) {
            char *name = nullptr, *vendor = nullptr, *version = nullptr, *protocol = nullptr;
            if (api->server_info(&name, &vendor, &version, &protocol)) service = 1;
            api->free(name);
            api->free(vendor);
            api->free(version);
            api->free(protocol);
            if (service == 0) api->uninit();
        }
        if (service == 0) Debug::Log("[DesktopHost] no notification service: notifications are logged");
    }
    if (service == 1) {
        const NotifyApi* api = Notify();
        NotifyNotification* popup =
            api->notification_new(title.c_str(), body.c_str(), "org.tiletrio.Tiletrio");
        GError* error = nullptr;
        bool shown = api->notification_show(popup, &error);
        api->object_unref(popup);
        if (shown) {
            Debug::Log("[DesktopHost] notification shown: " + title);
            return;
        }
        Debug::LogWarning(std::string("[DesktopHost] the notification service refused a notification (") +
                          (error && error->message ? error->message : "unknown error") + ")");
        if (error) api->error_free(error);
    }
    Debug::Log("[DesktopHost] notification due: " + title + " - " + body);
}
