/*
 * These tests run the tray item against a private session bus on which FakeDesktop plays the
 * watcher and the host, with both connections pumped from one thread. Cases with a bus go through
 * Item() and Call(), wait with PumpUntil or Settle, then compare what the desktop recorded, what
 * the bus replied and how often the callbacks in counts_ fired. The usual start is ShowRegistered,
 * which needs a watcher with a host before Show can succeed. Hiding gives up the item's bus name,
 * so later calls go to the unique name kept in target_. Two plain cases check the pixel bytes and
 * the bus name format without any bus.
 */
#include "shell/sni/status_notifier.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bus_fixture.h"
#include "shell/app_icon/app_icon.h"
#include "shell/sni/icon_pixmap.h"

namespace ql::sni::test {
namespace {

constexpr char kProps[] = "org.freedesktop.DBus.Properties";

// A pixel is one 32-bit number with alpha in its top byte, and the bytes leave from the top down
// whatever the machine's own byte order: 0x80FF0102 becomes 80 FF 01 02. The second pixel has
// alpha 0 yet keeps its colour bytes, so nothing is premultiplied or cleared on the way.
TEST(IconPixmap, PixelsGoOutAlphaRedGreenBlue) {
    const Pixel pixels[] = {0x80FF0102, 0x00FFFFFF, 0xFF123456};
    EXPECT_EQ(IconPixmapBytes(pixels, 3),
              (std::vector<uint8_t>{0x80, 0xFF, 0x01, 0x02, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x12,
                                    0x34, 0x56}));
}

TEST(ItemBusName, NamesTheProcessesOneItem) {
    EXPECT_EQ(ItemBusName(4321), "org.kde.StatusNotifierItem-4321-1");
}

TEST(StatusNotifierWithoutBus, ConnectsToNothingAndNeverShows) {
    for (const char* address : {"unix:path=/nonexistent/bus", "no address at all", ""}) {
        // The variable stays changed for the rest of the process. BusTest::SetUp sets it again to
        // its own daemon's address, so the bus tests don't depend on running before this one.
        setenv("DBUS_SESSION_BUS_ADDRESS", address, 1);
        StatusNotifier item(ItemActions{});
        EXPECT_FALSE(item.Connect()) << address;
        EXPECT_FALSE(item.Available()) << address;
        EXPECT_FALSE(item.Show()) << address;
        EXPECT_EQ(item.Descriptor(), -1);
        item.Process();  // nothing to do, nothing breaks
    }
}

using StatusNotifierTest = BusTest;

// Only a watcher that has a host to show the item is worth hiding into; one that appears or
// gains a host later is used from then on.
TEST_F(StatusNotifierTest, AvailableOnlyWithAWatcherThatHasAHost) {
    // Connecting succeeds on a bus that has no watcher yet. Settle then gives outstanding messages
    // time to arrive, so that the false below is a settled answer and not just an early one.
    ASSERT_TRUE(Item().Connect());
    Settle();
    EXPECT_FALSE(Item().Available());
    EXPECT_FALSE(Item().Show());

    desktop_->WatcherAppears();
    // The query count shows that the item noticed the new watcher and asked it for a host. The
    // answer is still false, so a watcher alone must not make the item available.
    ASSERT_TRUE(PumpUntil([&] { return desktop_->hostQueries > 0; }));
    Settle();
    EXPECT_FALSE(Item().Available());

    // The property is changed before the signal goes out, so that the item finds a host whether it
    // believes the signal or asks the watcher again.
    desktop_->host = true;
    desktop_->Signal("StatusNotifierHostRegistered");
    ASSERT_TRUE(PumpUntil([&] { return Item().Available(); }));

    desktop_->WatcherGoes();
    ASSERT_TRUE(PumpUntil([&] { return !Item().Available(); }));
    EXPECT_EQ(counts_.lost, 0);  // nothing was shown
}

// A signal from anyone but the watcher does not make a host.
TEST_F(StatusNotifierTest, HostSignalsCountOnlyFromTheWatcher) {
    desktop_->WatcherAppears();
    ASSERT_TRUE(Item().Connect());
    ASSERT_TRUE(PumpUntil([&] { return desktop_->hostQueries > 0; }));
    // A third connection sends a signal with the same path, interface and member as the real one;
    // what differs is the sender, which does not own the watcher's name.
    sd_bus* other = nullptr;
    ASSERT_GE(sd_bus_open_user(&other), 0);
    ASSERT_GE(sd_bus_emit_signal(other, kWatcherPath, kWatcherName, "StatusNotifierHostRegistered", ""), 0);
    // PumpUntil does not drive this connection, so the queued signal has to be pushed out by hand.
    sd_bus_flush(other);
    Settle();
    EXPECT_FALSE(Item().Available());
    sd_bus_flush_close_unref(other);
}

TEST_F(StatusNotifierTest, ShowRegistersTheItemsNameAndHideReleasesIt) {
    ShowRegistered();
    const std::string name = ItemBusName(getpid());
    // Comparing the whole vector also proves that the item registered exactly once.
    EXPECT_EQ(desktop_->registered, std::vector<std::string>{name});
    // The connection that registered must be the one that owns the name, since a host will send
    // its calls to that name.
    EXPECT_EQ(OwnerOf(name), desktop_->sender);
    EXPECT_TRUE(Item().Shown());

    Item().Hide();
    // OwnerOf gives an empty string when the bus reports an error, as it does for a name without
    // an owner, so empty here means the name was released.
    ASSERT_TRUE(PumpUntil([&] { return OwnerOf(name).empty(); }));
    EXPECT_FALSE(Item().Shown());
    EXPECT_EQ(counts_.lost, 0);

    ASSERT_TRUE(Item().Show());  // again, with the same name
    // The list of registrations only grows, so a size of 2 means that the second Show registered
    // afresh.
    ASSERT_TRUE(PumpUntil([&] { return desktop_->registered.size() == 2; }));
    EXPECT_EQ(OwnerOf(name), desktop_->sender);
}

// Reads a text out of a variant. Using signature[0] as the type works because the callers pass
// one-letter signatures, "s" or "o", and sd-bus hands both back as a C string. A wrong type yields
// a bracketed message instead of a value, so the comparison in the test fails and shows why. The
// text is copied, as the pointer belongs to the reply.
std::string ReadText(sd_bus_message* reply, const char* signature) {
    const char* text = nullptr;
    if (sd_bus_message_enter_container(reply, 'v', signature) < 0) return "(not a " + std::string(signature) + ")";
    if (sd_bus_message_read_basic(reply, signature[0], &text) < 0) return "(unreadable)";
    return text;
}

TEST_F(StatusNotifierTest, PropertiesHoldTheTextsAndTheIconInNetworkByteOrder) {
    ShowRegistered();
    const struct {
        const char* name;
        const char* signature;
        const char* value;
    } texts[] = {{"Category", "s", "ApplicationStatus"}, {"Id", "s", "quenlow"},
                 {"Title", "s", "桌面导航"},             {"Status", "s", "Active"},
                 {"IconName", "s", ""},                   {"AttentionIconName", "s", ""},
                 {"OverlayIconName", "s", ""},            {"Menu", "o", "/MenuBar"}};
    for (const auto& t : texts) {
        Answer a;
        Call(&a, kItemPath, kProps, "Get", [&](sd_bus_message* m) {
            return sd_bus_message_append(m, "ss", kItemInterface, t.name);
        });
        // On an error Answered leaves the reply null, so the test has to stop before it reads from
        // it.
        ASSERT_EQ(a.error, "") << t.name;
        EXPECT_EQ(ReadText(a.reply, t.signature), t.value) << t.name;
    }

    Answer isMenu;
    Call(&isMenu, kItemPath, kProps, "Get",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "ss", kItemInterface, "ItemIsMenu"); });
    // sd-bus stores a D-Bus boolean in an int, so a bool would be too small here. Starting at -1
    // keeps an unread value apart from false.
    int flag = -1;
    ASSERT_GE(sd_bus_message_read(isMenu.reply, "v", "b", &flag), 0);
    EXPECT_EQ(flag, 0);

    Answer tooltip;
    Call(&tooltip, kItemPath, kProps, "Get",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "ss", kItemInterface, "ToolTip"); });
    const char* iconName = nullptr;
    const char* title = nullptr;
    const char* description = nullptr;
    // A message is read strictly front to back: first into the variant, then into the struct, past
    // the icon name and the pixmap array, and then to the two texts.
    ASSERT_GE(sd_bus_message_enter_container(tooltip.reply, 'v', "(sa(iiay)ss)"), 0);
    ASSERT_GE(sd_bus_message_enter_container(tooltip.reply, 'r', "sa(iiay)ss"), 0);
    ASSERT_GE(sd_bus_message_read(tooltip.reply, "s", &iconName), 0);
    ASSERT_GE(sd_bus_message_skip(tooltip.reply, "a(iiay)"), 0);
    ASSERT_GE(sd_bus_message_read(tooltip.reply, "ss", &title, &description), 0);
    EXPECT_STREQ(title, "桌面导航");

    Answer pixmaps;
    Call(&pixmaps, kItemPath, kProps, "Get",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "ss", kItemInterface, "IconPixmap"); });
    ASSERT_GE(sd_bus_message_enter_container(pixmaps.reply, 'v', "a(iiay)"), 0);
    ASSERT_GE(sd_bus_message_enter_container(pixmaps.reply, 'a', "(iiay)"), 0);
    std::vector<int32_t> sides;
    // Entering returns 0 at the end of the array, which ends the loop. Each struct must be left
    // again before the next one can be entered.
    while (sd_bus_message_enter_container(pixmaps.reply, 'r', "iiay") > 0) {
        int32_t width = 0;
        int32_t height = 0;
        const void* data = nullptr;
        size_t size = 0;
        ASSERT_GE(sd_bus_message_read(pixmaps.reply, "ii", &width, &height), 0);
        ASSERT_GE(sd_bus_message_read_array(pixmaps.reply, 'y', &data, &size), 0);
        ASSERT_GE(sd_bus_message_exit_container(pixmaps.reply), 0);
        EXPECT_EQ(width, height);
        // The pixmap's width picks the drawn icon to compare with; a size that has no drawing
        // fails the test.
        const AppIconImage* image = nullptr;
        for (const AppIconImage& i : AppIconImages()) {
            if (i.side == width) image = &i;
        }
        ASSERT_NE(image, nullptr) << "no drawn icon of " << width << " pixels";
        const auto* bytes = static_cast<const uint8_t*>(data);
        // The lengths are compared along with the contents: at four bytes a pixel, a 22 pixel icon
        // must bring 22 * 22 * 4 = 1936 bytes. The data pointer refers to memory inside the reply,
        // which lives until the end of the test.
        EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size),
                  IconPixmapBytes(image->pixels, static_cast<size_t>(width) * width));
        sides.push_back(width);
    }
    EXPECT_EQ(sides, (std::vector<int32_t>{16, 22, 24, 32, 48}));
}

TEST_F(StatusNotifierTest, ActivateAndContextMenuActOnlyWhileShown) {
    ShowRegistered();
    target_ = desktop_->sender;  // reachable after hiding too
    Answer activate;
    Call(&activate, kItemPath, kItemInterface, "Activate",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 10, 20); });
    EXPECT_EQ(activate.error, "");
    EXPECT_EQ(counts_.activate, 1);

    Answer menu;
    // The negative y checks that the coordinates reach the callback as signed numbers.
    Call(&menu, kItemPath, kItemInterface, "ContextMenu",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 300, -40); });
    EXPECT_EQ(menu.error, "");
    EXPECT_EQ(counts_.contextMenu, 1);
    EXPECT_EQ(counts_.x, 300);
    EXPECT_EQ(counts_.y, -40);

    // The order of the names matters. SecondaryActivate is called while the item is still shown
    // and must do nothing; Hide then runs just before Activate, so Activate and ContextMenu both
    // arrive at a hidden item. All three are answered without an error, and the counts stay at 1.
    for (const char* method : {"SecondaryActivate", "Activate", "ContextMenu"}) {
        if (std::string(method) == "Activate") Item().Hide();  // a host's late clicks
        Answer late;
        Call(&late, kItemPath, kItemInterface, method,
             [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 1, 1); });
        EXPECT_EQ(late.error, "") << method;
    }
    EXPECT_EQ(counts_.activate, 1);
    EXPECT_EQ(counts_.contextMenu, 1);
}

// One child of the menu's root. The defaulted equality lets a test compare whole vectors, which
// checks the number and order of the entries too.
struct MenuEntry {
    int32_t id;
    std::string label;
    bool enabled;
    bool operator==(const MenuEntry&) const = default;
};

// Unpacks a GetLayout reply of type u(ia{sv}av): the revision, then the root with its id,
// properties and children. If the outer part doesn't have that shape the result is empty, which
// fails the callers' comparisons.
std::vector<MenuEntry> ReadLayout(sd_bus_message* reply) {
    std::vector<MenuEntry> entries;
    uint32_t revision = 0;
    int32_t root = -1;
    if (sd_bus_message_read(reply, "u", &revision) < 0 ||
        sd_bus_message_enter_container(reply, 'r', "ia{sv}av") < 0 ||
        sd_bus_message_read(reply, "i", &root) < 0 || sd_bus_message_skip(reply, "a{sv}") < 0 ||
        sd_bus_message_enter_container(reply, 'a', "v") < 0) {
        return entries;
    }
    while (sd_bus_message_enter_container(reply, 'v', "(ia{sv}av)") > 0) {
        // Menu properties that hold their default value may be left out of a layout, so an entry
        // that doesn't mention "enabled" counts as enabled.
        MenuEntry entry{-1, "", true};
        sd_bus_message_enter_container(reply, 'r', "ia{sv}av");
        sd_bus_message_read(reply, "i", &entry.id);
        sd_bus_message_enter_container(reply, 'a', "{sv}");
        while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
            const char* key = nullptr;
            sd_bus_message_read(reply, "s", &key);
            if (std::string(key) == "label") {
                const char* label = nullptr;
                sd_bus_message_read(reply, "v", "s", &label);
                entry.label = label;
            } else if (std::string(key) == "enabled") {
                int enabled = 1;
                sd_bus_message_read(reply, "v", "b", &enabled);
                entry.enabled = enabled != 0;
            } else {
                // The value of any other property must still be consumed, because sd-bus refuses
                // to leave a dictionary entry that has unread content.
                sd_bus_message_skip(reply, "v");
            }
            sd_bus_message_exit_container(reply);
        }
        // Unwinds in the reverse order of entering: out of the property array, past the entry's
        // own children, out of the struct and out of the variant.
        sd_bus_message_exit_container(reply);
        sd_bus_message_skip(reply, "av");
        sd_bus_message_exit_container(reply);
        sd_bus_message_exit_container(reply);
        entries.push_back(entry);
    }
    return entries;
}

// Writes the four arguments of a menu event: id, kind, a variant and a timestamp. The variant
// takes two values in the call, its type "i" and its content 0. The same sequence serves as the
// whole body of Event and as one struct of EventGroup.
void AppendClick(sd_bus_message* m, int32_t id, const char* kind) {
    sd_bus_message_append(m, "isvu", id, kind, "i", 0, 0u);
}

TEST_F(StatusNotifierTest, MenuOffersPortalAndExitAndActsOnClicks) {
    ShowRegistered();
    // The disabled round comes first and must leave the count at 0; the enabled round then raises
    // it to 1. The counter isn't reset between the two.
    for (const bool enabled : {false, true}) {
        Item().SetPortalEnabled(enabled);
        Answer layout;
        // The arguments ask for the root (0), at unlimited depth (-1), with an empty list of
        // property names, which stands for all properties.
        Call(&layout, kMenuPath, kMenuInterface, "GetLayout",
             [](sd_bus_message* m) { return sd_bus_message_append(m, "iias", 0, -1, 0); });
        ASSERT_EQ(layout.error, "");
        EXPECT_EQ(ReadLayout(layout.reply),
                  (std::vector<MenuEntry>{{kMenuPortal, "产品门户", enabled}, {kMenuExit, "退出", true}}));

        // AppendClick returns nothing while the callback must return an int, hence the comma and
        // the 0.
        Answer click;
        Call(&click, kMenuPath, kMenuInterface, "Event",
             [](sd_bus_message* m) { return AppendClick(m, kMenuPortal, "clicked"), 0; });
        EXPECT_EQ(click.error, "");
        EXPECT_EQ(counts_.portal, enabled ? 1 : 0) << "portal entry enabled: " << enabled;
    }

    Answer hover;
    Call(&hover, kMenuPath, kMenuInterface, "Event",
         [](sd_bus_message* m) { return AppendClick(m, kMenuExit, "hovered"), 0; });
    EXPECT_EQ(counts_.exit, 0);

    // A group acts once per item, and names the ids it does not know.
    Answer group;
    // The group holds exit, 77 and exit again. The exit action must run once, not twice, and the
    // reply must list 77 alone.
    Call(&group, kMenuPath, kMenuInterface, "EventGroup", [](sd_bus_message* m) {
        sd_bus_message_open_container(m, 'a', "(isvu)");
        for (const int32_t id : std::initializer_list<int32_t>{kMenuExit, 77, kMenuExit}) {
            sd_bus_message_open_container(m, 'r', "isvu");
            AppendClick(m, id, "clicked");
            sd_bus_message_close_container(m);
        }
        return sd_bus_message_close_container(m);
    });
    ASSERT_EQ(group.error, "");
    const void* unknown = nullptr;
    size_t size = 0;
    ASSERT_GE(sd_bus_message_read_array(group.reply, 'i', &unknown, &size), 0);
    // The size is in bytes, so this means exactly one id.
    ASSERT_EQ(size, sizeof(int32_t));
    EXPECT_EQ(*static_cast<const int32_t*>(unknown), 77);
    EXPECT_EQ(counts_.exit, 1);
    EXPECT_EQ(counts_.portal, 1);

    // Hidden, the menu does nothing.
    Item().Hide();
    // Hide released the item's name, so the late click has to go to the connection's unique name.
    target_ = desktop_->sender;
    Answer late;
    Call(&late, kMenuPath, kMenuInterface, "Event",
         [](sd_bus_message* m) { return AppendClick(m, kMenuExit, "clicked"), 0; });
    EXPECT_EQ(counts_.exit, 1);
}

// Calls no host would make: each gets an error, nothing acts, and the item carries on.
TEST_F(StatusNotifierTest, MalformedCallsGetErrorsAndChangeNothing) {
    ShowRegistered();
    // With the portal entry enabled, a bad call that slipped through to it would show up in the
    // counts.
    Item().SetPortalEnabled(true);
    using Append = std::function<int(sd_bus_message*)>;
    const struct {
        const char* what;
        const char* path;
        const char* interface;
        const char* member;
        Append append;
    } calls[] = {
        {"Activate with a string", kItemPath, kItemInterface, "Activate",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "s", "x"); }},
        {"Activate without arguments", kItemPath, kItemInterface, "Activate", nullptr},
        {"ContextMenu with three numbers", kItemPath, kItemInterface, "ContextMenu",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "iii", 1, 2, 3); }},
        {"an unknown method", kItemPath, kItemInterface, "Explode", nullptr},
        {"an unknown interface", kItemPath, "org.test.Nothing", "Activate",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 1, 1); }},
        {"an unknown object", "/Elsewhere", kItemInterface, "Activate",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 1, 1); }},
        {"setting a property", kItemPath, kProps, "Set",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "ssv", kItemInterface, "IconName", "s", "x"); }},
        {"an unknown property", kItemPath, kProps, "Get",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "ss", kItemInterface, "Colour"); }},
        {"a layout of an unknown item", kMenuPath, kMenuInterface, "GetLayout",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "iias", 99, -1, 0); }},
        {"a layout without names", kMenuPath, kMenuInterface, "GetLayout",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "ii", 0, -1); }},
        {"a property of an unknown item", kMenuPath, kMenuInterface, "GetProperty",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "is", -3, "label"); }},
        {"an unknown item property", kMenuPath, kMenuInterface, "GetProperty",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "is", kMenuExit, "shortcut"); }},
        {"a click on an unknown item", kMenuPath, kMenuInterface, "Event",
         [](sd_bus_message* m) { return AppendClick(m, 12345, "clicked"), 0; }},
        {"a click without its time", kMenuPath, kMenuInterface, "Event",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "isv", kMenuExit, "clicked", "i", 0); }},
        {"a group of unknown items", kMenuPath, kMenuInterface, "EventGroup",
         [](sd_bus_message* m) {
             // Here no id in the group is known, so the whole call must fail; the mixed group in
             // the test above is answered and merely names the stranger.
             sd_bus_message_open_container(m, 'a', "(isvu)");
             sd_bus_message_open_container(m, 'r', "isvu");
             AppendClick(m, -1, "clicked");
             sd_bus_message_close_container(m);
             return sd_bus_message_close_container(m);
         }},
        {"showing an unknown item", kMenuPath, kMenuInterface, "AboutToShow",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "i", 1000); }},
    };
    for (const auto& c : calls) {
        Answer a;
        Call(&a, c.path, c.interface, c.member, c.append);
        EXPECT_NE(a.error, "") << c.what << " was answered as if it were right";
    }
    // The counts can't go below zero, so a sum of 0 means that none of the callbacks ran.
    EXPECT_EQ(counts_.activate + counts_.contextMenu + counts_.portal + counts_.exit + counts_.lost, 0);
    EXPECT_TRUE(Item().Shown());
    // A correct call after all the bad ones shows that the item still serves its menu, with both
    // entries.
    Answer still;
    Call(&still, kMenuPath, kMenuInterface, "GetLayout",
         [](sd_bus_message* m) { return sd_bus_message_append(m, "iias", 0, -1, 0); });
    EXPECT_EQ(ReadLayout(still.reply).size(), 2u);
}

// A shown item that loses its place brings the dock back (`lost`) and counts as hidden.
TEST_F(StatusNotifierTest, LosingWatcherHostOrBusLosesTheShownItem) {
    // The actions capture the fixture and not the desktop itself, so each one uses the desktop
    // that SetUp has just made for its round.
    const struct {
        const char* what;
        std::function<void()> happen;
    } losses[] = {
        {"the watcher goes away", [this] { desktop_->WatcherGoes(); }},
        {"the last host goes away",
         [this] {
             desktop_->host = false;
             desktop_->Signal("StatusNotifierHostUnregistered");
         }},
        {"the bus goes away", [this] { StopDaemon(); }},
    };
    for (const auto& loss : losses) {
        // gtest has already run SetUp once, so every round first takes that state down and starts
        // a new daemon, desktop and item. The counts are cleared after the old item is gone, so
        // nothing from its end carries over.
        TearDown();
        counts_ = {};
        SetUp();
        ShowRegistered();
        loss.happen();
        ASSERT_TRUE(PumpUntil([&] { return counts_.lost == 1; })) << loss.what;
        EXPECT_FALSE(Item().Shown()) << loss.what;
        EXPECT_FALSE(Item().Available()) << loss.what;
    }
    // This holds for the last row alone, where the daemon was stopped, so that row has to stay at
    // the end of the table.
    EXPECT_FALSE(Item().Connected());  // the last loss closed the connection
}

// Show returns true because the refusal arrives later, as the reply to the registration. The item
// must then report the loss once, count as hidden and give its bus name back.
TEST_F(StatusNotifierTest, RefusedRegistrationLosesTheItem) {
    desktop_->refuse = true;
    desktop_->host = true;
    desktop_->WatcherAppears();
    ASSERT_TRUE(Item().Connect());
    ASSERT_TRUE(PumpUntil([&] { return Item().Available(); }));
    ASSERT_TRUE(Item().Show());
    ASSERT_TRUE(PumpUntil([&] { return counts_.lost == 1; }));
    EXPECT_FALSE(Item().Shown());
    EXPECT_TRUE(PumpUntil([&] { return OwnerOf(ItemBusName(getpid())).empty(); }));  // released
}

}  // namespace
}  // namespace ql::sni::test
