// command_line.h -- the one reader of a command line that the window
// programs and the picture tools share, in the usual GNU form: long options
// with "=VALUE" or the value as the next word, the exact name or else an
// abbreviation of only one, short options ("-h", several in one word),
// "--" before operands that begin with a dash, and the errors in GNU
// getopt's words.  What an option means, and whether its value will do, is
// each program's own business: the reader hands every option, as it meets
// it, to the program's handler.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

struct LongOption {
    const char* name;  // without the "--"
    bool takes_value;
    int id;                 // what the handler is given
    char short_name = '\0';  // also "-c" when not '\0'
    // A value only as "=VALUE" ("" without), as GNU's optional arguments:
    // the next word is never taken.
    bool optional_value = false;
};

enum class OperandOrder {
    Permute,      // operands anywhere, options after them too
    StopAtFirst,  // the first operand ends the options: it and all after it are operands
};

// Takes one option with its value ("" for one that takes none); false with
// the reason in error refuses it, and the reading stops there.
using OptionHandler = std::function<bool(int id, const std::string& value, std::string* error)>;

// Reads argv[first] ... argv[argc - 1], options in the order given, and
// appends the operands to operands in theirs.  False with the reason at the
// first word that is not understood or that the handler refuses.
bool parse_command_line(int argc, const char* const* argv, int first, std::span<const LongOption> options,
                        OperandOrder order, const OptionHandler& take, std::vector<std::string>* operands,
                        std::string* error);

// The answer to a command line the program does not take: the reason on
// one line after the program's name and where to read more, on standard
// error.  Returns the exit status for it, 2.
int refuse_command_line(const char* program, const std::string& error);
