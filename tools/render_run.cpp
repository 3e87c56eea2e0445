/*
 * Plays one list of timed pointer, tray and shot actions against the dock on a headless host and
 * writes the pictures out. Output places are checked before the session exists, so a refusal at
 * that stage leaves the disk as it was. The session then starts the host, makes the folders, opens
 * the log and steps the host, handing over the actions due before each step and saving frames
 * after it. A failed picture does not stop the run: it sets a flag that Finish turns into the exit
 * status. PluginLog keeps its state in statics because the launch override is a plain function.
 */
#include "tools/render_run.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "dock/config.h"
#include "dock/context.h"
#include "shell/headless/headless_host.h"
#include "dock/launch.h"
#include "dock/paths.h"
#include "dock/scale.h"
#include "engine/runtime/engine.h"
#include "tools/contact_sheet.h"
#include "tools/render_output.h"
#include "tools/skin_report.h"

namespace ql {
namespace {

// RunScript works out the time of the coming step by adding this to the host's clock, so it has to
// stay equal to the period by which the host really advances.
constexpr uint32_t kStep = HeadlessHost::kPumpPeriodMs;
// Without a script the rest shot waits for the rising animation, but never longer than this.
constexpr uint32_t kRestWaitLimit = 10'000;

// One line on standard error under the program's name. It changes no state, so the caller still
// has to return or set failed_.
void Complain(const std::string& text) {
    std::fprintf(stderr, "quenlow-render: %s\n", text.c_str());
}

// Where clicks go unless the run is asked to launch: into the --plugin-log file when there is
// one, else nowhere. DockLaunch's override is a plain function, so the open log and the host
// whose tray and portal requests go in with the launches live here for the run.
class PluginLog {
  public:
    // Until a stream is given here, Launch, CatchUp and Close do nothing and report success, which
    // is how a run without --plugin-log drops its clicks.
    static void Use(std::FILE* stream) { stream_ = stream; }
    // The host is borrowed, not owned. Close clears the pointer, and Finish calls Close while the
    // session still holds the host.
    static void Watch(const HeadlessHost* host) { host_ = host; }

    // Copies the host's new tray, menu and portal requests into the log.
    static void CatchUp() {
        if (stream_ == nullptr || host_ == nullptr) return;
        const std::vector<std::string>& record = host_->Record();
        // seen_ moves past lines that are not logged as well, so each line of the record is looked
        // at once however often this is called.
        for (; seen_ < record.size(); ++seen_) {
            const std::string& line = record[seen_];
            // "tray" is matched as a prefix, so every record line that begins with it is taken,
            // while the other three must be the whole line.
            if (line.rfind("tray", 0) == 0 || line == "menu" || line == "portal" || line == "end") {
                Write(line);
            }
        }
    }

    // Stands in for the real launch: icon number 3 becomes the line "3" and no program is started.
    // The result is 0 with or without a log.
    static int32_t Launch(int32_t iconNumber) {
        if (stream_ == nullptr) return 0;
        // Requests the host recorded before this click go in first, so the log keeps the order in
        // which things happened.
        CatchUp();
        Write(std::to_string(iconNumber));
        return 0;
    }

    // False when any line could not be written.
    static bool Close() {
        // A run without a log has nothing that could fail, so Finish does not count it as an
        // error.
        if (stream_ == nullptr) return true;
        // Picks up requests recorded since the last step or action, before the result is worked
        // out, so that a failure to write them counts too.
        CatchUp();
        const bool ok = !failed_ && std::fclose(stream_) == 0;
        stream_ = nullptr;
        host_ = nullptr;
        return ok;
    }

  private:
    static void Write(const std::string& line) {
        // Flushed line by line, so a full disk shows up here and the lines so far can be read
        // while the run goes on. The failure is remembered, not returned, because the launch
        // override has no use for it.
        if (std::fprintf(stream_, "%s\n", line.c_str()) < 0 || std::fflush(stream_) != 0) {
            failed_ = true;
        }
    }

    static inline std::FILE* stream_ = nullptr;
    static inline const HeadlessHost* host_ = nullptr;
    // Index of the first line of the host's record that CatchUp has not looked at yet.
    static inline size_t seen_ = 0;
    static inline bool failed_ = false;
};

// A bare file name has no parent part and means the current folder: "sheet.png" gives ".",
// "out/sheet.png" gives "out". An empty result would read as "no folder needed" in
// CreateOutputFolders.
std::string ParentFolder(const std::string& path) {
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

bool AnyShot(const std::vector<RenderAction>& actions) {
    // An empty list counts as having a shot, because such a run takes the "rest" shot by itself.
    return actions.empty() ||
           std::any_of(actions.begin(), actions.end(),
                       [](const RenderAction& a) { return a.kind == RenderActionKind::Shot; });
}

// The files a run may replace in the frames folder: the numbered frames and their index.
bool CheckFramesFolder(const std::string& folder, std::string* culprit, std::string* error) {
    std::error_code code;
    // A folder that is still to be made cannot be listed. With the error code passed in, that
    // gives an empty loop instead of an exception, and the check passes.
    for (const auto& entry : std::filesystem::directory_iterator(folder, code)) {
        const std::string name = entry.path().filename().string();
        const bool frame = name.rfind("frame_", 0) == 0 && name.size() > 4 &&
                           name.compare(name.size() - 4, 4, ".png") == 0;
        // Other names in the folder are ignored, since a run does not write them.
        // "frame_00012.png" is checked, "notes.png" is not.
        if ((frame || name == "frames.txt") && !RenderCheckTarget(entry.path().string(), error)) {
            *culprit = entry.path().string();
            return false;
        }
    }
    return true;
}

// The folders and files a run writes, checked before the dock starts: nothing is written
// before every check has passed.
bool PrepareOutputs(const RenderOptions& options, const std::vector<RenderAction>& actions) {
    std::string error;
    const bool anyShot = AnyShot(actions);
    // A contact sheet is built from shots alone, so a script without any would leave it empty.
    // That is refused here, before the dock starts.
    if (!options.sheetPath.empty() && !anyShot) {
        Complain("--sheet " + options.sheetPath + ": the script takes no shot");
        return false;
    }
    // A script without shots writes nothing into the --out folder, so the folder is not examined
    // then.
    if (anyShot && !RenderCheckFolder(options.outDir, &error)) {
        Complain("--out " + options.outDir + ": " + error);
        return false;
    }
    // Each shot's file is tested under the same joined name that Shoot uses later. If one naming
    // changes, the other has to follow.
    for (const RenderAction& action : actions) {
        if (action.kind != RenderActionKind::Shot) continue;
        const std::string path = RenderJoinPath(options.outDir, action.name + ".png");
        if (!RenderCheckTarget(path, &error)) {
            Complain("--out " + options.outDir + ": " + path + ": " + error);
            return false;
        }
    }
    // The loop above sees no shots in an empty list, so the picture of the automatic shot is
    // checked by its fixed name.
    if (actions.empty() && !RenderCheckTarget(RenderJoinPath(options.outDir, "rest.png"), &error)) {
        Complain("--out " + options.outDir + ": rest.png: " + error);
        return false;
    }
    if (!options.framesDir.empty()) {
        std::string culprit;
        if (!RenderCheckFolder(options.framesDir, &error) ||
            !CheckFramesFolder(options.framesDir, &culprit, &error)) {
            // culprit is set only when one file inside the folder was refused. When the folder
            // itself was, the message names just the option's value.
            Complain("--frames " + options.framesDir + ": " +
                     (culprit.empty() ? "" : culprit + ": ") + error);
            return false;
        }
    }
    if (!options.sheetPath.empty()) {
        std::error_code code;
        // Tested ahead of the general target check so that a folder given by mistake gets a
        // message about the file name that is wanted.
        if (std::filesystem::is_directory(options.sheetPath, code)) {
            Complain("--sheet " + options.sheetPath + ": a folder, not a file name");
            return false;
        }
        if (!RenderCheckFolder(ParentFolder(options.sheetPath), &error) ||
            !RenderCheckTarget(options.sheetPath, &error)) {
            Complain("--sheet " + options.sheetPath + ": " + error);
            return false;
        }
    }
    // The log's folder may be missing at this point, as long as it can be made.
    // CreateOutputFolders makes it before OpenPluginLog opens the file.
    if (!options.pluginLog.empty() &&
        (!RenderCheckFolder(ParentFolder(options.pluginLog), &error) ||
         !RenderCheckTarget(options.pluginLog, &error))) {
        Complain("--plugin-log " + options.pluginLog + ": " + error);
        return false;
    }
    return true;
}

// Makes the missing folders, the first thing a run writes once every check has passed.
bool CreateOutputFolders(const RenderOptions& options, const std::vector<RenderAction>& actions) {
    // An empty string marks a folder this run does not need, and the loop skips it. The option's
    // name travels along so that a failure can be reported against what the user typed.
    const std::pair<const char*, std::string> folders[] = {
        {"--out", AnyShot(actions) ? options.outDir : ""},
        {"--frames", options.framesDir},
        {"--sheet", options.sheetPath.empty() ? "" : ParentFolder(options.sheetPath)},
        {"--plugin-log", options.pluginLog.empty() ? "" : ParentFolder(options.pluginLog)},
    };
    for (const auto& [option, folder] : folders) {
        std::string error;
        if (!folder.empty() && !RenderCreateFolder(folder, &error)) {
            Complain(std::string(option) + " " + folder + ": " + error);
            return false;
        }
    }
    return true;
}

// Holds the state of one run. The options and the action list are kept by reference and must
// outlive it. Run is called once, since the counters and flags are not reset.
class Session {
  public:
    Session(const RenderOptions& options, const std::vector<RenderAction>& actions)
        : options_(options),
          actions_(actions),
          host_(options.workArea.value_or(HeadlessHost::kDefaultWorkArea)) {}

    // The order matters: the skin folder, launch override, present observer and scale are in place
    // before Start, so they already apply to whatever the dock does while starting.
    int Run() {
        DockOverrideExecutableDirectory(options_.skinDir);
        // Nothing is launched unless the run is asked to: clicks go to the log, or nowhere.
        if (!options_.launch) DockSetLaunchOverride(&PluginLog::Launch);
        // The observer just raises a flag. The picture is written later by WriteFrameIfPresented,
        // after the host's step has returned, so several presents within one step give one frame
        // file.
        host_.SetPresentObserver([this](const Rect16&) { presented_ = true; });
        ScaleSetOverride(options_.scaleQuarters);
        if (!host_.Start()) {
            Complain("the engine did not start");
            return kRenderFailed;
        }
        ReportSkinProblems();
        // The window size is taken once the host has started. The sheet's layout and every picture
        // written afterwards rely on these two values.
        width_ = DockConfigInstance().windowWidth;
        height_ = DockConfigInstance().windowHeight;
        // The sheet's size is judged first because it can still refuse the run before anything is
        // created. The log comes last, as its folder may have just been made.
        if (!PrepareSheet() || !CreateOutputFolders(options_, actions_) || !OpenPluginLog()) {
            return kRenderBadInput;
        }
        // Saves what was presented during Start, which would otherwise be merged with the frame of
        // the first step.
        WriteFrameIfPresented();
        if (actions_.empty()) {
            RunToRest();
        } else {
            RunScript();
        }
        return Finish();
    }

  private:
    // The first write of a run, once every check has passed.
    bool OpenPluginLog() {
        if (options_.pluginLog.empty()) return true;
        std::string error;
        std::FILE* stream = RenderOpenLog(options_.pluginLog, &error);
        if (stream == nullptr) {
            Complain("--plugin-log " + options_.pluginLog + ": " + error);
            return false;
        }
        PluginLog::Use(stream);
        PluginLog::Watch(&host_);
        return true;
    }

    // Lays out the sheet for every shot the script asks for, before any is taken, so that a sheet
    // that is too large is refused early and not after a long run.
    bool PrepareSheet() {
        if (options_.sheetPath.empty()) return true;
        std::vector<std::string> labels;
        for (const RenderAction& action : ShotList()) {
            labels.push_back(ContactSheetLabel(action.name, action.time));
        }
        // The size is computed from the labels alone, ahead of the constructor, so an oversized
        // sheet is turned down before it is built.
        if (ContactSheet::PixelCount(labels, width_, height_) > kSheetMaxPixels) {
            Complain("--sheet " + options_.sheetPath + ": " + std::to_string(labels.size()) +
                     " shots of " + std::to_string(width_) + " x " + std::to_string(height_) +
                     " make a sheet above " + std::to_string(kSheetMaxPixels) + " pixels");
            return false;
        }
        sheet_ = std::make_unique<ContactSheet>(labels, width_, height_);
        return true;
    }

    // The shots in script order. Shoot numbers its cells by counting in the same order, so a
    // cell's place matches the label laid out for it here.
    std::vector<RenderAction> ShotList() const {
        if (actions_.empty()) {
            RenderAction rest;
            rest.kind = RenderActionKind::Shot;
            rest.name = "rest";
            rest.time = kRestWaitLimit;  // the widest label the shot can get
            return {rest};
        }
        std::vector<RenderAction> shots;
        for (const RenderAction& action : actions_) {
            if (action.kind == RenderActionKind::Shot) shots.push_back(action);
        }
        return shots;
    }

    // Steps until the dock has left both the Starting and the Rising state. If it ends early or
    // the wait limit is reached, the shot is still taken, showing the frame as it is then.
    void RunToRest() {
        while (host_.Now() < kRestWaitLimit && !host_.Ended()) {
            const DockState state = DockContextInstance().state;
            if (state != Starting && state != Rising) break;
            Step();
        }
        Shoot("rest", host_.Now());
    }

    // Pointer and tray actions of time T are posted before the first pump step at or after T;
    // a shot of time T shows the frame as it stands after the last step at or before T. On a
    // step's own time both meet: the shot shows what the actions of its time did.
    void RunScript() {
        // Two cursors walk the same list, one for the input and one for the shots, each passing
        // over the other's kind. Both stop at the first action that lies too late, which is right
        // only because the list is sorted by time.
        size_t post = 0;
        size_t shot = 0;
        // Shots due before the first step show the frame the dock had right after starting.
        TakeShotsBefore(kStep, &shot);
        while ((post < actions_.size() || shot < actions_.size()) && !host_.Ended()) {
            // If the period were 10 ms and the clock stood at 20, this would be 30. A move at 25
            // is then posted before the step to 30, while a shot at 25 was already taken after the
            // step to 20 and does not show that move.
            const uint32_t stepTime = host_.Now() + kStep;
            lastStepTime_ = stepTime;
            for (; post < actions_.size() && actions_[post].time <= stepTime; ++post) {
                if (actions_[post].kind != RenderActionKind::Shot) Perform(actions_[post]);
            }
            Step();
            TakeShotsBefore(stepTime + kStep, &shot);
        }
        size_t skipped = 0;
        // The loop can stop early when the program ends. An action counts as skipped when the
        // cursor for its own kind had not reached it.
        for (size_t i = 0; i < actions_.size(); ++i) {
            const bool isShot = actions_[i].kind == RenderActionKind::Shot;
            if (i >= (isShot ? shot : post)) ++skipped;
        }
        if (skipped > 0) {
            Complain("the program ended at " + std::to_string(lastStepTime_) + " ms; " +
                     std::to_string(skipped) + " later actions were not run");
        }
    }

    // Takes the shots of time below `limit` that are still due.
    void TakeShotsBefore(uint32_t limit, size_t* shot) {
        // The limit itself is excluded: a shot at exactly the next step's time has to wait for
        // that step. The cursor is kept by the caller, so no shot is taken twice.
        for (; *shot < actions_.size() && actions_[*shot].time < limit; ++*shot) {
            const RenderAction& action = actions_[*shot];
            if (action.kind == RenderActionKind::Shot) Shoot(action.name, action.time);
        }
    }

    void Perform(const RenderAction& action) {
        switch (action.kind) {
            case RenderActionKind::Move: host_.PointerMove(action.x, action.y); break;
            case RenderActionKind::Down: host_.PointerDown(action.x, action.y); break;
            case RenderActionKind::Up: host_.PointerUp(action.x, action.y); break;
            case RenderActionKind::SecondaryDown: host_.SecondaryDown(action.x, action.y); break;
            case RenderActionKind::TrayLeft: host_.TrayLeftPress(); break;
            case RenderActionKind::TrayRight: host_.TrayRightPress(); break;
            case RenderActionKind::MenuPortal: host_.MenuPortal(); break;
            case RenderActionKind::MenuExit: host_.MenuExit(); break;
            case RenderActionKind::Shot: break;
        }
        // An action may make the host record a request at once. Logging it here keeps it ahead of
        // what the next step adds.
        PluginLog::CatchUp();
    }

    void Step() {
        host_.Step();
        PluginLog::CatchUp();
        WriteFrameIfPresented();
    }

    void WriteFrameIfPresented() {
        // Steps that presented nothing add no file, so the frame numbers have no gaps but their
        // times may lie several steps apart.
        if (!presented_) return;
        presented_ = false;
        if (options_.framesDir.empty()) return;
        char name[32];
        std::snprintf(name, sizeof name, "frame_%05u.png", frameCount_);
        Write(RenderJoinPath(options_.framesDir, name));
        // Pushed together with the count, even after a failed write, so that entry i is the time
        // of the frame numbered i. WriteFrameIndex rebuilds the names from that.
        frameTimes_.push_back(host_.Now());
        ++frameCount_;
    }

    void Shoot(const std::string& name, uint32_t time) {
        Write(RenderJoinPath(options_.outDir, name + ".png"));
        // The label is made from the real time here, while for "rest" the layout assumed the
        // longest wait. The cell is therefore wide enough.
        if (sheet_) {
            sheet_->Place(shotCount_, EngineFrameView(), ContactSheetLabel(name, time));
        }
        ++shotCount_;
    }

    void Write(const std::string& path) {
        std::string error;
        if (!RenderWritePng(path, EngineFrameView(), width_, height_, &error)) {
            Complain(path + ": " + error);
            // The run carries on after a failed picture, so one bad write does not cost the
            // remaining shots.
            failed_ = true;
        }
    }

    // One line per frame, its file name and the host's time in milliseconds. It is written even
    // when no frame was presented, and is then empty.
    bool WriteFrameIndex() {
        const std::string path = RenderJoinPath(options_.framesDir, "frames.txt");
        std::string index;
        char line[48];
        for (uint32_t i = 0; i < frameTimes_.size(); ++i) {
            std::snprintf(line, sizeof line, "frame_%05u.png %u\n", i, frameTimes_[i]);
            index += line;
        }
        std::string error;
        if (RenderWriteText(path, index, &error)) return true;
        Complain(path + ": " + error);
        return false;
    }

    // Writes what can be known only at the end. Each part is tried even if an earlier one failed,
    // so all failures are reported and the status covers the whole run.
    int Finish() {
        if (sheet_) {
            std::string error;
            // The height is asked for the shots really taken, so a script cut short by the
            // program's end does not leave rows for the missing ones.
            if (!RenderWritePng(options_.sheetPath, sheet_->Pixels().data(), sheet_->Width(),
                                sheet_->HeightFor(shotCount_), &error)) {
                Complain(options_.sheetPath + ": " + error);
                failed_ = true;
            }
        }
        if (!options_.framesDir.empty() && !WriteFrameIndex()) failed_ = true;
        if (!PluginLog::Close()) {
            Complain(options_.pluginLog + ": cannot write");
            failed_ = true;
        }
        // Restored after the log is closed. A launch arriving between the two finds no stream and
        // does nothing.
        DockSetLaunchOverride(nullptr);
        return failed_ ? kRenderFailed : kRenderOk;
    }

    const RenderOptions& options_;
    const std::vector<RenderAction>& actions_;
    HeadlessHost host_;
    std::unique_ptr<ContactSheet> sheet_;
    int32_t width_ = 0;
    int32_t height_ = 0;
    bool presented_ = false;
    bool failed_ = false;
    uint32_t lastStepTime_ = 0;
    uint32_t frameCount_ = 0;
    size_t shotCount_ = 0;
    std::vector<uint32_t> frameTimes_;
};

}  // namespace

int RenderRun(const RenderOptions& options, const std::vector<RenderAction>& actions) {
    // Returns before a Session, and with it the host, is built.
    if (!PrepareOutputs(options, actions)) return kRenderBadInput;
    Session session(options, actions);
    return session.Run();
}

}  // namespace ql
