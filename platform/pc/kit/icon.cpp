// icon.cpp -- the programs' icon.
#include "platform/pc/kit/icon.h"

#include <math.h>

void draw_icon(int size, uint32_t* pixels) {
    // A ball lit from the upper left, with a soft edge, over a dark floor
    // shadow; red as the main objects of the shows start out.
    double r = size * 0.42, cx = size * 0.5, cy = size * 0.46;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double dx = (px - cx) / r, dy = (py - cy) / r;
            double d2 = dx * dx + dy * dy;
            uint32_t out = 0;
            // The shadow: an ellipse under the ball.
            double sx = (px - cx) / (r * 0.9), sy = (py - (cy + r * 0.95)) / (r * 0.18);
            double shadow = 1 - (sx * sx + sy * sy);
            if (shadow > 0) out = static_cast<uint32_t>(fmin(1.0, shadow) * 140) << 24;
            if (d2 < 1.0) {
                double nz = sqrt(1 - d2);
                // Light from the upper left and the front.
                double lx = -0.5, ly = -0.6, lz = 0.62;
                double diffuse = fmax(0.0, dx * lx + dy * ly + nz * lz);
                double hx = lx, hy = ly, hz = lz + 1;
                double hl = sqrt(hx * hx + hy * hy + hz * hz);
                double specular = pow(fmax(0.0, (dx * hx + dy * hy + nz * hz) / hl), 40);
                double level = 0.12 + 0.8 * diffuse;
                int red = static_cast<int>(fmin(255.0, 255 * level + 255 * specular));
                int green = static_cast<int>(fmin(255.0, 40 * level + 255 * specular));
                int blue = static_cast<int>(fmin(255.0, 30 * level + 255 * specular));
                double edge = fmin(1.0, (1 - sqrt(d2)) * r);
                uint32_t alpha = static_cast<uint32_t>(255 * edge + (out >> 24) * (1 - edge));
                out = alpha << 24 | static_cast<uint32_t>(red) << 16 | static_cast<uint32_t>(green) << 8 |
                      static_cast<uint32_t>(blue);
            }
            pixels[y * size + x] = out;
        }
    }
}
