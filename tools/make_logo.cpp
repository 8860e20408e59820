// Draws the program's logo, a 512 x 512 RGBA badge, and writes it as PNG.
// Run at build time; the PNG is then embedded into the program.
//
// Motif: a tone burst keyed with the Morse letters V and K (our initials) above the same
// dots and dashes, on a dark rounded badge with faint waterfall rows. Shapes are signed
// distance fields, so every edge is anti-aliased without supersampling.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

#include <stb_image_write.h>

namespace {

constexpr int kSize = 512;
constexpr float kPi = 3.14159265358979f;

struct Vec2 {
    float x = 0;
    float y = 0;
};

Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
float length(Vec2 a) {
    return std::sqrt(dot(a, a));
}

struct Color {
    float r = 0, g = 0, b = 0; // 0..1, sRGB
};

constexpr Color hex(unsigned rgb) {
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

constexpr Color kBackgroundTop = hex(0x141A26);
constexpr Color kBackgroundBottom = hex(0x0A0E18);
constexpr Color kAccent = hex(0x38BDF8);
constexpr Color kAmber = hex(0xFBBF24);
constexpr Color kGreen = hex(0x4ADE80);

// Premultiplied float canvas; everything is composited with "over".
struct Canvas {
    std::vector<float> rgba = std::vector<float>(kSize * kSize * 4, 0.0f);

    void blend(int x, int y, Color color, float alpha) {
        if (alpha <= 0.0f) return;
        alpha = std::min(alpha, 1.0f);
        float* p = &rgba[(static_cast<size_t>(y) * kSize + x) * 4];
        const float keep = 1.0f - alpha;
        p[0] = color.r * alpha + p[0] * keep;
        p[1] = color.g * alpha + p[1] * keep;
        p[2] = color.b * alpha + p[2] * keep;
        p[3] = alpha + p[3] * keep;
    }
};

// Coverage of a pixel by a shape whose signed distance (in pixels) is d.
float coverage(float d) {
    return std::clamp(0.5f - d, 0.0f, 1.0f);
}

float smoothstep(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

float rounded_rect_distance(Vec2 p, Vec2 center, Vec2 half_size, float radius) {
    const float qx = std::abs(p.x - center.x) - half_size.x + radius;
    const float qy = std::abs(p.y - center.y) - half_size.y + radius;
    const float outside = length({std::max(qx, 0.0f), std::max(qy, 0.0f)});
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
}

float segment_distance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 pa = p - a;
    const Vec2 ba = b - a;
    if (dot(ba, ba) == 0.0f) return length(pa);
    const float h = std::clamp(dot(pa, ba) / dot(ba, ba), 0.0f, 1.0f);
    return length({pa.x - ba.x * h, pa.y - ba.y * h});
}

// Pixel-centre sampling over a bounding box, so shapes cost only their own area.
void paint(int x0, int y0, int x1, int y1, const std::function<void(int, int, Vec2)>& shade) {
    for (int y = std::max(y0, 0); y < std::min(y1, kSize); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, kSize); ++x)
            shade(x, y, Vec2{x + 0.5f, y + 0.5f});
}

// One key-down interval, in pixels along the x axis.
struct KeyedSpan {
    float start;
    float end;
};

// V = ...-  K = -.-  : elements one unit apart, the letters three units apart.
std::vector<KeyedSpan> keyed_spans(float left, float unit) {
    const int pattern[][4] = {{1, 1, 1, 3}, {3, 1, 3, 0}};
    std::vector<KeyedSpan> spans;
    float x = left;
    for (const auto& letter : pattern) {
        for (int units : letter) {
            if (units == 0) continue;
            spans.push_back({x, x + units * unit});
            x += (units + 1) * unit;
        }
        x += 2 * unit;
    }
    return spans;
}

float span_length(const std::vector<KeyedSpan>& spans) {
    return spans.back().end - spans.front().start;
}

// Soft-edged keying envelope, as a shaped transmitter would produce.
float envelope(const std::vector<KeyedSpan>& spans, float x, float ramp) {
    float level = 0.0f;
    for (const KeyedSpan& span : spans)
        level = std::max(level, smoothstep(span.start - ramp, span.start + ramp, x) *
                                    (1.0f - smoothstep(span.end - ramp, span.end + ramp, x)));
    return level;
}

struct Layout {
    Vec2 badge_center{256, 256};
    Vec2 badge_half{232, 232};
    float badge_radius = 104;
    float unit = 18;          // one Morse unit in pixels
    float burst_center = 232; // y of the tone burst's axis
    float burst_height = 84;  // peak deflection
    float cycle = 9;          // tone period in pixels
    float pills_center = 372; // y of the dots and dashes
    float pill_thickness = 24;
};

void draw_badge(Canvas& canvas, const Layout& layout) {
    paint(0, 0, kSize, kSize, [&](int x, int y, Vec2 p) {
        const float d =
            rounded_rect_distance(p, layout.badge_center, layout.badge_half, layout.badge_radius);
        const float top = layout.badge_center.y - layout.badge_half.y;
        const float t = std::clamp((p.y - top) / (2 * layout.badge_half.y), 0.0f, 1.0f);
        canvas.blend(x, y, mix(kBackgroundTop, kBackgroundBottom, t), coverage(d));
    });
}

// Faint horizontal rows, brighter near the trace, as a waterfall would show a carrier.
void draw_waterfall_rows(Canvas& canvas, const Layout& layout,
                         const std::vector<KeyedSpan>& spans) {
    const float inset = 6;
    const float row_pitch = 12;
    paint(0, 0, kSize, kSize, [&](int x, int y, Vec2 p) {
        const float inside = coverage(rounded_rect_distance(
            p, layout.badge_center, {layout.badge_half.x - inset, layout.badge_half.y - inset},
            layout.badge_radius - inset));
        if (inside <= 0) return;
        const float row = std::fmod(p.y, row_pitch);
        const float line = coverage(std::abs(row - row_pitch / 2) - 1.0f);
        const float glow = 0.5f * envelope(spans, p.x, 10.0f) *
                           std::exp(-std::pow((p.y - layout.burst_center) / 120.0f, 2.0f));
        canvas.blend(x, y, kAccent, inside * line * (0.035f + 0.05f * glow));
    });
}

void draw_burst(Canvas& canvas, const Layout& layout, const std::vector<KeyedSpan>& spans) {
    const float left = spans.front().start - 8;
    const float right = spans.back().end + 8;
    const float ramp = 3.0f;
    auto wave_y = [&](float x) {
        const float phase = 2 * kPi * (x - spans.front().start) / layout.cycle;
        return layout.burst_center -
               layout.burst_height * envelope(spans, x, ramp) * std::sin(phase);
    };
    // The trace as a polyline, fine enough that its segments are invisible.
    std::vector<Vec2> points;
    for (float x = left; x <= right; x += 0.5f) points.push_back({x, wave_y(x)});

    const int top = static_cast<int>(layout.burst_center - layout.burst_height - 40);
    const int bottom = static_cast<int>(layout.burst_center + layout.burst_height + 40);
    const float stroke = 2.0f; // half width
    paint(static_cast<int>(left) - 30, top, static_cast<int>(right) + 30, bottom,
          [&](int x, int y, Vec2 p) {
              // Filled envelope behind the trace: reads as solid blocks at icon sizes.
              const float level = envelope(spans, p.x, ramp) * layout.burst_height;
              const float fill_d = std::abs(p.y - layout.burst_center) - level;
              const float fade =
                  1.0f - 0.55f * std::abs(p.y - layout.burst_center) / std::max(level, 1.0f);
              canvas.blend(x, y, kAccent, coverage(fill_d) * 0.16f * fade);

              float d = 1e9f;
              const size_t first = static_cast<size_t>(std::max(0.0f, (p.x - left - 8) * 2));
              const size_t last = std::min(
                  points.size() - 1, static_cast<size_t>(std::max(0.0f, (p.x - left + 8) * 2)));
              for (size_t i = first; i < last; ++i)
                  d = std::min(d, segment_distance(p, points[i], points[i + 1]));
              canvas.blend(x, y, kAccent, 0.35f * std::exp(-std::pow(d / 9.0f, 2.0f)));
              canvas.blend(x, y, mix(kAccent, hex(0xE0F4FF), 0.35f), coverage(d - stroke));
          });

    // The silent carrier line between the elements.
    paint(static_cast<int>(left) - 40, static_cast<int>(layout.burst_center) - 4,
          static_cast<int>(right) + 40, static_cast<int>(layout.burst_center) + 5,
          [&](int x, int y, Vec2 p) {
              const float d = std::abs(p.y - layout.burst_center) - 1.2f;
              const float ends =
                  smoothstep(left - 36, left, p.x) * (1 - smoothstep(right, right + 36, p.x));
              canvas.blend(x, y, kAccent,
                           coverage(d) * 0.45f * ends * (1.0f - envelope(spans, p.x, ramp)));
          });
}

void draw_pills(Canvas& canvas, const Layout& layout, const std::vector<KeyedSpan>& spans) {
    const float radius = layout.pill_thickness / 2;
    for (const KeyedSpan& span : spans) {
        // A dot is a round disc, a dash a pill of the same thickness.
        const float middle = (span.start + span.end) / 2;
        const float reach = std::max(0.0f, (span.end - span.start) / 2 - radius);
        const Vec2 a{middle - reach, layout.pills_center};
        const Vec2 b{middle + reach, layout.pills_center};
        paint(static_cast<int>(a.x - radius - 2), static_cast<int>(a.y - radius - 2),
              static_cast<int>(b.x + radius + 3), static_cast<int>(a.y + radius + 3),
              [&](int x, int y, Vec2 p) {
                  const float d = segment_distance(p, a, b) - radius;
                  const float shade = std::clamp((p.y - (a.y - radius)) / (2 * radius), 0.0f, 1.0f);
                  canvas.blend(x, y, mix(hex(0xFDD55C), kAmber, shade), coverage(d));
              });
    }
}

// A small green "receiving" lamp in the top-right corner of the badge.
void draw_lamp(Canvas& canvas, const Layout& layout) {
    const Vec2 centre{layout.badge_center.x + layout.badge_half.x - 78,
                      layout.badge_center.y - layout.badge_half.y + 70};
    const float radius = 15;
    paint(static_cast<int>(centre.x - 60), static_cast<int>(centre.y - 60),
          static_cast<int>(centre.x + 60), static_cast<int>(centre.y + 60),
          [&](int x, int y, Vec2 p) {
              const float d = length(p - centre) - radius;
              canvas.blend(x, y, kGreen,
                           0.30f * std::exp(-std::pow(std::max(d, 0.0f) / 16.0f, 2.0f)));
              canvas.blend(x, y, kGreen, coverage(d));
          });
}

// A thin bright rim along the badge's top edge gives it some depth.
void draw_rim(Canvas& canvas, const Layout& layout) {
    paint(0, 0, kSize, kSize, [&](int x, int y, Vec2 p) {
        const float d =
            rounded_rect_distance(p, layout.badge_center, layout.badge_half, layout.badge_radius);
        const float ring = coverage(std::abs(d + 1.5f) - 1.5f);
        const float top = layout.badge_center.y - layout.badge_half.y;
        const float light = 1.0f - std::clamp((p.y - top) / (2 * layout.badge_half.y), 0.0f, 1.0f);
        canvas.blend(x, y, kAccent, ring * (0.12f + 0.30f * light * light));
    });
}

std::vector<unsigned char> to_straight_rgba(const Canvas& canvas) {
    std::vector<unsigned char> out(canvas.rgba.size());
    for (size_t i = 0; i < canvas.rgba.size(); i += 4) {
        const float alpha = canvas.rgba[i + 3];
        for (int c = 0; c < 3; ++c) {
            const float straight = alpha > 0 ? canvas.rgba[i + c] / alpha : 0.0f;
            out[i + c] =
                static_cast<unsigned char>(std::lround(std::clamp(straight, 0.0f, 1.0f) * 255));
        }
        out[i + 3] = static_cast<unsigned char>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255));
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const Layout layout;
    // Centre the two letters (21 units) horizontally.
    std::vector<KeyedSpan> spans = keyed_spans(0, layout.unit);
    const float shift = layout.badge_center.x - span_length(spans) / 2;
    for (KeyedSpan& span : spans) {
        span.start += shift;
        span.end += shift;
    }

    Canvas canvas;
    draw_badge(canvas, layout);
    draw_waterfall_rows(canvas, layout, spans);
    draw_burst(canvas, layout, spans);
    draw_pills(canvas, layout, spans);
    draw_lamp(canvas, layout);
    draw_rim(canvas, layout);

    const std::vector<unsigned char> pixels = to_straight_rgba(canvas);
    if (!stbi_write_png(argv[1], kSize, kSize, 4, pixels.data(), kSize * 4)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
