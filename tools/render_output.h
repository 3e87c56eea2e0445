// The renderer's files: every place checked before a run, pictures and texts written whole or
// not at all, and nothing but a regular file ever replaced or emptied.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace ql {

// A folder the run may write into: an existing writable folder, or one that can be made in its
// nearest existing ancestor. Nothing is created. False with a reason in `error`.
bool RenderCheckFolder(const std::string& folder, std::string* error);

// Makes the folder (and its missing ancestors) once the run is accepted.
bool RenderCreateFolder(const std::string& folder, std::string* error);

// A file the run may replace: missing, or a regular file (not a symbolic link, a FIFO, a device,
// a socket or a folder). False with a reason in `error`.
bool RenderCheckTarget(const std::string& path, std::string* error);

// Writes width × height straight-alpha 0xAARRGGBB pixels, top row first, as an 8-bit RGBA PNG.
// The file is written beside `path` under a fresh temporary name ("<path>.tmp-" and random
// letters), created exclusively without following a link, and renamed into place only when
// `path` is still missing or a regular file; a failed write leaves no partial picture (and keeps
// an older file of that name as it was).
bool RenderWritePng(const std::string& path, const uint32_t* pixels, int32_t width, int32_t height,
                    std::string* error);

// The same for a text file.
bool RenderWriteText(const std::string& path, std::string_view text, std::string* error);

// Opens a log for writing, created or emptied, never waiting: only a missing or regular file is
// opened (not through a symbolic link), so a FIFO without a reader is refused at once. Null with
// a reason in `error`.
std::FILE* RenderOpenLog(const std::string& path, std::string* error);

// `folder` and `name` joined with one separator.
std::string RenderJoinPath(const std::string& folder, const std::string& name);

// What tells the temporary files of a write to `path` apart: "<path>.tmp-".
std::string RenderTemporaryPrefix(const std::string& path);

}  // namespace ql
