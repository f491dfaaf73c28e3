// set_info.cpp -- pictool info: the files a program needs, and where each
// goes on the screen.
#include <cstdio>

#include "tools/set_commands.h"
#include "import/set_files.h"

// Prints a table of the files set_files lists for a set: a summary with the byte total, a row for
// each file, then notes on pixel layout and timing. The numbers come from the set's description,
// and no picture is opened.
int print_set_info(const std::string& program, const AnimationSet& set) {
    std::vector<SetFile> files = set_files(set);
    unsigned long total = 0;
    for (const SetFile& file : files) total += file.size;
    std::printf("%s: %zu files of raw palette indices (no header), %lu bytes, in load order\n", program.c_str(),
                files.size(), total);
    // The column widths match those of the row format in the loop; change both together.
    std::printf("  %-12s  %-9s  %5s  %-21s  %s\n", "file", "w x h", "bytes", "place on 320 x 200", "what");
    for (const SetFile& file : files) {
        char size[16], place[32], what[32];
        std::snprintf(size, sizeof size, "%ux%u", file.width, file.height);
        // Both corners are inclusive: x0 of 0 and a width of 320 end at 319.
        std::snprintf(place, sizeof place, "(%u,%u)-(%u,%u)", file.x0, file.y0, file.x0 + file.width - 1u,
                      file.y0 + file.height - 1u);
        // set_files marks the backdrop with frame -1. Frames print from 0 as stored, but layers
        // from 1.
        if (file.frame < 0)
            std::snprintf(what, sizeof what, "backdrop, drawn once");
        else if (set.layer_count > 1)
            std::snprintf(what, sizeof what, "frame %d, layer %u", file.frame, file.layer + 1u);
        else
            std::snprintf(what, sizeof what, "frame %d", file.frame);
        std::printf("  %-12s  %-9s  %5u  %-21s  %s\n", file.name.c_str(), size, file.size, place, what);
    }
    std::printf("Each file holds width x height bytes, one palette index a pixel, rows from the top,\n"
                "each from the left.  Frames are drawn over the backdrop in this order, %u ms apart;\n"
                "the screen is seen at 4:3, so its pixels are 1.2 times as tall as wide.\n",
                set.first_pause_ms);
    return 0;
}
