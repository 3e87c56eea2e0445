/*
 * Serves a fixed menu of a root with two items, portal and exit, as a D-Bus object through sd-bus.
 * Attach registers the method table with this object as its user data, and sd-bus then calls the
 * handlers through the Call template. Replies about the items take their properties from
 * PropertiesOf, so the layout and the property queries agree. Clicks from single and grouped
 * events meet in Clicked, which decides whether an action runs. SetPortalEnabled changes the one
 * property that varies and announces it with a new revision.
 */
#include "shell/sni/dbus_menu.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace ql::sni {
namespace {

// One menu property and its value: `text` counts for type 's' and `flag` for 'b', the other being
// ignored. The strings are not owned, so they must outlive the list.
struct Property {
    const char* name;
    char type;  // 's' or 'b'
    const char* text;
    bool flag;
};

// The gate for ids that come from the bus. A new item has to be added here, in PropertiesOf, in
// the child list of AppendLayout and in the default list of GetGroupProperties.
bool KnownId(int32_t id) {
    return id == kMenuRoot || id == kMenuPortal || id == kMenuExit;
}

// Built anew on each call, so the portal's enabled state is the one passed in. Callers let only
// known ids through, which leaves the default case as a fallback.
std::vector<Property> PropertiesOf(int32_t id, bool portalEnabled) {
    switch (id) {
        case kMenuRoot:
            return {{"children-display", 's', "submenu", false}};
        case kMenuPortal:
            return {{"label", 's', kMenuPortalLabel, false}, {"enabled", 'b', nullptr, portalEnabled}};
        case kMenuExit:
            return {{"label", 's', kMenuExitLabel, false}, {"enabled", 'b', nullptr, true}};
        default:
            return {};
    }
}

int UnknownId(sd_bus_error* error, int32_t id) {
    return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "No menu item %d", id);
}

// An array of strings from the message; names asked for, none meaning all.
int ReadStrings(sd_bus_message* m, std::vector<std::string>* out) {
    // Reading gives 0 at the end of the array and a negative value on failure, so the two are told
    // apart after the loop. The strings point into the message and are copied.
    int r = sd_bus_message_enter_container(m, 'a', "s");
    if (r < 0) return r;
    const char* s = nullptr;
    while ((r = sd_bus_message_read(m, "s", &s)) > 0) out->emplace_back(s);
    if (r < 0) return r;
    return sd_bus_message_exit_container(m);
}

int ReadIds(sd_bus_message* m, std::vector<int32_t>* out) {
    const void* data = nullptr;
    size_t size = 0;
    const int r = sd_bus_message_read_array(m, 'i', &data, &size);
    if (r < 0) return r;
    const auto* ids = static_cast<const int32_t*>(data);
    // The array lies inside the message and its size is in bytes, hence the division and the copy:
    // 12 bytes are three ids.
    out->assign(ids, ids + size / sizeof(int32_t));
    return 0;
}

bool Wanted(const std::vector<std::string>& names, const char* name) {
    if (names.empty()) return true;
    for (const std::string& n : names) {
        if (n == name) return true;
    }
    return false;
}

int AppendValue(sd_bus_message* reply, const Property& p) {
    // For "v" sd-bus expects the signature of the content first, then the content itself.
    if (p.type == 's') return sd_bus_message_append(reply, "v", "s", p.text);
    // sd-bus reads a 'b' argument as an int, not as a bool.
    return sd_bus_message_append(reply, "v", "b", static_cast<int>(p.flag));
}

// a{sv}: the item's properties that are asked for.
int AppendProperties(sd_bus_message* reply, int32_t id, bool portalEnabled,
                     const std::vector<std::string>& names) {
    int r = sd_bus_message_open_container(reply, 'a', "{sv}");
    for (const Property& p : PropertiesOf(id, portalEnabled)) {
        if (r < 0) return r;
        // Skipped before the entry is opened, so a property that was not asked for leaves nothing
        // half written in the reply.
        if (!Wanted(names, p.name)) continue;
        r = sd_bus_message_open_container(reply, 'e', "sv");
        if (r >= 0) r = sd_bus_message_append(reply, "s", p.name);
        if (r >= 0) r = AppendValue(reply, p);
        if (r >= 0) r = sd_bus_message_close_container(reply);
    }
    if (r < 0) return r;
    return sd_bus_message_close_container(reply);
}

// (ia{sv}av): the item and, `depth` levels deep (-1: all), its children.
int AppendLayout(sd_bus_message* reply, int32_t id, int32_t depth, bool portalEnabled,
                 const std::vector<std::string>& names) {
    // The containers must be opened and closed in exactly this nesting to match the signature.
    // Once a step fails, r stays negative and the later steps are passed over.
    int r = sd_bus_message_open_container(reply, 'r', "ia{sv}av");
    if (r >= 0) r = sd_bus_message_append(reply, "i", id);
    if (r >= 0) r = AppendProperties(reply, id, portalEnabled, names);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "v");
    // Only the root has children, which ends the recursion after one level whatever the depth.
    // From the root, depth 1 calls the children with 0, and -1 calls them with -2, which still
    // counts as unlimited. At depth 0 the child array is still written, but empty.
    if (id == kMenuRoot && depth != 0) {
        for (const int32_t child : {kMenuPortal, kMenuExit}) {
            // The children travel as an array of variants, so each structure needs a variant
            // around it.
            if (r >= 0) r = sd_bus_message_open_container(reply, 'v', "(ia{sv}av)");
            if (r >= 0) r = AppendLayout(reply, child, depth - 1, portalEnabled, names);
            if (r >= 0) r = sd_bus_message_close_container(reply);
        }
    }
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r < 0) return r;
    return sd_bus_message_close_container(reply);
}

DbusMenu* MenuOf(void* userdata) {
    return static_cast<DbusMenu*>(userdata);
}

// Makes a plain function, as sd-bus needs for a callback, out of a member function. The handler is
// a template argument, so each method gets its own instance and no lookup by name is needed.
template <int (DbusMenu::*handler)(sd_bus_message*, sd_bus_error*)>
int Call(sd_bus_message* m, void* userdata, sd_bus_error* error) {
    return (MenuOf(userdata)->*handler)(m, error);
}

// Answers all four properties by name. They are declared constant in the table, so their values
// must not come to depend on the menu's state.
int ConstantProperty(sd_bus*, const char*, const char*, const char* property,
                     sd_bus_message* reply, void*, sd_bus_error*) {
    if (std::strcmp(property, "Version") == 0) return sd_bus_message_append(reply, "u", 3u);
    if (std::strcmp(property, "TextDirection") == 0) return sd_bus_message_append(reply, "s", "ltr");
    if (std::strcmp(property, "Status") == 0) return sd_bus_message_append(reply, "s", "normal");
    // The 0 is the element count: an empty array of strings.
    return sd_bus_message_append(reply, "as", 0);  // IconThemePath
}

// sd-bus refers to this table for as long as the object is registered, so it has static storage.
// Each input signature has to fit what its handler reads, and each output signature what it
// appends. Of the signals declared, this code emits LayoutUpdated.
const sd_bus_vtable kMenuVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("GetLayout", "iias", "u(ia{sv}av)", Call<&DbusMenu::GetLayout>,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetGroupProperties", "aias", "a(ia{sv})", Call<&DbusMenu::GetGroupProperties>,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("GetProperty", "is", "v", Call<&DbusMenu::GetProperty>,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Event", "isvu", "", Call<&DbusMenu::Event>, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("EventGroup", "a(isvu)", "ai", Call<&DbusMenu::EventGroup>,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShow", "i", "b", Call<&DbusMenu::AboutToShow>,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AboutToShowGroup", "ai", "aiai", Call<&DbusMenu::AboutToShowGroup>,
                  SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_PROPERTY("Version", "u", ConstantProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("TextDirection", "s", ConstantProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("Status", "s", ConstantProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_PROPERTY("IconThemePath", "as", ConstantProperty, 0, SD_BUS_VTABLE_PROPERTY_CONST),
    SD_BUS_SIGNAL("ItemsPropertiesUpdated", "a(ia{sv})a(ias)", 0),
    SD_BUS_SIGNAL("LayoutUpdated", "ui", 0),
    SD_BUS_SIGNAL("ItemActivationRequested", "iu", 0),
    SD_BUS_VTABLE_END};

}  // namespace

// The registration carries a pointer to this object, so it has to go before the object does.
DbusMenu::~DbusMenu() {
    Attach(nullptr);
}

bool DbusMenu::Attach(sd_bus* bus) {
    // Dropping the slot removes an earlier registration, so Attach can be called again for another
    // bus. The unref returns null, which leaves slot_ empty when no new bus follows. No reference
    // to the bus is taken here.
    slot_ = sd_bus_slot_unref(slot_);
    bus_ = bus;
    if (bus == nullptr) return true;
    return sd_bus_add_object_vtable(bus, &slot_, kMenuPath, kMenuInterface, kMenuVtable, this) >= 0;
}

void DbusMenu::SetPortalEnabled(bool enabled) {
    // An unchanged state raises no revision, so menu hosts are not made to fetch the layout again
    // for nothing.
    if (enabled == portalEnabled_) return;
    portalEnabled_ = enabled;
    // Raised before the signal, so that the signal and the next GetLayout name the same revision.
    // It also counts while no bus is attached.
    ++revision_;
    if (bus_ != nullptr) {
        sd_bus_emit_signal(bus_, kMenuPath, kMenuInterface, "LayoutUpdated", "ui", revision_,
                           static_cast<int32_t>(kMenuRoot));
    }
}

// Arguments are read in the order of the signature: parent, depth, then property names. All are
// read before the id is checked, so a malformed message gives its own error.
int DbusMenu::GetLayout(sd_bus_message* call, sd_bus_error* error) {
    int32_t parent = 0;
    int32_t depth = 0;
    int r = sd_bus_message_read(call, "ii", &parent, &depth);
    if (r < 0) return r;
    std::vector<std::string> names;
    if ((r = ReadStrings(call, &names)) < 0) return r;
    if (!KnownId(parent)) return UnknownId(error, parent);

    sd_bus_message* reply = nullptr;
    r = sd_bus_message_new_method_return(call, &reply);
    if (r >= 0) r = sd_bus_message_append(reply, "u", revision_);
    if (r >= 0) r = AppendLayout(reply, parent, depth, portalEnabled_, names);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    // Also reached when the reply could not be made: unref accepts null. Sending with a null bus
    // uses the one the message belongs to.
    sd_bus_message_unref(reply);
    return r;
}

int DbusMenu::GetGroupProperties(sd_bus_message* call, sd_bus_error*) {
    std::vector<int32_t> ids;
    std::vector<std::string> names;
    int r = ReadIds(call, &ids);
    if (r >= 0) r = ReadStrings(call, &names);
    if (r < 0) return r;
    // An empty list of ids asks for every item, as an empty list of names asks for every property.
    if (ids.empty()) ids = {kMenuRoot, kMenuPortal, kMenuExit};
    std::set<int32_t> listed;

    sd_bus_message* reply = nullptr;
    r = sd_bus_message_new_method_return(call, &reply);
    if (r >= 0) r = sd_bus_message_open_container(reply, 'a', "(ia{sv})");
    for (const int32_t id : ids) {
        if (r < 0) break;
        // The insert fails for an id already listed, so asking for the exit item twice gives one
        // entry.
        if (!KnownId(id) || !listed.insert(id).second) continue;  // unknown ids are left out
        r = sd_bus_message_open_container(reply, 'r', "ia{sv}");
        if (r >= 0) r = sd_bus_message_append(reply, "i", id);
        if (r >= 0) r = AppendProperties(reply, id, portalEnabled_, names);
        if (r >= 0) r = sd_bus_message_close_container(reply);
    }
    if (r >= 0) r = sd_bus_message_close_container(reply);
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

int DbusMenu::GetProperty(sd_bus_message* call, sd_bus_error* error) {
    int32_t id = 0;
    const char* name = nullptr;
    const int r = sd_bus_message_read(call, "is", &id, &name);
    if (r < 0) return r;
    if (!KnownId(id)) return UnknownId(error, id);
    for (const Property& p : PropertiesOf(id, portalEnabled_)) {
        // Here an absent property is an error, whereas GetLayout and GetGroupProperties silently
        // leave it out.
        if (std::strcmp(p.name, name) != 0) continue;
        sd_bus_message* reply = nullptr;
        int s = sd_bus_message_new_method_return(call, &reply);
        if (s >= 0) s = AppendValue(reply, p);
        if (s >= 0) s = sd_bus_send(nullptr, reply, nullptr);
        sd_bus_message_unref(reply);
        return s;
    }
    return sd_bus_error_setf(error, SD_BUS_ERROR_INVALID_ARGS, "Menu item %d has no property %s",
                             id, name);
}

// The one place where a click becomes an action. Nothing happens while live_ is false, for the
// root, or for an action that is not set. The portal's state is tested again because a host may
// send a click for an item it should show as disabled.
void DbusMenu::Clicked(int32_t id) {
    if (!live_) return;
    if (id == kMenuPortal && portalEnabled_ && actions_.portal) actions_.portal();
    if (id == kMenuExit && actions_.exit) actions_.exit();
}

int DbusMenu::Event(sd_bus_message* call, sd_bus_error* error) {
    int32_t id = 0;
    const char* kind = nullptr;
    // Only the id and the kind matter; the event's data and timestamp stay unread.
    const int r = sd_bus_message_read(call, "is", &id, &kind);
    if (r < 0) return r;
    if (!KnownId(id)) return UnknownId(error, id);
    // The reply goes first: the action may end the program.
    const int s = sd_bus_reply_method_return(call, "");
    // Other kinds of event are answered and otherwise ignored. The click counts even if the reply
    // could not be sent.
    if (std::strcmp(kind, "clicked") == 0) Clicked(id);
    return s;
}

// Each item acts at most once per group, however often the group names it.
int DbusMenu::EventGroup(sd_bus_message* call, sd_bus_error* error) {
    std::vector<int32_t> clicked;
    std::vector<int32_t> unknown;
    size_t events = 0;
    int r = sd_bus_message_enter_container(call, 'a', "(isvu)");
    // Entering gives 1 for a further event and 0 at the end of the array, so a normal end leaves r
    // at 0 and passes the checks below.
    while (r >= 0 && (r = sd_bus_message_enter_container(call, 'r', "isvu")) > 0) {
        int32_t id = 0;
        const char* kind = nullptr;
        r = sd_bus_message_read(call, "is", &id, &kind);
        // The variant and the timestamp have to be skipped, as a structure cannot be left with
        // unread members.
        if (r >= 0) r = sd_bus_message_skip(call, "vu");
        if (r >= 0) r = sd_bus_message_exit_container(call);
        if (r < 0) break;
        ++events;
        if (!KnownId(id)) {
            unknown.push_back(id);
        } else if (std::strcmp(kind, "clicked") == 0 &&
                   std::find(clicked.begin(), clicked.end(), id) == clicked.end()) {
            clicked.push_back(id);
        }
    }
    if (r >= 0) r = sd_bus_message_exit_container(call);
    if (r < 0) return r;
    // Of two events with one unknown id, the other still acts and the reply lists the unknown one;
    // with both unknown the call fails. An empty group is no error and gets an empty list.
    if (events > 0 && unknown.size() == events) {
        return sd_bus_error_set(error, SD_BUS_ERROR_INVALID_ARGS, "No such menu items");
    }
    sd_bus_message* reply = nullptr;
    r = sd_bus_message_new_method_return(call, &reply);
    if (r >= 0) {
        r = sd_bus_message_append_array(reply, 'i', unknown.data(), unknown.size() * sizeof(int32_t));
    }
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    // Runs after the reply is sent, since an action may end the program, and in the order in which
    // the items were first clicked.
    for (const int32_t id : clicked) Clicked(id);
    return r;
}

int DbusMenu::AboutToShow(sd_bus_message* call, sd_bus_error* error) {
    int32_t id = 0;
    const int r = sd_bus_message_read(call, "i", &id);
    if (r < 0) return r;
    if (!KnownId(id)) return UnknownId(error, id);
    return sd_bus_reply_method_return(call, "b", 0);  // the layout never changes on showing
}

// Unlike EventGroup this never fails for unknown ids, even if all are: they come back in the
// second array, repeated if they were asked for repeatedly.
int DbusMenu::AboutToShowGroup(sd_bus_message* call, sd_bus_error*) {
    std::vector<int32_t> ids;
    int r = ReadIds(call, &ids);
    if (r < 0) return r;
    std::vector<int32_t> unknown;
    for (const int32_t id : ids) {
        if (!KnownId(id)) unknown.push_back(id);
    }
    sd_bus_message* reply = nullptr;
    r = sd_bus_message_new_method_return(call, &reply);
    // Both arrays must be present, in this order, even when empty.
    if (r >= 0) r = sd_bus_message_append_array(reply, 'i', nullptr, 0);  // no updates needed
    if (r >= 0) {
        r = sd_bus_message_append_array(reply, 'i', unknown.data(), unknown.size() * sizeof(int32_t));
    }
    if (r >= 0) r = sd_bus_send(nullptr, reply, nullptr);
    sd_bus_message_unref(reply);
    return r;
}

}  // namespace ql::sni
