// Runs the quenlow-render program as a user would and reads back what it wrote. Every run is a
// process of its own: the engine starts once per process.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "engine/image/png_import.h"
#include "engine/image/raw_image.h"

namespace ql {

struct ToolRun {
    int status = -1;
    std::string errors;  // standard error
};

inline std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs the tool in `workDir` with `arguments`; standard error is kept in `workDir`/stderr.txt.
// A run that waits on something instead of ending is stopped after two minutes (status 124).
inline ToolRun RunRender(const std::vector<std::string>& arguments, const std::string& workDir) {
    const std::string errorsPath = workDir + "stderr.txt";
    std::string command =
        "cd " + ShellQuote(workDir) + " && timeout 120 " + ShellQuote(QL_RENDER_EXE);
    for (const std::string& argument : arguments) command += " " + ShellQuote(argument);
    command += " >/dev/null 2>" + ShellQuote(errorsPath);
    ToolRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errorsPath, std::ios::binary);
    run.errors.assign(std::istreambuf_iterator<char>(in), {});
    std::filesystem::remove(errorsPath);
    return run;
}

// A decoded PNG as 0xAARRGGBB words, top row first.
struct Picture {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;
};

inline std::optional<Picture> ReadPicture(const std::string& path) {
    std::FILE* stream = std::fopen(path.c_str(), "rb");
    if (stream == nullptr) return std::nullopt;
    RawImage* image = RawImageLoadPng(stream);
    std::fclose(stream);
    if (image == nullptr) return std::nullopt;
    Picture picture;
    picture.width = image->width;
    picture.height = image->height;
    for (int32_t y = 0; y < image->height; ++y) {
        const uint8_t* row = image->pixels + static_cast<size_t>(y) * image->rowStride;
        for (int32_t x = 0; x < image->width; ++x) {
            const uint8_t* p = row + static_cast<size_t>(x) * image->channels;
            const uint32_t alpha = image->channels == 4 ? p[3] : 255;
            picture.pixels.push_back(alpha << 24 | uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 |
                                     p[2]);
        }
    }
    RawImageRelease(image);
    return picture;
}

// Every file below `folder` whose name ends in one of the endings.
inline std::vector<std::string> FilesEndingIn(const std::string& folder,
                                              const std::vector<std::string>& endings) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        for (const std::string& ending : endings) {
            if (name.size() >= ending.size() &&
                name.compare(name.size() - ending.size(), ending.size(), ending) == 0) {
                found.push_back(entry.path().string());
            }
        }
    }
    return found;
}

// Files the tool leaves only while it writes: the temporary files of its pictures and texts.
inline std::vector<std::string> TemporaryFiles(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

}  // namespace ql
