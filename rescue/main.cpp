// marrowby-rescue: Quenwick's autostart entries and Tollbeck's registry repair, on the
// registry hive files of a Windows disk mounted under Linux (a rescue system).
#include "Commands.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The help text: `-h` or `--help` prints it to stdout and exits with the done status. `BadUsage`
// prints it to stderr after a one-line message.
constexpr char kUsage[] =
    "usage: marrowby-rescue autoruns ROOT [--user USER]\n"
    "       marrowby-rescue autorun-delete ROOT LOCATION NAME [--user USER] [--dry-run] "
    "[--force]\n"
    "       marrowby-rescue fix-registry ROOT [--user USER] [--dry-run] [--force]\n"
    "\n"
    "ROOT is where the Windows disk is mounted: the folder that holds Windows/ and Users/\n"
    "(or Documents and Settings/).\n"
    "\n"
    "  autoruns        lists the programs Windows starts from the Run, RunOnce, RunOnceEx\n"
    "                  and RunServices keys of the machine and of every user profile: one\n"
    "                  tab-separated row each (location, user, name, command, program file).\n"
    "  autorun-delete  removes the entry NAME from LOCATION, named as autoruns names it\n"
    "                  (\"HKLM - Run\", \"HKCU - RunOnce\", ...); a user's location needs --user.\n"
    "                  NAME \"\" is the key's default value.\n"
    "  fix-registry    puts back the 48 settings that viruses commonly change (the Registry\n"
    "                  Editor, Task Manager, the command prompt, the open commands of\n"
    "                  programs, the logon shell, ...), in every user profile or in USER's.\n"
    "\n"
    "  --user USER  only this user profile (the name of its folder)\n"
    "  --dry-run    print what would change, change nothing\n"
    "  --force      also write a hive that Windows did not close cleanly (its transaction\n"
    "               log's changes are lost); take a backup of the disk first\n"
    "  -h, --help   show this text\n"
    "\n"
    "Before writing a hive, a copy of it is made beside it as NAME.marrowby-YYYYMMDD-HHMMSS;\n"
    "copy it back over the hive to undo the change.\n"
    "\n"
    "Exit status: 0 it ran; 1 something it was asked to change could not be changed;\n"
    "             2 bad usage, or refused because it was not safe: nothing was changed.\n";

// Every usage error ends here, before `rescue::Run` is reached, so no hive is opened or written;
// the tests expect status 2 and the message on stderr.
int BadUsage(const std::string& message) {
    std::fprintf(stderr, "marrowby-rescue: %s\n\n%s", message.c_str(), kUsage);
    return rescue::kExitRefused;
}

} // namespace

int main(int argc, char** argv) {
    rescue::Request request;
    std::vector<std::string> words;
    bool optionsDone = false;
    // Options may stand anywhere among the words, and the words keep their order. For example,
    // `autoruns ROOT --user alice` gives words {`autoruns`, `ROOT`} and user `alice`.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // After `--` everything is a word. An empty argument or a lone `-` is also a word because
        // its size is under 2, so NAME `""` (the default value) reaches `words`. A NAME beginning
        // with `-` needs `--` before it.
        if (optionsDone || arg.size() < 2 || arg[0] != '-') {
            words.push_back(arg);
        } else if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return rescue::kExitDone;
        } else if (arg == "--") {
            optionsDone = true;
        } else if (arg == "--dry-run") {
            request.dryRun = true;
        } else if (arg == "--force") {
            request.force = true;
        } else if (arg == "--user") {
            // `--user` as the last argument has no value to take.
            if (i + 1 >= argc) {
                return BadUsage("--user needs a user's name");
            }
            // The next argument is taken as it is, even when it begins with `-`.
            request.user = argv[++i];
        } else if (arg.rfind("--user=", 0) == 0) {
            // `--user=bob` gives `bob`. A bare `--user=` gives an empty user.
            request.user = arg.substr(7);
        } else {
            return BadUsage("unknown option " + arg);
        }
    }
    if (words.empty()) {
        return BadUsage("no command given");
    }
    // The first word is always the command, so `ROOT autoruns` is refused as an unknown command
    // named ROOT.
    request.command = words[0];
    // `wanted` counts the command word too: `autoruns ROOT` is 2, `autorun-delete ROOT LOCATION
    // NAME` is 4.
    std::size_t wanted = 0;
    if (request.command == "autoruns" || request.command == "fix-registry") {
        wanted = 2;
    } else if (request.command == "autorun-delete") {
        wanted = 4;
    } else {
        return BadUsage("unknown command " + request.command);
    }
    if (words.size() != wanted) {
        return BadUsage(request.command + (words.size() < wanted ? ": too few" : ": too many") +
                        " arguments");
    }
    // Only `autoruns` refuses these flags; `fix-registry` and `autorun-delete` take both.
    if (request.command == "autoruns" && (request.dryRun || request.force)) {
        return BadUsage("autoruns changes nothing: --dry-run and --force do not apply");
    }
    request.root = words[1];
    // Only `autorun-delete` has a location and a name; for the other commands they stay as
    // `Request` leaves them.
    if (wanted == 4) {
        request.location = words[2];
        request.name = words[3];
    }
    // `Run` gets both streams, so everything it reports goes where `main` writes.
    const int status = rescue::Run(request, stdout, stderr);
    std::fflush(stdout);
    return status;
}
