// Antialiased vector drawing into Surfaces for the skin tool: shapes are signed distance
// functions (negative inside, in pixels), filled with a colour function through the engine's
// own source-over blending.
#pragma once

#include <functional>
#include <vector>

#include "engine/raster/surface.h"

namespace ql::skin {

struct Point {
    float x;
    float y;
};

using Shape = std::function<float(Point)>;
using Paint = std::function<Pixel(Point)>;

// Blends `paint` over every pixel the shape covers; the edge is one pixel wide.
void FillShape(Surface* surface, const Shape& shape, const Paint& paint);

// A shadow of the shape: `colour` (its alpha the darkest) fading out over `softness` pixels
// outside the shape's edge.
void FillSoftShadow(Surface* surface, const Shape& shape, Pixel colour, float softness);

Shape Circle(Point centre, float radius);
Shape Ellipse(Point centre, float rx, float ry);
Shape RoundRect(float left, float top, float right, float bottom, float radius);
Shape Segment(Point a, Point b, float halfWidth);  // a stroke with round ends
Shape Polygon(std::vector<Point> points);
Shape Ring(const Shape& shape, float halfWidth);  // the outline of a shape
Shape Moved(const Shape& shape, float dx, float dy);
Shape Union(const Shape& a, const Shape& b);
Shape Intersection(const Shape& a, const Shape& b);
Shape Subtract(const Shape& a, const Shape& b);

Paint Solid(Pixel colour);
// Straight-alpha mix from `top` at row y0 to `bottom` at row y1, constant beyond.
Paint VerticalGradient(float y0, Pixel top, float y1, Pixel bottom);
Pixel Mix(Pixel a, Pixel b, float t);

}  // namespace ql::skin
