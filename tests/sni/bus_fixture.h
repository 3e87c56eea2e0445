// A session bus of the test's own (a dbus-daemon started for it) and a second connection that
// stands for the desktop: a StatusNotifierWatcher that can gain and lose hosts, refuse items or
// go away, and a client that calls the item. Everything runs on the test's one thread: each
// wait pumps both connections until its condition holds.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "shell/sni/status_notifier.h"

namespace ql::sni::test {

class FakeDesktop {
  public:
    bool host = false;    // what IsStatusNotifierHostRegistered answers
    bool refuse = false;  // RegisterStatusNotifierItem answers with an error
    std::vector<std::string> registered;
    std::string sender;  // the unique name of the last item's connection
    int hostQueries = 0;

    explicit FakeDesktop(sd_bus* bus) : bus_(bus) {}
    ~FakeDesktop() { sd_bus_slot_unref(slot_); }

    void WatcherAppears() {
        ASSERT_GE(sd_bus_add_object_vtable(bus_, &slot_, kWatcherPath, kWatcherName, kVtable, this), 0);
        ASSERT_GE(sd_bus_request_name(bus_, kWatcherName, 0), 0);
    }
    void WatcherGoes() {
        ASSERT_GE(sd_bus_release_name(bus_, kWatcherName), 0);
        slot_ = sd_bus_slot_unref(slot_);
    }
    void Signal(const char* member) {
        ASSERT_GE(sd_bus_emit_signal(bus_, kWatcherPath, kWatcherName, member, ""), 0);
    }

  private:
    static FakeDesktop* Of(void* userdata) { return static_cast<FakeDesktop*>(userdata); }
    static int Register(sd_bus_message* m, void* userdata, sd_bus_error* error) {
        const char* name = nullptr;
        if (sd_bus_message_read(m, "s", &name) < 0) return -EINVAL;
        if (Of(userdata)->refuse) return sd_bus_error_set(error, "org.test.Refused", "refused");
        Of(userdata)->registered.emplace_back(name);
        Of(userdata)->sender = sd_bus_message_get_sender(m);
        return sd_bus_reply_method_return(m, "");
    }
    static int Host(sd_bus*, const char*, const char*, const char*, sd_bus_message* reply,
                    void* userdata, sd_bus_error*) {
        ++Of(userdata)->hostQueries;
        return sd_bus_message_append(reply, "b", static_cast<int>(Of(userdata)->host));
    }
    static constexpr sd_bus_vtable kVtable[] = {
        SD_BUS_VTABLE_START(0),
        SD_BUS_METHOD("RegisterStatusNotifierItem", "s", "", Register, 0),
        SD_BUS_PROPERTY("IsStatusNotifierHostRegistered", "b", Host, 0, 0),
        SD_BUS_SIGNAL("StatusNotifierHostRegistered", "", 0),
        SD_BUS_SIGNAL("StatusNotifierHostUnregistered", "", 0),
        SD_BUS_VTABLE_END};

    sd_bus* bus_;
    sd_bus_slot* slot_ = nullptr;
};

// What a method call brought back: the reply (owned) or the error's name.
struct Answer {
    sd_bus_message* reply = nullptr;
    std::string error;
    bool done = false;
    ~Answer() { sd_bus_message_unref(reply); }
};

struct Counts {
    int activate = 0;
    int contextMenu = 0;
    int32_t x = 0;
    int32_t y = 0;
    int portal = 0;
    int exit = 0;
    int lost = 0;
};

class BusTest : public ::testing::Test {
  protected:
    void SetUp() override {
        int pipeFds[2];
        ASSERT_EQ(pipe(pipeFds), 0);
        daemon_ = fork();
        if (daemon_ == 0) {
            dup2(pipeFds[1], 3);
            const int quiet = open("/dev/null", O_WRONLY);  // its notes on the fd limit
            dup2(quiet, 2);
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nosyslog",
                   "--print-address=3", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeFds[1]);
        std::string address;
        char c = 0;
        while (read(pipeFds[0], &c, 1) == 1 && c != '\n') address += c;
        close(pipeFds[0]);
        ASSERT_FALSE(address.empty()) << "dbus-daemon did not start";
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        ASSERT_GE(sd_bus_open_user(&desk_), 0);
        desktop_ = std::make_unique<FakeDesktop>(desk_);
    }

    void TearDown() override {
        item_.reset();
        desktop_.reset();
        desk_ = sd_bus_flush_close_unref(desk_);
        StopDaemon();
    }

    void StopDaemon() {
        if (daemon_ <= 0) return;
        kill(daemon_, SIGTERM);
        waitpid(daemon_, nullptr, 0);
        daemon_ = 0;
    }

    StatusNotifier& Item() {
        if (!item_) {
            ItemActions actions;
            actions.activate = [this] { ++counts_.activate; };
            actions.contextMenu = [this](int32_t x, int32_t y) {
                ++counts_.contextMenu;
                counts_.x = x;
                counts_.y = y;
            };
            actions.portal = [this] { ++counts_.portal; };
            actions.exit = [this] { ++counts_.exit; };
            actions.lost = [this] { ++counts_.lost; };
            item_ = std::make_unique<StatusNotifier>(actions);
        }
        return *item_;
    }

    // Pumps both connections until `done` holds; false after a generous time.
    bool PumpUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            if (item_) item_->Process();
            while (desk_ != nullptr && sd_bus_process(desk_, nullptr) > 0) {
            }
            if (done()) break;
            pollfd fds[2] = {{item_ ? item_->Descriptor() : -1, item_ ? item_->PollEvents() : short{0}, 0},
                             {sd_bus_get_fd(desk_), static_cast<short>(sd_bus_get_events(desk_)), 0}};
            poll(fds, 2, 10);
        }
        return true;
    }

    // Lets every message in flight arrive: a round trip to the daemon from each side.
    void Settle() {
        Answer a;
        Answer b;
        CallAsync(&a, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping", nullptr);
        ASSERT_TRUE(PumpUntil([&] { return a.done; }));
        CallAsync(&b, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping", nullptr);
        ASSERT_TRUE(PumpUntil([&] { return b.done; }));
    }

    void CallAsync(Answer* answer, const std::string& destination, const char* path, const char* interface,
                   const char* member, const std::function<int(sd_bus_message*)>& append) {
        sd_bus_message* call = nullptr;
        ASSERT_GE(sd_bus_message_new_method_call(desk_, &call, destination.c_str(), path, interface, member), 0);
        if (append) {
            ASSERT_GE(append(call), 0);
        }
        ASSERT_GE(sd_bus_call_async(desk_, nullptr, call, Answered, answer, 0), 0);
        sd_bus_message_unref(call);
    }

    // Calls the item: by its bus name, or by `target_` when set (its connection's unique name,
    // which answers whether the item is shown or not).
    void Call(Answer* answer, const char* path, const char* interface, const char* member,
              const std::function<int(sd_bus_message*)>& append = nullptr) {
        CallAsync(answer, target_.empty() ? ItemBusName(getpid()) : target_, path, interface, member,
                  append);
        ASSERT_TRUE(PumpUntil([&] { return answer->done; })) << member << " was not answered";
    }

    // Makes the watcher with a host known to the item, and the item shown and registered.
    void ShowRegistered() {
        desktop_->host = true;
        desktop_->WatcherAppears();
        Item().Connect();
        ASSERT_TRUE(PumpUntil([&] { return Item().Available(); }));
        ASSERT_TRUE(Item().Show());
        ASSERT_TRUE(PumpUntil([&] { return !desktop_->registered.empty(); }));
    }

    std::string OwnerOf(const std::string& name) {
        sd_bus_error error = SD_BUS_ERROR_NULL;
        sd_bus_message* reply = nullptr;
        std::string owner;
        if (sd_bus_call_method(desk_, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                               "org.freedesktop.DBus", "GetNameOwner", &error, &reply, "s",
                               name.c_str()) >= 0) {
            const char* s = nullptr;
            if (sd_bus_message_read(reply, "s", &s) >= 0) owner = s;
        }
        sd_bus_message_unref(reply);
        sd_bus_error_free(&error);
        return owner;
    }

    sd_bus* desk_ = nullptr;
    std::string target_;
    std::unique_ptr<FakeDesktop> desktop_;
    std::unique_ptr<StatusNotifier> item_;
    Counts counts_;
    pid_t daemon_ = 0;

  private:
    static int Answered(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* answer = static_cast<Answer*>(userdata);
        answer->done = true;
        if (sd_bus_message_is_method_error(m, nullptr)) {
            answer->error = sd_bus_message_get_error(m)->name;
        } else {
            answer->reply = sd_bus_message_ref(m);
        }
        return 0;
    }
};

}  // namespace ql::sni::test
