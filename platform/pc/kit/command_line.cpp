// command_line.cpp -- the shared reader of command lines.
#include "platform/pc/kit/command_line.h"

#include <stdio.h>
#include <string.h>

namespace {

constexpr int status_usage = 2;

// The option that the text after "--" names: the exact name, else the only
// one it abbreviates.
const LongOption* find_long(std::span<const LongOption> options, const std::string& given, std::string* error) {
    // The first match is kept while the loop runs on. An exact name returns at once, and a second
    // match makes the given one ambiguous: in a table with "scale" and "samples", "s" fits both
    // and is refused, while "sc" finds "scale".
    const LongOption* found = nullptr;
    std::string candidates;
    bool ambiguous = false;
    for (const LongOption& option : options) {
        if (given == option.name) return &option;
        if (strncmp(option.name, given.c_str(), given.size()) != 0) continue;
        candidates += std::string(" '--") + option.name + "'";
        ambiguous = found != nullptr;
        if (found == nullptr) found = &option;
    }
    // An exact name later in the table still wins over the abbreviations
    // before it, so the verdict waits for the whole table.
    if (ambiguous) {
        *error = "option '--" + given + "' is ambiguous; possibilities:" + candidates;
        return nullptr;
    }
    if (found == nullptr) *error = "unrecognized option '--" + given + "'";
    return found;
}

const LongOption* find_short(std::span<const LongOption> options, char name) {
    // Options without a short name carry '\0', and the check keeps them from matching anything
    // here.
    for (const LongOption& option : options)
        if (option.short_name != '\0' && option.short_name == name) return &option;
    return nullptr;
}

}  // namespace

// One pass over the words, with the handler called along the way, so the options before a bad word
// have already taken effect when this returns false. Operands are added to whatever the vector
// held, while error starts out empty.
bool parse_command_line(int argc, const char* const* argv, int first, std::span<const LongOption> options,
                        OperandOrder order, const OptionHandler& take, std::vector<std::string>* operands,
                        std::string* error) {
    error->clear();
    for (int i = first; i < argc; ++i) {
        std::string word = argv[i];
        if (word == "--") {
            operands->insert(operands->end(), argv + i + 1, argv + argc);
            return true;
        }
        // A lone "-" is an operand, as it names standard input to many tools.
        if (word.size() < 2 || word[0] != '-') {
            if (order == OperandOrder::StopAtFirst) {
                operands->insert(operands->end(), argv + i, argv + argc);
                return true;
            }
            operands->push_back(word);
            continue;
        }
        if (word[1] != '-') {
            // The letters are taken in turn until one needs a value, which is then the rest of the
            // word: where b takes a value, "-abc" is a, then b with "c".
            for (size_t k = 1; k < word.size(); ++k) {
                const LongOption* option = find_short(options, word[k]);
                if (option == nullptr) {
                    *error = std::string("invalid option -- '") + word[k] + "'";
                    return false;
                }
                std::string value;
                if (option->takes_value) {
                    if (k + 1 < word.size()) {
                        value = word.substr(k + 1);
                    } else if (i + 1 < argc) {
                        // The next word is the value even when it begins with a dash. Stepping i
                        // here keeps the outer loop from reading that word again as an option or
                        // operand.
                        value = argv[++i];
                    } else {
                        *error = std::string("option requires an argument -- '") + word[k] + "'";
                        return false;
                    }
                    // The value used up the rest of the word, so its letters must not be read as
                    // options.
                    k = word.size();
                }
                if (!take(option->id, value, error)) return false;
            }
            continue;
        }
        // Only the first '=' parts name from value: "--dir=a=b" gives "dir" and "a=b". The 2 in
        // the next line stands for the dashes.
        size_t equals = word.find('=');
        std::string name = word.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
        const LongOption* option = find_long(options, name, error);
        if (option == nullptr) return false;
        std::string value;
        if (option->optional_value) {
            // Without '=' the handler gets "", just as it does when nothing follows the '='.
            if (equals != std::string::npos) value = word.substr(equals + 1);
        } else if (option->takes_value) {
            // "--dir=" counts as a value given, though an empty one, and leaves the next word
            // alone.
            if (equals != std::string::npos) {
                value = word.substr(equals + 1);
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                *error = std::string("option '--") + option->name + "' requires an argument";
                return false;
            }
        } else if (equals != std::string::npos) {
            *error = std::string("option '--") + option->name + "' doesn't allow an argument";
            return false;
        }
        if (!take(option->id, value, error)) return false;
    }
    return true;
}

int refuse_command_line(const char* program, const std::string& error) {
    fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n", program, error.c_str(), program);
    return status_usage;
}
