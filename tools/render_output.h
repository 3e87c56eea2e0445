// The renderer's files: folders checked before a run, pictures written whole or not at all.
#pragma once

#include <cstdint>
#include <string>

namespace ql {

// Creates `folder` when it is missing and proves that a file can be made in it. False with a
// reason in `error` otherwise.
bool RenderPrepareFolder(const std::string& folder, std::string* error);

// Writes width × height straight-alpha 0xAARRGGBB pixels, top row first, as an 8-bit RGBA PNG.
// The file is written beside `path` under a temporary name and renamed into place, so a failed
// write leaves no partial picture (and keeps an older file of that name as it was).
bool RenderWritePng(const std::string& path, const uint32_t* pixels, int32_t width,
                    int32_t height, std::string* error);

// `folder` and `name` joined with one separator.
std::string RenderJoinPath(const std::string& folder, const std::string& name);

}  // namespace ql
