// fixture.h -- picture files for whole-program runs, made fresh in a
// temporary directory that the test works in.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "player/animation_set.h"

// A temporary directory that is the current directory while it lives.
struct FixtureDir {
    std::string path;
    std::string previous;
    FixtureDir();
    ~FixtureDir();
    FixtureDir(const FixtureDir&) = delete;
    FixtureDir& operator=(const FixtureDir&) = delete;
};

// The bytes of each picture, different for every frame and layer.
uint8_t backdrop_byte(uint32_t k);
uint8_t layer_byte(uint16_t frame, uint8_t layer, uint32_t k);

// Writes every file of the set into the current directory.
void write_set_files(const AnimationSet& set);
void write_file(const std::string& name, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> layer_picture(const AnimationSet& set, uint16_t frame, uint8_t layer);
std::vector<uint8_t> backdrop_picture(const AnimationSet& set);

// The file names in load order.
std::vector<std::string> load_order(const AnimationSet& set);

// The mode 13h screen once the backdrop and frame f have been drawn.
std::vector<uint8_t> expected_screen(const AnimationSet& set, uint16_t frame);
