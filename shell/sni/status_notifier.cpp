/*
 * Publishes a tray item on the session bus and keeps its state in step with the watcher's. Connect
 * exports the item and its menu, subscribes to signals and asks who owns the watcher's name.
 * Answers arrive in Process, pass through a callback that casts userdata back to the
 * StatusNotifier, and start the next step: owner, then host, and after Show the name and the
 * registration. The queries and requests keep their slots in fields, and releasing a slot cancels
 * its callback. A refusal or a lost connection hides the item and calls lost.
 */
#include "shell/sni/status_notifier.h"

#include <unistd.h>

#include <cstring>

#include "shell/app_icon/app_icon.h"
#include "shell/sni/icon_pixmap.h"

namespace ql::sni {
namespace {

constexpr char kBusName[] = "org.freedesktop.DBus";
constexpr char kBusPath[] = "/org/freedesktop/DBus";
constexpr char kWatcherInterface[] = "org.kde.StatusNotifierWatcher";
constexpr uint32_t kDoNotQueue = 4;  // RequestName: fail rather than wait for the name
constexpr uint32_t kPrimaryOwner = 1;
constexpr uint32_t kAlreadyOwner = 4;
// Messages handled per wake-up, so that a flood on the bus cannot starve the window.
constexpr int kMessagesPerProcess = 64;

// The arg0 filter leaves out the owner changes of all other names, which would otherwise wake the
// loop whenever a client connects or leaves.
constexpr char kOwnerMatch[] =
    "type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
    "interface='org.freedesktop.DBus',member='NameOwnerChanged',"
    "arg0='org.kde.StatusNotifierWatcher'";
// No sender is named here, so other clients' signals can match too; OnWatcherSignal compares the
// sender with the known owner.
constexpr char kWatcherMatch[] =
    "type='signal',path='/StatusNotifierWatcher',interface='org.kde.StatusNotifierWatcher'";

StatusNotifier* ItemOf(void* userdata) {
    return static_cast<StatusNotifier*>(userdata);
}

int TextProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                 void*, sd_bus_error*) {
    static constexpr struct {
        const char* name;
        const char* value;
    } kTexts[] = {{"Category", "ApplicationStatus"}, {"Id", kItemId}, {"Title", kItemTitle},
                  {"Status", "Active"}};
    for (const auto& text : kTexts) {
        if (std::strcmp(property, text.name) == 0) return sd_bus_message_append(reply, "s", text.value);
    }
    return sd_bus_message_append(reply, "s", "");  // the icon names: only pixmaps are given
}

// a(iiay): the application icon at every drawn size, or no picture at all.
int AppendPixmaps(sd_bus_message* reply, bool withIcon) {
    int r = sd_bus_message_open_container(reply, 'a', "(iiay)");
    if (withIcon) {
        for (const AppIconImage& image : AppIconImages()) {
            if (r < 0) return r;
            // The cast widens side before the multiplication, so the pixel count is worked out in
            // size_t: a side of 48 gives 2304 pixels and 9216 bytes.
            const std::vector<uint8_t> bytes =
                IconPixmapBytes(image.pixels, static_cast<size_t>(image.side) * image.side);
            r = sd_bus_message_open_container(reply, 'r', "iiay");
            if (r >= 0) r = sd_bus_message_append(reply, "ii", image.side, image.side);
            if (r >= 0) r = sd_bus_message_append_array(reply, 'y', bytes.data(), bytes.size());
            if (r >= 0) r = sd_bus_message_close_container(reply);
        }
    }
    if (r < 0) return r;
    return sd_bus_message_close_container(reply);
}

int PixmapProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                   void*, sd_bus_error*) {
    // The overlay and attention pixmaps share this getter and get an empty array.
    return AppendPixmaps(reply, std::strcmp(property, "IconPixmap") == 0);
}

// (sa(iiay)ss): no icon of its own, the title, no description.
int ToolTipProperty(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply, void*,
                    sd_bus_error*) {
    int r = sd_bus_message_open_container(reply, 'r', "sa(iiay)ss");
    if (r >= 0) r = sd_bus_message_append(reply, "s", "");
    if (r >= 0) r = AppendPixmaps(reply, false);
    if (r >= 0) r = sd_bus_message_append(reply, "ss", kItemTitle, "");
    if (r < 0) return r;
    return sd_bus_message_close_container(reply);
}

int OtherProperty(sd_bus*, const char*, const char*, const char* property, sd_bus_message* reply,
                  void*, sd_bus_error*) {
    if (std::strcmp(property, "Menu") == 0) return sd_bus_message_append(reply, "o", kMenuPath);
    if (std::strcmp(property, "ItemIsMenu") == 0) return sd_bus_message_append(reply, "b", 0);
    return sd_bus_message_append(reply, "i", 0);  // WindowId: no window to name
}

int ItemMethod(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    return ItemOf(userdata)->OnItemMethod(m, error);
}

constexpr uint64_t kConst = SD_BUS_VTABLE_PROPERTY_CONST;

// sd-bus keeps a pointer to this table, so it must outlive the exported object. The offsets are 0,
// so the callbacks' userdata is the StatusNotifier itself.
const sd_bus_vtable kItemVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_PROPERTY("Category", "s", TextProperty, 0, kConst),
    SD_BUS_PROPERTY("Id", "s", TextProperty, 0, kConst),
    SD_BUS_PROPERTY("Title", "s", TextProperty, 0, kConst),
    SD_BUS_PROPERTY("Status", "s", TextProperty, 0, kConst),
    SD_BUS_PROPERTY("WindowId", "i", OtherProperty, 0, kConst),
    SD_BUS_PROPERTY("IconName", "s", TextProperty, 0, kConst),
    SD_BUS_PROPERTY("IconPixmap", "a(iiay)", PixmapProperty, 0, kConst),
    SD_BUS_PROPERTY("OverlayIconName", "s", TextProperty, 0, kConst),
    SD_BUS_PROPERTY("OverlayIconPixmap", "a(iiay)", PixmapProperty, 0, kConst),
    SD_BUS_PROPERTY("AttentionIconName", "s", TextProperty, 0, kConst),
    SD_BUS_PROPERTY("AttentionIconPixmap", "a(iiay)", PixmapProperty, 0, kConst),
    SD_BUS_PROPERTY("AttentionMovieName", "s", TextProperty, 0, kConst),
    SD_BUS_PROPERTY("ToolTip", "(sa(iiay)ss)", ToolTipProperty, 0, kConst),
    SD_BUS_PROPERTY("ItemIsMenu", "b", OtherProperty, 0, kConst),
    SD_BUS_PROPERTY("Menu", "o", OtherProperty, 0, kConst),
    SD_BUS_METHOD("ContextMenu", "ii", "", ItemMethod, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Activate", "ii", "", ItemMethod, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("SecondaryActivate", "ii", "", ItemMethod, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Scroll", "is", "", ItemMethod, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_SIGNAL("NewTitle", "", 0),
    SD_BUS_SIGNAL("NewIcon", "", 0),
    SD_BUS_SIGNAL("NewAttentionIcon", "", 0),
    SD_BUS_SIGNAL("NewOverlayIcon", "", 0),
    SD_BUS_SIGNAL("NewToolTip", "", 0),
    SD_BUS_SIGNAL("NewStatus", "s", 0),
    SD_BUS_VTABLE_END};

int WatcherOwnerSignal(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return ItemOf(userdata)->OnWatcherOwner(m);
}
int WatcherSignal(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return ItemOf(userdata)->OnWatcherSignal(m);
}
int HostReply(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return ItemOf(userdata)->OnHostQuery(m);
}
int NameReply(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return ItemOf(userdata)->OnNameRequest(m);
}
int RegistrationReply(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return ItemOf(userdata)->OnRegistration(m);
}

int OwnerReply(sd_bus_message* m, void* userdata, sd_bus_error*) {
    return ItemOf(userdata)->OnOwnerReply(m);
}

// Unreferencing a slot drops its match, object or pending callback. The result is null, also for a
// null slot, so assigning it back clears the field.
sd_bus_slot* Release(sd_bus_slot* slot) {
    return sd_bus_slot_unref(slot);
}

}  // namespace

std::string ItemBusName(int pid) {
    return "org.kde.StatusNotifierItem-" + std::to_string(pid) + "-1";
}

// The menu's lambdas look up actions_ through this at click time, so emptying actions_ in the
// destructor silences them too.
StatusNotifier::StatusNotifier(ItemActions actions)
    : actions_(std::move(actions)),
      menu_(MenuActions{[this] {
                            if (actions_.portal) actions_.portal();
                        },
                        [this] {
                            if (actions_.exit) actions_.exit();
                        }}),
      name_(ItemBusName(getpid())) {}

StatusNotifier::~StatusNotifier() {
    // Emptied first: Disconnect would otherwise call lost for a shown item during destruction.
    actions_ = {};
    Disconnect();
}

bool StatusNotifier::Connect() {
    if (bus_ != nullptr) return true;
    if (sd_bus_open_user(&bus_) < 0) {
        bus_ = nullptr;
        return false;
    }
    int r = sd_bus_add_object_vtable(bus_, &itemSlot_, kItemPath, kItemInterface, kItemVtable, this);
    if (r >= 0 && !menu_.Attach(bus_)) r = -1;
    if (r >= 0) r = sd_bus_add_match_async(bus_, &ownerMatch_, kOwnerMatch, WatcherOwnerSignal, nullptr, this);
    if (r >= 0) r = sd_bus_add_match_async(bus_, &hostMatch_, kWatcherMatch, WatcherSignal, nullptr, this);
    if (r < 0) {
        Disconnect();
        return false;
    }
    // Asked after the matches are queued: the bus handles one client's messages in order, so a
    // watcher that changes after the answer is still signalled.
    QueryWatcherOwner();
    return true;
}

bool StatusNotifier::Available() const {
    return bus_ != nullptr && !watcherOwner_.empty() && hostRegistered_;
}

// Sends the name request and returns true before any answer. OnNameRequest goes on to register the
// item, and a refusal comes back through Lose.
bool StatusNotifier::Show() {
    if (shown_) return true;
    if (!Available()) return false;
    nameRequest_ = Release(nameRequest_);
    registration_ = Release(registration_);
    if (sd_bus_call_method_async(bus_, &nameRequest_, kBusName, kBusPath, kBusName, "RequestName",
                                 NameReply, this, "su", name_.c_str(), kDoNotQueue) < 0) {
        return false;
    }
    shown_ = true;
    menu_.SetLive(true);
    return true;
}

void StatusNotifier::Hide() {
    if (!shown_) return;
    shown_ = false;
    menu_.SetLive(false);
    // Without this, a late name answer would go on to register the hidden item with the watcher.
    nameRequest_ = Release(nameRequest_);
    registration_ = Release(registration_);
    // The watcher drops an item whose name goes away.
    sd_bus_call_method_async(bus_, nullptr, kBusName, kBusPath, kBusName, "ReleaseName", nullptr,
                             nullptr, "s", name_.c_str());
}

// Hides before calling lost, so the callback finds Shown false; an item that is not shown calls
// nothing.
void StatusNotifier::Lose() {
    if (!shown_) return;
    Hide();
    if (actions_.lost) actions_.lost();
}

int StatusNotifier::Descriptor() const {
    return bus_ != nullptr ? sd_bus_get_fd(bus_) : -1;
}

short StatusNotifier::PollEvents() const {
    const int events = bus_ != nullptr ? sd_bus_get_events(bus_) : 0;
    return static_cast<short>(events > 0 ? events : 0);
}

// sd-bus gives 0 when messages are already queued, as can happen when Process stops at its limit;
// the deadline is then past and the loop comes straight back.
std::optional<int64_t> StatusNotifier::Deadline() const {
    uint64_t usec = 0;
    if (bus_ == nullptr || sd_bus_get_timeout(bus_, &usec) < 0 || usec == UINT64_MAX) {
        return std::nullopt;
    }
    // Rounded up so that the loop does not wake before the timeout is due: 1500 microseconds
    // become 2 ms.
    return static_cast<int64_t>((usec + 999) / 1000);
}

void StatusNotifier::Process() {
    for (int i = 0; bus_ != nullptr && i < kMessagesPerProcess; ++i) {
        const int r = sd_bus_process(bus_, nullptr);
        if (r < 0) {
            Disconnect();
            return;
        }
        if (r == 0) break;
    }
    if (bus_ != nullptr && sd_bus_is_open(bus_) <= 0) Disconnect();
}

// Also clears up after a Connect that failed halfway, since Release takes null slots. Remembers
// shown_ first, because lost is called last, when Connected and Available already read false.
void StatusNotifier::Disconnect() {
    const bool wasShown = shown_;
    shown_ = false;
    menu_.SetLive(false);
    for (sd_bus_slot** slot : {&itemSlot_, &ownerMatch_, &hostMatch_, &ownerQuery_, &hostQuery_,
                               &nameRequest_, &registration_}) {
        *slot = Release(*slot);
    }
    // The menu's object goes while the connection still exists; closing then tries to write what
    // is queued, such as a ReleaseName from Hide.
    menu_.Attach(nullptr);
    bus_ = sd_bus_flush_close_unref(bus_);
    watcherOwner_.clear();
    hostRegistered_ = false;
    if (wasShown && actions_.lost) actions_.lost();
}

// SecondaryActivate and Scroll are answered but have no action, and their arguments go unread. For
// the other two, arguments that cannot be read return the error, which sd-bus sends back to the
// caller.
int StatusNotifier::OnItemMethod(sd_bus_message* call, sd_bus_error*) {
    const char* member = sd_bus_message_get_member(call);
    int32_t x = 0;
    int32_t y = 0;
    const bool atPoint = std::strcmp(member, "Activate") == 0 || std::strcmp(member, "ContextMenu") == 0;
    if (atPoint) {
        const int r = sd_bus_message_read(call, "ii", &x, &y);
        if (r < 0) return r;
    }
    // The reply goes first: the action may end the program. An item that is not shown (a host's
    // late click) does nothing.
    const int r = sd_bus_reply_method_return(call, "");
    if (!shown_) return r;
    if (std::strcmp(member, "Activate") == 0 && actions_.activate) actions_.activate();
    if (std::strcmp(member, "ContextMenu") == 0 && actions_.contextMenu) actions_.contextMenu(x, y);
    return r;
}

void StatusNotifier::QueryWatcherOwner() {
    ownerQuery_ = Release(ownerQuery_);
    sd_bus_call_method_async(bus_, &ownerQuery_, kBusName, kBusPath, kBusName, "GetNameOwner",
                             OwnerReply, this, "s", kWatcherName);
}

// GetNameOwner's answer: the owner, or the error that there is none.
int StatusNotifier::OnOwnerReply(sd_bus_message* reply) {
    const char* owner = nullptr;
    if (sd_bus_message_is_method_error(reply, nullptr) ||
        sd_bus_message_read(reply, "s", &owner) < 0) {
        WatcherChanged("");
    } else {
        WatcherChanged(owner);
    }
    return 0;
}

// NameOwnerChanged: the name, its old owner and its new one (empty when it went away).
int StatusNotifier::OnWatcherOwner(sd_bus_message* message) {
    const char* name = nullptr;
    const char* oldOwner = nullptr;
    const char* newOwner = nullptr;
    if (sd_bus_message_read(message, "sss", &name, &oldOwner, &newOwner) < 0) return 0;
    if (std::strcmp(name, kWatcherName) == 0) WatcherChanged(newOwner);
    return 0;
}

// Both the first query and the signal end here, so a repeated owner is ignored rather than taking
// a shown item down. When one watcher replaces another, say :1.57 after :1.20, a shown item is
// lost and the new owner is then asked for its hosts.
void StatusNotifier::WatcherChanged(const std::string& owner) {
    if (owner == watcherOwner_) return;
    watcherOwner_ = owner;
    // Cleared before Lose, so that a Show called from lost fails instead of registering with a
    // watcher whose hosts are unknown.
    hostRegistered_ = false;
    hostQuery_ = Release(hostQuery_);
    Lose();  // a shown item was registered with the watcher that went
    if (!owner.empty()) QueryHost();
}

int StatusNotifier::OnWatcherSignal(sd_bus_message* message) {
    const char* sender = sd_bus_message_get_sender(message);
    if (sender == nullptr || watcherOwner_.empty() || watcherOwner_ != sender) return 0;
    if (sd_bus_message_is_signal(message, kWatcherInterface, "StatusNotifierHostRegistered")) {
        hostRegistered_ = true;
        hostQuery_ = Release(hostQuery_);  // an older answer would be stale
    } else if (sd_bus_message_is_signal(message, kWatcherInterface,
                                        "StatusNotifierHostUnregistered")) {
        // hostRegistered_ keeps its value until the answer; if that reports no host, OnHostQuery
        // loses the item.
        QueryHost();  // other hosts may remain
    }
    return 0;
}

// Addressed to the unique name, so that the watcher known now answers and not a successor.
// Releasing the earlier query leaves one answer to wait for.
void StatusNotifier::QueryHost() {
    hostQuery_ = Release(hostQuery_);
    sd_bus_call_method_async(bus_, &hostQuery_, watcherOwner_.c_str(), kWatcherPath,
                             "org.freedesktop.DBus.Properties", "Get", HostReply, this, "ss",
                             kWatcherInterface, "IsStatusNotifierHostRegistered");
}

int StatusNotifier::OnHostQuery(sd_bus_message* reply) {
    int registered = 0;
    // An error leaves registered at 0, so a watcher that does not answer counts as having no host.
    if (!sd_bus_message_is_method_error(reply, nullptr) &&
        sd_bus_message_read(reply, "v", "b", &registered) < 0) {
        registered = 0;  // an answer of another type counts as none
    }
    hostRegistered_ = registered != 0;
    if (!hostRegistered_) Lose();
    return 0;
}

// Second step of Show. It runs only while the item is shown, since Hide and Disconnect release
// this request's slot, so watcherOwner_ is still the watcher that Show found: a change would have
// gone through Lose.
int StatusNotifier::OnNameRequest(sd_bus_message* reply) {
    uint32_t result = 0;
    if (sd_bus_message_is_method_error(reply, nullptr) ||
        sd_bus_message_read(reply, "u", &result) < 0 ||
        (result != kPrimaryOwner && result != kAlreadyOwner)) {
        Lose();
        return 0;
    }
    registration_ = Release(registration_);
    if (sd_bus_call_method_async(bus_, &registration_, watcherOwner_.c_str(), kWatcherPath,
                                 kWatcherInterface, "RegisterStatusNotifierItem",
                                 RegistrationReply, this, "s", name_.c_str()) < 0) {
        Lose();
    }
    return 0;
}

// Success needs nothing more, as shown_ has been true since Show; a refusal hides the item and
// gives the name back.
int StatusNotifier::OnRegistration(sd_bus_message* reply) {
    if (sd_bus_message_is_method_error(reply, nullptr)) Lose();
    return 0;
}

}  // namespace ql::sni
