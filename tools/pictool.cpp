// pictool.cpp -- the picture tool: image files to PNG and back, a check of
// a program's folder, and an export of the whole animation as the program
// shows it.  One table of commands gives the dispatch, the help and the
// count of each command's arguments; the options go through the reader
// that the window programs use.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/pc/kit/command_line.h"
#include "platform/pc/sim/sim.h"
#include "platform/platform.h"
#include "import/import_core.h"
#include "import/set_export.h"
#include "import/palette_match.h"
#include "import/picture_io.h"
#include "tools/program_run.h"
#include "tools/set_commands.h"
#include "import/set_files.h"
#ifdef _WIN32
#include "platform/pc/kit/wide_files.h"
#endif

namespace {

// The options of all commands, in the order of their ids; each command
// takes --help and those that its entry in the table of commands names.
enum OptionId { Help, Scheme, Program, Size, Frame, Stretch, Shared, Preview, Fit, Frames };

// Run offers the first row alone ahead of the command, so help must stay in front, and take_option
// finds an option's name here by its id.
constexpr LongOption tool_options[] = {
    {"help", false, Help, 'h'},
    {"scheme", true, Scheme},
    {"program", true, Program},
    {"size", true, Size},
    {"frame", true, Frame},
    {"stretch", false, Stretch},
    {"shared", true, Shared},
    {"preview", true, Preview},
    {"fit", true, Fit},
    {"frames", true, Frames},
};
// An entry put ahead of Frames in only one of the two lists makes this lookup miss, and the build
// stops here instead of errors naming the wrong option.
static_assert(tool_options[Frames].id == Frames, "an option's id is its place in the table");

// One bit for each id, so that a command's options join with |. Scheme, Program and Size have ids
// 1, 2 and 3, giving 2 | 4 | 8 = 14.
constexpr unsigned with(OptionId id) { return 1u << id; }

// Filled by take_option over both passes of the command line in run. The starting values double as
// "not given", so each must be a value that the option itself cannot take.
struct Options {
    bool help = false;
    int scheme = start_scheme;
    std::string program;  // --program
    // Zero means that --size was not given; parse_size accepts nothing below 1.
    int width = 0, height = 0;  // --size
    // Frame 0 can be asked for, so -1 stands for no --frame.
    int frame = -1;  // --frame
    bool stretch = false;
    bool shared_fixed = false;  // --shared fixed
    std::string preview;
    FitMode fit = FitMode::Scale;
    bool exact_frames = false;  // --frames exact
    // The words left after the command once its options are taken out, in their order. Run checks
    // their number before a command indexes them.
    std::vector<std::string> arguments;
};

// A command of the tool, run with its options and arguments once they are
// read and counted.
struct Command {
    const char* name;
    // Help is left out of the entries because run adds its bit for every command.
    unsigned options;  // with() of each option besides --help
    // Both ends are included. They are the only check on the count, so they must cover each place
    // of arguments that the function in run reads without asking.
    size_t least_arguments, most_arguments;
    const char* needs;     // the arguments in words, for a count that is wrong
    const char* synopsis;  // options and arguments, as the help shows them
    // Each line, the last one too, must end in a newline, since indented looks for one to find
    // where a line stops.
    const char* help;      // what the command does, line by line
    int (*run)(const Options& options);
};

// After the commands, for them all.
constexpr char notes_text[] =
    "Inputs must be plain files.  An output is written whole or not at all:\n"
    "into a temporary file beside it, then renamed over it.  An output that\n"
    "is one of the inputs is refused.\n"
    "\n"
    "PROGRAM is anim1 ... anim4.  --scheme is the colour of entries 108 to 143,\n"
    "1 blue, 2 green, 3 cyan, 4 red (the default), 5 magenta, 6 yellow, 7 grey.\n";

// Takes plain decimal digits only, so a sign, a space or an empty text is refused, while leading
// zeros pass: "007" is 7. A number out of range has already been stored in value when false comes
// back, so callers must heed the result.
bool parse_number(const std::string& text, int low, int high, int* value) {
    // Six digits at most keep the number at 999999 or less, which atoi can hold in an int.
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    *value = std::atoi(text.c_str());
    return *value >= low && *value <= high;
}

// Splits at the first small x and has each side checked as a number. "160x100" gives 160 and 100;
// "160x100x2" fails because "100x2" is not all digits, and "160x" because its second half is
// empty.
bool parse_size(const std::string& text, int* width, int* height) {
    size_t x = text.find('x');
    return x != std::string::npos && parse_number(text.substr(0, x), 1, screen_width, width) &&
           parse_number(text.substr(x + 1), 1, screen_height, height);
}

// One option as the shared reader meets it; the value is checked here,
// where its meaning is known.
bool take_option(int id, const std::string& value, Options* options, std::string* error) {
    // Stays true for the options that take any value; the others replace it with the outcome of
    // their check.
    bool good = true;
    switch (id) {
        case Help: options->help = true; break;
        case Stretch: options->stretch = true; break;
        case Scheme: good = parse_number(value, first_scheme, last_scheme, &options->scheme); break;
        // Which program is meant is not known yet, so the limit is the general one;
        // export_animation compares the number with the program's own frame count.
        case Frame: good = parse_number(value, 0, max_frames - 1, &options->frame); break;
        case Size: good = parse_size(value, &options->width, &options->height); break;
        case Shared:
            good = value == "object" || value == "fixed";
            options->shared_fixed = value == "fixed";
            break;
        case Preview: options->preview = value; break;
        case Fit: {
            // The place in this list is cast to FitMode, so the names must stand in the order of
            // that enum's values.
            const char* const names[] = {"scale", "none", "fill", "stretch"};
            good = false;
            for (int i = 0; i < 4; ++i)
                if (value == names[i]) {
                    options->fit = static_cast<FitMode>(i);
                    good = true;
                }
            break;
        }
        case Frames:
            good = value == "exact" || value == "spread";
            options->exact_frames = value == "exact";
            break;
        case Program:
            options->program = value;
            // A name that is unknown is refused here, which lets picture_size use the result of
            // find_program without a null test.
            good = find_program(value) != nullptr;
            break;
    }
    // The name comes from the table by id, which holds only while the enum and tool_options are in
    // the same order.
    if (!good) *error = "bad value '" + value + "' for --" + tool_options[id].name;
    return good;
}

// For the commands that take PROGRAM as an argument; --program is checked earlier, in take_option,
// and has its message from there.
int unknown_program(const std::string& name) {
    return fail(status_usage, "unknown program '" + name + "' (anim1 ... anim4)");
}

// What follows the last slash, or the whole path when it has none: "art/a.img" gives "a.img", and
// a path ending in a slash gives an empty name.
std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares byte by byte without regard to letter case. The casts are needed because tolower is
// undefined for the negative values that a plain char can have.
bool same_name(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// The picture size of to-png and from-png: --size, or that of a file of
// --program's set named like file_name.
bool picture_size(const Options& options, const std::string& file_name, int* width, int* height,
                  std::string* message) {
    // The two tests are equal when neither option was given (true, true) and when both were
    // (false, false), so one comparison refuses both cases.
    if (options.program.empty() == (options.width == 0)) {
        *message = "give either --program or --size";
        return false;
    }
    if (options.width != 0) {
        *width = options.width;
        *height = options.height;
        return true;
    }
    // The set's names are compared with the last part of the path alone, so the picture may lie in
    // any folder as long as it keeps its name, in any letter case.
    for (const SetFile& file : set_files(*find_program(options.program)))
        if (same_name(file.name, base_name(file_name))) {
            *width = file.width;
            *height = file.height;
            return true;
        }
    *message = "'" + base_name(file_name) + "' is not a file of " + options.program;
    return false;
}

// An output that is the input would be lost as the output replaces it.
bool is_input(const std::string& output, const std::string& input, std::string* message) {
    // The message is set only when the answer is true; callers pass it straight on to fail.
    if (!same_file(output, input)) return false;
    *message = output + " is the input " + input;
    return true;
}

// Settles the size and refuses an output that is the input before anything is read. The size is
// looked up under the input's name, as that is the side which belongs to the set.
int to_png(const Options& options) {
    const std::string& input = options.arguments[0];
    const std::string& output = options.arguments[1];
    // Left unset until picture_size succeeds; nothing may read them before that.
    int width, height;
    std::string message;
    if (!picture_size(options, input, &width, &height, &message)) return fail(status_usage, message);
    if (is_input(output, input, &message)) return fail(status_usage, message);
    size_t size = static_cast<size_t>(width) * height;
    std::vector<uint8_t> pixels;
    if (!read_picture(input, size, &pixels, &message)) return fail(status_failed, message);
    // A file shorter than width times height cannot fill the picture and is refused with both
    // numbers: for 320x200 that is anything under 64000 bytes.
    if (pixels.size() < size)
        return fail(status_failed, input + " holds " + std::to_string(pixels.size()) + " bytes, " +
                                       std::to_string(width) + "x" + std::to_string(height) + " needs " +
                                       std::to_string(size));
    if (!write_png(output, width, height, pixels, palette_colours(options.scheme), &message))
        return fail(status_failed, message);
    return 0;
}

// The scheme whose palette an indexed picture has, entry for entry, as
// to-png writes it; 0 when it has no such palette or uses an index past
// it.  The scheme asked for is tried first.
int palette_scheme(const Image& image, int asked) {
    // The palette is a flat run of red, green and blue, 3 bytes an entry, so 768 bytes are 256
    // entries.
    size_t entries = image.palette.size() / 3;
    // The upper limit also keeps the comparison below from running past the end of the scheme's
    // colours.
    if (image.indices.empty() || entries == 0 || entries > palette_entries) return 0;
    // One index without a palette entry rules out the whole picture, because the indices would be
    // taken over unchanged.
    for (uint8_t index : image.indices)
        if (index >= entries) return 0;
    // Place 0 is the scheme asked for, then come 1 to last_scheme. The order matters when several
    // fit: a palette cut off before entry 108, where the schemes begin to differ, matches them
    // all, and the answer is then the one asked for.
    for (int k = 0; k <= last_scheme; ++k) {
        int scheme = k == 0 ? asked : k;
        std::vector<uint8_t> colours = palette_colours(static_cast<ColourScheme>(scheme));
        // Only as many entries as the picture has are compared, so a shorter palette matches when
        // it equals the beginning of the scheme's.
        if (std::equal(image.palette.begin(), image.palette.end(), colours.begin())) return scheme;
    }
    return 0;
}

// The mirror of to_png: here the output is the set's file, so the size is looked up under its
// name. Pixels are either copied as indices or matched one by one, and the count is printed only
// after the file is written.
int from_png(const Options& options) {
    const std::string& input = options.arguments[0];
    const std::string& output = options.arguments[1];
    int width, height;
    std::string message;
    if (!picture_size(options, output, &width, &height, &message)) return fail(status_usage, message);
    if (is_input(output, input, &message)) return fail(status_usage, message);
    Image image;
    if (!read_image(input, width, height, &image, &message)) return fail(status_failed, message);

    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
    // Stays 0 when the indices are taken as they stand, since no colour is matched then.
    size_t inexact = 0;
    // Any scheme's palette will do, not just that of --scheme; the number found only decides that
    // the indices are kept and is named in the printed line.
    int scheme = palette_scheme(image, options.scheme);
    if (scheme != 0) {
        pixels = image.indices;
    } else {
        std::vector<uint8_t> colours = palette_colours(static_cast<ColourScheme>(options.scheme));
        // Of equally near entries one of the object's, or with --shared
        // fixed one of a fixed ramp.
        TiesTo ties = options.shared_fixed ? TiesTo::Fixed : TiesTo::Recolourable;
        for (size_t p = 0; p < pixels.size(); ++p) {
            // Three bytes of rgb belong to each pixel, hence p * 3. The search is held to the
            // bounds 0 and drawn_entries instead of the whole palette.
            NearestEntry near = nearest_entry(colours.data(), &image.rgb[p * 3], 0, drawn_entries, ties);
            pixels[p] = near.entry;
            // A distance of 0 is an exact match; anything above it counts as a pixel without its
            // own colour.
            if (near.distance > 0) ++inexact;
        }
    }
    if (!write_picture(output, pixels, &message)) return fail(status_failed, message);
    std::printf("%s: %dx%d, %zu pixels had no exact colour", shown(output).c_str(), width, height, inexact);
    if (scheme != 0) std::printf(" (the indices as they stand: the palette is that of scheme %d)", scheme);
    std::printf("\n");
    return 0;
}

// --- check and export ---------------------------------------------------
//
// What a program makes of a folder is never worked out here: the program
// itself runs on the simulated PC, and every file is loaded alone by the
// engine's own loader.  The folder is looked at only to put a file's fault
// into words.

// A file's fault in words, from the code the loader stopped with (0: it
// loaded) and what is on disk at path.
std::string problem(const std::string& path, const SetFile& file, int code) {
    struct stat info;
    bool there = look_up_path(path, &info) == 0;
    // Errno is kept at once, because the lstat further down may overwrite it before the loop of
    // links is told apart. The fields of info mean something only when there is true.
    int why = there ? 0 : errno;
    if (code == 0) {
        // Loading succeeds with a file that is too long, so the surplus is a remark and not a
        // fault: 64010 bytes for a picture of 64000 gives "the last 10 bytes".
        if (there && info.st_size > file.size)
            return "ok, the last " + std::to_string(info.st_size - file.size) + " bytes are never read";
        return "ok";
    }
    if (code == error_file_not_found) {
#ifdef _WIN32
        (void)why;
        return "missing";
#else
        struct stat link;
        // lstat looks at the link itself. Only a name that cannot be followed, yet exists as a
        // symbolic link, goes on to the next line; the rest is plainly missing.
        if (there || lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return "missing";
        return why == ELOOP ? "missing: a loop of links" : "missing: a link to nothing";
#endif
    }
    // The size on disk is shown as "?" when the path could not be looked up, since info was not
    // filled in.
    if (code == error_short_read)
        return "short: " + (there ? std::to_string(info.st_size) : std::string("?")) + " of " +
               std::to_string(file.size) + " bytes";
    if (code == error_access_denied) {
        // A folder or a device under the file's name ends up here too, and naming its kind tells
        // more than the bare refusal.
        if (there && !S_ISREG(info.st_mode)) return "unreadable: " + kind_of(info) + ", not a plain file";
        return "unreadable: access denied";
    }
    if (code == error_too_many_open_files) return "unreadable: no file handle left";
    // These codes are an error number added to a base, so base + 2 is shown as critical disk error
    // 2, with the full code after it. The test must come before the last line, which would call it
    // a DOS error.
    if (code >= error_critical_base)
        return "unreadable: critical disk error " + std::to_string(code - error_critical_base) + " (code " +
               std::to_string(code) + ")";
    return "unreadable: DOS error " + std::to_string(code);
}

// How the run ended.  A load that fails stops the program before anything
// else happens, so the file it stopped at is the last one it opened.
void print_verdict(const std::string& program, const AnimationSet& set, const FolderRun& run) {
    // The same test decides the exit status of check, so the sentence and the status agree.
    if (played(set, run)) {
        std::printf("%s would play; after Esc it ends with exit status %d and the message \"%s\"\n", program.c_str(),
                    run.status, set.closing_message);
        return;
    }
    // The place in the report belongs to the build, not to the folder.
    std::string report =
        run.report.empty() ? "" : ", report \"" + run.report.substr(0, run.report.find(" at ")) + " at ...\"";
    // The order of the tests counts. A run given up has no exit status worth showing, so it comes
    // first; and once graphics were entered the last file opened is no longer the cause, so that
    // test precedes the one that names a file.
    if (run.status == sim_hung)
        std::printf("%s would not end: it was still running when the run was given up\n", program.c_str());
    else if (run.entered_graphics)
        std::printf("%s would end during the show: exit status %d%s\n", program.c_str(), run.status, report.c_str());
    else if (!run.last_opened.empty())
        std::printf("%s would stop loading %s before the show: exit status %d%s\n", program.c_str(),
                    run.last_opened.c_str(), run.status, report.c_str());
    else
        std::printf("%s would stop before the show: exit status %d%s\n", program.c_str(), run.status, report.c_str());
}

// Brings two views together: a run of the whole program, which gives the verdict, and a separate
// load of each file, which gives its line. A program stops at its first bad file, so only the
// separate loads can tell of the later ones.
int check(const Options& options) {
    const std::string& program = options.arguments[0];
    const std::string& folder = options.arguments[1];
    const AnimationSet* set = find_program(program);
    if (set == nullptr) return unknown_program(program);
    struct stat info;
    if (look_up_path(folder, &info) != 0 || !S_ISDIR(info.st_mode))
        return fail(status_failed, "no folder " + folder);

    // A set that an import left half-renamed is finished first.
    Settled settled;
    std::string message;
    // This must come before the run and the loads, or they would judge a mixture of old and new
    // files. It means that check can change the folder.
    if (!settle_folder(folder, &settled, &message)) return fail(status_failed, message);
    std::fputs(settled_words(settled, shown(folder), "").c_str(), stdout);

    std::vector<SetFile> files = set_files(*set);
    FolderRun run;
    std::vector<FileLoad> loads;
    // The loads are read by place below, loads[i] for files[i], so both must keep the load order.
    if (!run_in_folder(*set, folder, &run, &message) || !load_each(folder, files, &loads, &message))
        return fail(status_failed, message);

    std::printf("%s in %s: %zu files in load order\n", program.c_str(), shown(folder).c_str(), files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        const SetFile& file = files[i];
        // An empty answer means that no file of that name is there; the set's own name is then
        // used, so that the lookup in problem fails and reports it.
        std::string disk_name = find_in_folder(folder, file.name);
        std::string note = problem(folder + "/" + (disk_name.empty() ? file.name : disk_name), file, loads[i].code);
        if (!disk_name.empty() && disk_name != file.name)
            note += " (on disk as " + disk_name + ": the name differs in case)";
        std::printf("  %-12s  %s\n", file.name.c_str(), note.c_str());
    }
    print_verdict(program, *set, run);
    // Only the run counts here. A remark on a file, such as surplus bytes or another letter case,
    // leaves the status at 0.
    return played(*set, run) ? 0 : status_failed;
}

// The screen as it is seen, at 4:3 in square pixels: 240 rows from 200,
// output row y showing screen row y * 5 / 6.
constexpr int stretched_height = screen_width * 3 / 4;
std::vector<uint8_t> stretched(const std::vector<uint8_t>& screen) {
    // Since 200 / 240 is 5 / 6, output rows 0 to 6 show screen rows 0, 0, 1, 2, 3, 4, 5: the first
    // of every five rows appears twice. The screen passed in must hold all 200 rows.
    std::vector<uint8_t> tall(screen_width * stretched_height);
    for (int y = 0; y < stretched_height; ++y)
        std::memcpy(&tall[y * screen_width], &screen[(y * screen_height / stretched_height) * screen_width],
                    screen_width);
    return tall;
}

// Letter case is ignored, so "OUT.GIF" counts as a .gif. The length is tested first because the
// subtraction would wrap round for a text shorter than the ending.
bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && same_name(text.substr(text.size() - end.size()), end);
}

// Refuses what it can from the arguments and the folder's state before the program is run, then
// narrows the frames, stretches them and writes one file.
int export_animation(const Options& options) {
    const std::string& program = options.arguments[0];
    const std::string& output = options.arguments[2];
    const AnimationSet* set = find_program(program);
    if (set == nullptr) return unknown_program(program);
    bool gif = ends_with(output, ".gif");
    if (!gif && !ends_with(output, ".png")) return fail(status_usage, "the output must be a .gif or a .png file");
    if (gif && options.frame >= 0) return fail(status_usage, "--frame is for a .png output");
    // With no --frame this compares -1 and passes. Frames count from 0, so the frame count itself
    // is already one too many.
    if (options.frame >= set->frame_count)
        return fail(status_usage, program + " has frames 0 to " + std::to_string(set->frame_count - 1));

    const std::string& folder = options.arguments[1];
    std::string message;
    // Unlike check, export does not finish such a set; it leaves the folder as it is and names the
    // command that does.
    if (half_renamed(folder))
        return fail(status_failed, folder + " holds a set stopped between its renames; 'pictool check " + program +
                                       " " + folder + "' finishes it");
    for (const SetFile& file : set_files(*set)) {
        // The name found on disk is compared, as it may differ in letter case from the set's.
        std::string disk_name = find_in_folder(folder, file.name);
        if (!disk_name.empty() && is_input(output, folder + "/" + disk_name, &message))
            return fail(status_usage, message);
    }
    FolderRun run;
    // Both a run that could not be made and one that ended badly get this one message; the reasons
    // are left to check.
    if (!run_in_folder(*set, folder, &run, &message) || !played(*set, run))
        return fail(status_failed, program + " would not play from " + folder + "; see pictool check");

    std::vector<std::vector<uint8_t>> frames = std::move(run.frames);
    // The braces copy the chosen picture before the list is replaced by it. From here on a single
    // frame is all there is, which is what frames.front() picks up for a PNG.
    if (options.frame >= 0) frames = {frames[options.frame]};
    int height = screen_height;
    if (options.stretch) {
        height = stretched_height;
        // Done after the choice of a frame, so no picture is stretched that will not be written.
        // The height must change along with it, as the writers are given both.
        for (std::vector<uint8_t>& frame : frames) frame = stretched(frame);
    }
    std::vector<uint8_t> colours = palette_colours(static_cast<ColourScheme>(options.scheme));
    // A PNG without --frame gets the first frame; the pause between frames matters to the GIF
    // alone.
    bool written = gif ? write_gif(output, screen_width, height, frames, export_frame_delay(*set), colours,
                                   &message)
                       : write_png(output, screen_width, height, frames.front(), colours, &message);
    return written ? 0 : fail(status_failed, message);
}

int set_info(const Options& options) {
    const AnimationSet* set = find_program(options.arguments[0]);
    return set == nullptr ? unknown_program(options.arguments[0]) : print_set_info(options.arguments[0], *set);
}

// Only gathers the options into the choices; import_set does the work and its result becomes the
// exit status.
int set_import(const Options& options) {
    const std::string& program = options.arguments[0];
    const AnimationSet* set = find_program(program);
    if (set == nullptr) return unknown_program(program);
    ImportChoices choices;
    choices.scheme = static_cast<ColourScheme>(options.scheme);
    choices.fit = options.fit;
    choices.exact_frames = options.exact_frames;
    choices.preview = options.preview;
    return import_set(program, *set, options.arguments[1], options.arguments[2], choices);
}

// Declared ahead because the two need each other: the table holds this function's address, and the
// function searches the table.
int help(const Options& options);

// The one place to add a command: run takes its dispatch, allowed options and argument counts from
// here, and print_help lists the entries in this order.
constexpr Command commands[] = {
    {"to-png", with(Scheme) | with(Program) | with(Size), 2, 2, "IN.img and OUT.png",
     "[--scheme N] (--program PROGRAM | --size WxH) IN.img OUT.png",
     "An image file as an indexed PNG whose palette is the scheme's.\n"
     "With --program the size comes from IN's file name in that\n"
     "program's set.  Only the bytes of the picture are read.\n",
     to_png},
    {"from-png", with(Scheme) | with(Shared) | with(Program) | with(Size), 2, 2, "IN.png and OUT.img",
     "[--scheme N] [--shared object|fixed] (--program PROGRAM | --size WxH) IN.png|IN.gif OUT.img",
     "A PNG or GIF (its first picture) as an image file.  An indexed\n"
     "file whose palette is that of a scheme, as to-png writes it,\n"
     "gives its indices as they stand.  Any other gives each pixel\n"
     "the nearest entry of --scheme's palette; in every scheme but 4\n"
     "the recolourable object's entries 109 to 143 have the colours\n"
     "of a fixed ramp, and --shared tells which such a colour takes:\n"
     "object (the default) keeps it in 109 to 143, so that it\n"
     "follows the arrow keys, fixed takes the fixed ramp's entry.\n"
     "The picture must have the target size (with --program, that\n"
     "of OUT's file name), which is checked before it is decoded.\n"
     "Tells how many pixels had no exact colour.\n",
     from_png},
    {"check", 0, 2, 2, "PROGRAM and FOLDER", "PROGRAM FOLDER",
     "Every file PROGRAM would load from FOLDER, in load order, with\n"
     "what is wrong with it, and how the program would end.  Exit\n"
     "status 1 when it would not play.\n",
     check},
    {"export", with(Scheme) | with(Frame) | with(Stretch), 3, 3, "PROGRAM, FOLDER and OUT.gif or OUT.png",
     "[--scheme N] [--frame N] [--stretch] PROGRAM FOLDER OUT.gif|OUT.png",
     "The animation as PROGRAM shows it: an animated GIF with the\n"
     "first pause as frame time, or frame N (from 0) as a PNG.\n"
     "--stretch repeats every fifth row, 320x240, for the 4:3 shape\n"
     "of the screen the programs are made for.\n",
     export_animation},
    {"info", 0, 1, 1, "PROGRAM", "PROGRAM",
     "Every file PROGRAM loads, in load order, with its width x height,\n"
     "byte size and place on the 320x200 screen.\n",
     set_info},
    {"import", with(Scheme) | with(Preview) | with(Fit) | with(Frames), 3, 3, "PROGRAM, SOURCE and FOLDER",
     "[--scheme N] [--fit scale|none|fill|stretch] [--frames spread|exact] [--preview OUT.gif] PROGRAM SOURCE FOLDER",
     "A whole set for PROGRAM in FOLDER from SOURCE: an animated GIF, or a\n"
     "folder of PNGs, one a frame in name order (numbers by value), with\n"
     "backdrop.png (in any letter case) as the backdrop (else the first\n"
     "frame serves).  A picture of another size than 320x200 is fitted:\n"
     "--fit scale (the default) scales it by the largest factor at which\n"
     "it fits, whole where it is small so that pixel art stays sharp,\n"
     "centred on black (or the backdrop); fill crops it to fill the\n"
     "screen; stretch ignores its shape; none refuses it.  Another number\n"
     "of frames than PROGRAM's is spread over the animation's own time\n"
     "(its frame delays); --frames exact refuses it.  Each screen is cut\n"
     "into the set's pictures and each pixel takes the nearest palette\n"
     "entry; in the moving pictures a colour of the recolourable ramp's\n"
     "hue goes to the ramp.  --scheme: the colour the main object has in\n"
     "SOURCE.  The set is written whole or not at all, one import into a\n"
     "folder at a time.  The report tells what the fitting did, the\n"
     "pixels lost outside the areas PROGRAM draws, the ramps that colours\n"
     "without an exact entry went to, and the files passed over.\n"
     "--preview writes the show as export does.\n",
     set_import},
    {"help", 0, 0, 1, "at most one COMMAND", "[COMMAND]",
     "This help, or that of one command alone, as 'pictool COMMAND --help'\n"
     "shows it too.\n",
     help},
};

// The name must match exactly, letter case included. The pointer leads into the table, so it stays
// good for the whole run; null means no such command.
const Command* find_command(const std::string& name) {
    for (const Command& command : commands)
        if (name == command.name) return &command;
    return nullptr;
}

// The words of a synopsis after start, broken between the bracketed groups
// so that no line is wider than a terminal; a line after the first begins
// at column indent.
std::string wrapped(std::string start, const std::string& words, size_t indent) {
    constexpr size_t widest = 79;
    std::string text, line = std::move(start);
    bool line_used = true;  // the start counts: a line is never only the indent
    size_t from = 0, depth = 0;
    // Runs one step past the end, so that the last group, which has no space after it, is added
    // too.
    for (size_t i = 0; i <= words.size(); ++i) {
        // Only a space outside all brackets ends a group: "(--program PROGRAM | --size WxH)" stays
        // in one piece, while "IN.img OUT.png" makes two.
        if (i < words.size() && (words[i] != ' ' || depth > 0)) {
            if (words[i] == '(' || words[i] == '[') ++depth;
            if (words[i] == ')' || words[i] == ']') --depth;
            continue;
        }
        std::string group = words.substr(from, i - from);
        from = i + 1;
        // For to-png the usage line has 74 characters up to IN.img; a space and OUT.png would make
        // 82, so OUT.png moves to the next line. A group too long for any line is left whole.
        if (line_used && line.size() + 1 + group.size() > widest) {
            text += line + "\n";
            // One space less than indent, because the next statement puts a space before the
            // group.
            line = std::string(indent - 1, ' ');
        }
        line += " " + group;
        line_used = true;
    }
    return text + line + "\n";
}

// Each line of text, indented.
std::string indented(const char* text, size_t indent) {
    std::string result;
    for (const char* line = text; *line != '\0';) {
        // Relies on a newline at the end of every line: without one strchr returns null and the
        // line has no end.
        const char* end = std::strchr(line, '\n');
        result += std::string(indent, ' ') + std::string(line, end) + "\n";
        line = end + 1;
    }
    return result;
}

// The help of all commands, or of one.
int print_help(const Command* command) {
    std::string text;
    if (command != nullptr) {
        text = wrapped(std::string("usage: pictool ") + command->name, command->synopsis, 11) +
               indented(command->help, 0);
    } else {
        text = "usage: pictool COMMAND [OPTIONS] ARGUMENTS\n\nCommands:\n";
        for (const Command& each : commands) {
            // Two spaces and a name padded to 8 make 10 characters, and the space that wrapped
            // adds puts the synopsis at column 11, the indent of the help below it. A command name
            // over 8 characters would break that alignment.
            char name[16];
            std::snprintf(name, sizeof name, "  %-8s", each.name);
            text += wrapped(name, each.synopsis, 11) + indented(each.help, 11);
        }
    }
    std::fputs((text + "\n" + notes_text).c_str(), stdout);
    return 0;
}

// Without an argument it shows everything. Run has already held the count to one, so only the
// first word is looked at.
int help(const Options& options) {
    if (options.arguments.empty()) return print_help(nullptr);
    const Command* command = find_command(options.arguments[0]);
    if (command == nullptr) return fail(status_usage, "unknown command '" + options.arguments[0] + "'");
    return print_help(command);
}

// What the tool tells must reach its reader: standard output on a full
// device is a failure.
int finished(int status) {
    // Output may still sit in the buffer, so it is flushed first; ferror catches a write that
    // failed earlier, when the flush itself has nothing left to do. Either one turns even a
    // success into status_failed.
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        return fail(status_failed, std::string("cannot write the standard output: ") + std::strerror(errno));
    return status;
}

}  // namespace

// Stands outside the unnamed namespace, so it can be linked from other source files. It prints and
// returns the status in one step, which lets commands end with "return fail(...)"; a usage error
// goes through refuse_command_line and returns what that gives.
int fail(int status, const std::string& message) {
    if (status == status_usage) return refuse_command_line("pictool", shown(message));
    std::fprintf(stderr, "pictool: %s\n", shown(message).c_str());
    return status;
}

namespace {

// Reads the command line in two passes, since which options are allowed is known only once the
// command is. Both passes fill the same Options, the second one with the command's own list.
int run(int argc, const char* const* argv) {
    Options options;
    auto take = [&options](int id, const std::string& value, std::string* error) {
        return take_option(id, value, &options, error);
    };
    // Before the command only --help, which is the first of the options.
    std::vector<std::string> words;
    std::string error;
    if (!parse_command_line(argc, argv, 1, std::span(tool_options, 1), OperandOrder::StopAtFirst, take, &words,
                            &error))
        return fail(status_usage, error);
    // Asked before the test for a missing command, so that "pictool --help" alone is no error.
    if (options.help) return finished(print_help(nullptr));
    if (words.empty()) return fail(status_usage, "no command given");
    const Command* command = find_command(words.front());
    if (command == nullptr) return fail(status_usage, "unknown command '" + words.front() + "'");

    // The shared reader gets only this command's options, so one that belongs to another command
    // is refused as it is read, without a check in the command itself.
    std::vector<LongOption> allowed;
    for (const LongOption& option : tool_options)
        if (((command->options | with(Help)) & with(static_cast<OptionId>(option.id))) != 0) allowed.push_back(option);
    // Words holds the command and all that follows it. With "pictool to-png --size 8x8 a.img
    // b.png" argc is 6 and words has 5, so 6 - 5 + 1 = 2 is the place of --size.
    int after_command = argc - static_cast<int>(words.size()) + 1;
    if (!parse_command_line(argc, argv, after_command, allowed, OperandOrder::Permute, take, &options.arguments,
                            &error))
        return fail(status_usage, error);
    // Comes before the count of arguments, so "pictool export --help" works with none given.
    if (options.help) return finished(print_help(command));
    if (options.arguments.size() < command->least_arguments || options.arguments.size() > command->most_arguments)
        return fail(status_usage, std::string(command->name) + " needs " + command->needs);
    // Every way out that has printed to standard output passes through finished, so a failed write
    // shows in the exit status.
    return finished(command->run(options));
}

}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
    // Names in any characters: the words of the wide command line.
    std::vector<std::string> words = wide_arguments();
    // These pointers lead into the strings of words, which must stay alive and unchanged until run
    // returns.
    std::vector<const char*> wide_argv;
    for (const std::string& word : words) wide_argv.push_back(word.c_str());
    // An empty list falls through to the plain argv below.
    if (!wide_argv.empty()) return run(static_cast<int>(wide_argv.size()), wide_argv.data());
#endif
    return run(argc, argv);
}
