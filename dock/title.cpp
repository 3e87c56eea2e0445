// The hovered icon's title: the platform draws the text into a 32-bit buffer, which becomes an
// on/off mask, grown by a pixel, haloed in black and topped with the white text.
#include "dock/title.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "dock/config.h"
#include "dock/context.h"
#include "dock/geometry.h"
#include "dock/row_drawing.h"
#include "dock/text_render.h"
#include "engine/foundation/memory.h"
#include "engine/raster/blit.h"
#include "engine/raster/effects.h"
#include "engine/runtime/timers.h"
#include "engine/scene/layer.h"

namespace ql {

namespace {

constexpr uint8_t kDilateRadius = 1;
constexpr uint8_t kHaloRadius = 3;

// The text buffer seen as a Surface that does not own its pixels.
Surface TextBufferView(uint32_t* bits, int32_t width, int32_t height) {
    Surface view{};
    view.pixels = bits;
    view.width = static_cast<int16_t>(width);
    view.height = static_cast<int16_t>(height);
    view.opacity = 255;
    view.blendMode = BlendAlpha;
    view.filter = FilterNearest;
    return view;
}

// Titles already rendered, by their text: the pointer goes back and forth over the same few
// icons, and the mask, the dilation and the halo cost far more than copying their result. A few
// hundred kilobytes at most, held apart from the engine's Surfaces.
struct RenderedTitle {
    std::string text;
    std::vector<uint32_t> mask;  // the text buffer
    std::vector<Pixel> image;    // the Text Layer's Surface
};

constexpr size_t kRenderedTitlesKept = 16;
std::vector<RenderedTitle> g_rendered;  // oldest first

// Brings back the title rendered for `text` into the text buffer and the layer's Surface of
// the same size; false when there is none.
bool RestoreRenderedTitle(const char* text, uint32_t* bits, Surface* layer) {
    const size_t pixels = static_cast<size_t>(layer->width) * static_cast<size_t>(layer->height);
    for (RenderedTitle& t : g_rendered) {
        if (t.text != text || t.image.size() != pixels) continue;
        std::copy(t.mask.begin(), t.mask.end(), bits);
        Surface image = TextBufferView(t.image.data(), layer->width, layer->height);
        image.blendMode = BlendCopy;
        SurfaceBlit(layer, &image, nullptr, nullptr);
        return true;
    }
    return false;
}

void KeepRenderedTitle(const char* text, const uint32_t* bits, const Surface* layer) {
    const size_t pixels = static_cast<size_t>(layer->width) * static_cast<size_t>(layer->height);
    if (g_rendered.size() == kRenderedTitlesKept) g_rendered.erase(g_rendered.begin());
    g_rendered.push_back({text, std::vector<uint32_t>(bits, bits + pixels),
                          std::vector<Pixel>(layer->pixels, layer->pixels + pixels)});
}

int32_t BoxWidth(const Layer* layer) {
    return layer->rect.right - layer->rect.left;
}
int32_t BoxHeight(const Layer* layer) {
    return layer->rect.bottom - layer->rect.top;
}

}  // namespace

void DockInitTitle() {
    DockContext& ctx = DockContextInstance();
    g_rendered.clear();
    const DockConfig& config = DockConfigInstance();
    const int32_t width = std::max(config.windowWidth / 4, 0);
    const int32_t height = std::max(2 * config.fontSize, 0);

    const int64_t bytes = static_cast<int64_t>(width) * height * 4;
    ctx.titleBits = static_cast<uint32_t*>(MemAlloc(static_cast<int32_t>(bytes)));
    if (ctx.titleBits != nullptr) std::fill(ctx.titleBits, ctx.titleBits + width * height, 0u);
    ctx.titleFont = TextFontCreate(config.fontFace, config.fontSize, config.fontBold == 1);

    Rect16 rect;
    RectSet(&rect, 0, 0, width, height);
    LayerCreate(&ctx.textLayer, 2, "Text Layer", &rect);
    LayerSetVisible(ctx.textLayer, 0);
    TimerCreate(&ctx.titleFadeTimer, 5, 40, 40, 1000, 0, DockTitleFadeStep, 0);
}

void DockRenderTitle() {
    const DockContext& ctx = DockContextInstance();
    if (ctx.textLayer == nullptr || ctx.titleBits == nullptr) return;
    const int32_t width = BoxWidth(ctx.textLayer);
    const int32_t height = BoxHeight(ctx.textLayer);
    const int32_t pixels = width * height;
    Surface* text = DockLayerSurface(ctx.textLayer);

    char title[kDockTextBytes];
    DockReadTitle((ctx.pointerPos >> 16) + 1, title, sizeof title);
    const bool keepable = text != nullptr && text->width == width && text->height == height;
    if (keepable && RestoreRenderedTitle(title, ctx.titleBits, text)) return;

    std::fill(ctx.titleBits, ctx.titleBits + pixels, 0u);
    int32_t textWidth = 0;
    int32_t textHeight = 0;
    if (ctx.titleFont != nullptr) {
        TextMeasure(ctx.titleFont, title, &textWidth, &textHeight);
        TextDraw(ctx.titleFont, title, ctx.titleBits, width, height, (width - textWidth) / 2,
                 (height - textHeight) / 2);
    }
    // Whatever colour the text drawing left, a touched pixel is opaque white.
    for (int32_t i = 0; i < pixels; ++i) {
        if (ctx.titleBits[i] != 0) ctx.titleBits[i] = 0xFFFFFFFF;
    }

    const Surface mask = TextBufferView(ctx.titleBits, width, height);
    Surface* grown = nullptr;
    SurfaceCreate(&grown, width, height);
    SurfaceDilateBlit(grown, &mask, nullptr, nullptr, kDilateRadius);
    SurfaceClear(text, nullptr);
    SurfaceGlowBlit(text, grown, nullptr, nullptr, kHaloRadius, PackRgb(0, 0, 0));
    SurfaceBlit(text, &mask, nullptr, nullptr);
    if (grown != nullptr) SurfaceDestroy(grown);
    if (keepable) KeepRenderedTitle(title, ctx.titleBits, text);
}

void DockShowTitle(int32_t show) {
    const DockContext& ctx = DockContextInstance();
    if (show == 1) {
        LayerSetVisible(ctx.textLayer, 1);
        SurfaceSetOpacity(DockLayerSurface(ctx.textLayer), 255);
        TimerPause(ctx.titleFadeTimer);
        LayerInvalidate(ctx.textLayer);
    } else {
        TimerRestart(ctx.titleFadeTimer);
        TimerResume(ctx.titleFadeTimer);
    }
}

void DockPlaceTitle() {
    const DockContext& ctx = DockContextInstance();
    if (ctx.textLayer == nullptr) return;
    const DockGeometry g = DockGetGeometry();
    const int32_t width = BoxWidth(ctx.textLayer);
    const int32_t height = BoxHeight(ctx.textLayer);
    const int32_t j = ctx.pointerPos >> 16;
    // Centred over the middle of the icon's resting slot, whatever the magnification does.
    const int32_t x = g.rowLeft + g.restSize * j + g.restSize / 2 - width / 2;
    Rect16 rect;
    RectSet(&rect, x, 0, x + width, height);
    LayerSetRect(ctx.textLayer, &rect);
}

void DockTitleFadeStep(AnimTimer* timer, uintptr_t) {
    const DockContext& ctx = DockContextInstance();
    const int32_t k = timer->step;
    const int32_t n = timer->steps;
    const int32_t opacity = n > 0 ? std::clamp(((n - k) * 255) / n, 0, 255) : 0;
    SurfaceSetOpacity(DockLayerSurface(ctx.textLayer), static_cast<uint8_t>(opacity));
    LayerInvalidate(ctx.textLayer);
    // The timer stays: after its duration it pauses and waits for the next fade.
    if (k >= n) LayerSetVisible(ctx.textLayer, 0);
}

void DockReleaseTitle() {
    DockContext& ctx = DockContextInstance();
    g_rendered.clear();
    if (ctx.titleFadeTimer != nullptr) TimerDestroy(ctx.titleFadeTimer);
    if (ctx.textLayer != nullptr) LayerDestroy(ctx.textLayer);
    if (ctx.titleFont != nullptr) TextFontDestroy(ctx.titleFont);
    MemFree(ctx.titleBits);
    ctx.titleFadeTimer = nullptr;
    ctx.textLayer = nullptr;
    ctx.titleFont = nullptr;
    ctx.titleBits = nullptr;
}

}  // namespace ql
