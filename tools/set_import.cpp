// set_import.cpp -- pictool import: the set made of the user's pictures
// (set_import_files.h), its report on standard output, and then the
// program itself on the simulated PC says whether it plays them, and its
// run gives the preview.
#include <cstdio>

#include "import/picture_io.h"
#include "import/set_export.h"
#include "import/set_import_files.h"
#include "platform/platform.h"
#include "tools/program_run.h"
#include "tools/set_commands.h"

int import_set(const std::string& program, const AnimationSet& set, const std::string& source,
               const std::string& folder, const ImportChoices& choices) {
    ImportDone done = import_set_files(program, set, source, folder, choices);
    if (done.status != 0) return fail(done.status, done.message);
    std::fputs(done.report.c_str(), stdout);

    FolderRun run;
    std::string message;
    if (!run_in_folder(set, folder, &run, &message) || !played(set, run))
        return fail(status_failed, program + " would not play " + folder + "; see pictool check");
    const std::string& preview = choices.preview;
    if (preview.empty()) {
        std::printf("  to see it: pictool export %s %s FILE.gif, or %s --dir %s\n", program.c_str(), shown(folder).c_str(),
                    program.c_str(), shown(folder).c_str());
        return 0;
    }
    std::string error;
    if (!write_gif(preview, screen_width, screen_height, run.frames, export_frame_delay(set),
                   palette_colours(start_scheme), &error))
        return fail(status_failed, error + "; the set in " + folder + " is written");
    std::printf("  preview written to %s, as 'pictool export %s %s %s' writes it\n", shown(preview).c_str(),
                program.c_str(), shown(folder).c_str(), shown(preview).c_str());
    return 0;
}
