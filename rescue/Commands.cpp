/*
 * Runs the rescue commands against an offline Windows installation: Run finds the installation's
 * tree, builds one Command around it and dispatches on the command name. Each command picks user
 * profiles, then opens every hive it needs through one HiveSession before reading or changing
 * anything, and refuses with kExitRefused if any hive fails to open. Catalogue keys given as HKLM,
 * HKCU or HKCR paths are turned into a hive file plus a path inside it by PlaceOf. Changes stay in
 * the session until WriteChanged writes the changed hives and reports their backups.
 */
#include "Commands.h"

#include "AutostartLocations.h"
#include "HiveSession.h"
#include "ProgramFinder.h"
#include "RepairSteps.h"
#include "Text.h"
#include "WindowsTree.h"

#include <cinttypes>
#include <vector>

namespace rescue {

namespace {

using catalog::Root;

// Writes the text unchanged; callers add their own newline.
void Print(std::FILE* stream, const std::string& text) {
    std::fputs(text.c_str(), stream);
}

// Prefixes the program name, ends the line and returns kExitRefused, so callers can write `return
// Refuse(...)`.
int Refuse(std::FILE* err, const std::string& message) {
    Print(err, "marrowby-rescue: " + message + "\n");
    return kExitRefused;
}

// A key path split at its first backslash: "SOFTWARE", "Microsoft\...".
std::pair<std::string, std::string> SplitFirst(std::string_view path) {
    // "SYSTEM\CurrentControlSet\Services" gives {"SYSTEM", "CurrentControlSet\Services"}; a path
    // without a backslash gives the whole path and an empty rest.
    const std::size_t cut = path.find('\\');
    if (cut == std::string_view::npos) {
        return {std::string(path), {}};
    }
    return {std::string(path.substr(0, cut)), std::string(path.substr(cut + 1))};
}

// An empty value name is the key's default value, so it is shown as (default) rather than as empty
// quotes.
std::string Quoted(std::string_view name) {
    return name.empty() ? "(default)" : "\"" + Printable(name) + "\"";
}

// Where a catalogue key is in this installation: the hive file and the path inside it.
struct Place {
    // Empty when `problem` is set, because no hive file can be named.
    fs::path hive;
    std::string path;
    std::string shown;   // for the output: the root and the path with the real control set
    std::string problem; // set when the key has no place here
};

// One command run; it is built fresh by Run and used for exactly one of the three entry points.
class Command {
public:
    // The session's first option is false only for "autoruns"; dry run and force are passed on
    // from the request.
    Command(const Request& request, std::FILE* out, std::FILE* err, WindowsTree tree)
        : request_(request), out_(out), err_(err), tree_(std::move(tree)),
          session_({request.command != "autoruns", request.dryRun, request.force}) {}

    // Each entry point expects a fresh Command, since ChooseUsers appends to users_ and calling it
    // twice would list profiles twice.
    int Autoruns();
    int DeleteAutorun();
    int FixRegistry();

private:
    // The profiles the command works on: the one named with --user, or all.
    bool ChooseUsers();
    // Opens every hive in `files`; false after printing the first refusal.
    bool OpenAll(const std::vector<fs::path>& files);
    // Each warning goes to err as its own prefixed line; nothing is refused because of it.
    void PrintWarnings(const std::vector<std::string>& warnings);
    Place LocalMachinePlace(std::string_view path) const;
    // For CurrentUser `user` is dereferenced, so it must not be null; ClassesRoot maps onto
    // SOFTWARE under "Classes".
    Place PlaceOf(Root root, std::string_view path, const Profile* user) const;
    // Prints the backups that writing made and the hives it could not write; false when
    // there were any.
    bool PrintWritten(const HiveSession::Written& written);

    // Held by reference, so the Request must outlive the Command, as it does in Run.
    const Request& request_;
    std::FILE* out_;
    std::FILE* err_;
    WindowsTree tree_;
    HiveSession session_;
    // Points into tree_.profiles, so that vector must not change while these pointers are held.
    std::vector<const Profile*> users_;
    std::string controlSet_; // SYSTEM's current control set, "ControlSet002"
    // Why controlSet_ is empty; LocalMachinePlace hands it on as the place's problem. Only
    // FixRegistry fills either field.
    std::string controlSetProblem_;
};

bool Command::ChooseUsers() {
    // With --user only that profile is used, and a missing name is refused with the list of
    // profile names; without it every profile is used, possibly none.
    if (request_.user) {
        const Profile* profile = FindProfile(tree_, *request_.user);
        if (profile == nullptr) {
            Refuse(err_, "no user profile named \"" + *request_.user + "\" under " +
                             tree_.root.string() + " (profiles: " + UserNames(tree_) + ")");
            return false;
        }
        users_ = {profile};
        return true;
    }
    for (const Profile& profile : tree_.profiles) {
        users_.push_back(&profile);
    }
    return true;
}

bool Command::OpenAll(const std::vector<fs::path>& files) {
    // Stops at the first hive that will not open, so no command starts changing a hive when
    // another is unusable. The commands later call session_.Open again on these same paths to get
    // the Hive.
    for (const fs::path& file : files) {
        std::string refusal;
        if (session_.Open(file, refusal) == nullptr) {
            Refuse(err_, refusal + " Nothing was changed.");
            return false;
        }
    }
    return true;
}

void Command::PrintWarnings(const std::vector<std::string>& warnings) {
    for (const std::string& warning : warnings) {
        Print(err_, "marrowby-rescue: warning: " + warning + "\n");
    }
}

Place Command::LocalMachinePlace(std::string_view path) const {
    // Example with controlSet_ "ControlSet002": "SYSTEM\CurrentControlSet\Services\X" becomes the
    // SYSTEM file, path "ControlSet002\Services\X", shown as "HKLM
    // SYSTEM\ControlSet002\Services\X".
    auto [hive, rest] = SplitFirst(path);
    if (SameName(hive, "SOFTWARE")) {
        return {tree_.software, rest, "HKLM " + std::string(path), {}};
    }
    if (SameName(hive, "SYSTEM")) {
        auto [first, below] = SplitFirst(rest);
        if (SameName(first, "CurrentControlSet")) {
            // The current set could not be resolved, so the place carries the problem and no hive.
            if (controlSet_.empty()) {
                return {{}, {}, "HKLM " + std::string(path), controlSetProblem_};
            }
            // With nothing below, as in "SYSTEM\CurrentControlSet", the path is just the set's
            // name.
            rest = controlSet_ + (below.empty() ? "" : "\\" + below);
        }
        return {tree_.system, rest, "HKLM " + hive + "\\" + rest, {}};
    }
    // Top names other than SOFTWARE and SYSTEM have no file here.
    return {{}, {}, "HKLM " + std::string(path), "no hive of this installation holds it"};
}

Place Command::PlaceOf(Root root, std::string_view path, const Profile* user) const {
    switch (root) {
    case Root::LocalMachine:
        return LocalMachinePlace(path);
    case Root::CurrentUser:
        return {user->ntuser,
                std::string(path),
                "HKCU (" + Printable(user->user) + ") " + std::string(path),
                {}};
    case Root::ClassesRoot:
        return {tree_.software, "Classes\\" + std::string(path), "HKCR " + std::string(path), {}};
    }
    return {};
}

bool Command::PrintWritten(const HiveSession::Written& written) {
    // Backups go to out and failures to err; the result is true only when no hive failed to be
    // written.
    if (!written.backups.empty()) {
        Print(out_, "Backups (copy one back over its hive to undo):\n");
        for (const fs::path& backup : written.backups) {
            Print(out_, "  " + backup.string() + "\n");
        }
    }
    for (const std::string& failure : written.failures) {
        Print(err_, "marrowby-rescue: " + failure + "\n");
    }
    return written.failures.empty();
}

// ---- autoruns ----

int Command::Autoruns() {
    if (!ChooseUsers()) {
        return kExitRefused;
    }
    // Only SOFTWARE and each chosen user's NTUSER.DAT are opened; SYSTEM is not.
    std::vector<fs::path> files{tree_.software};
    for (const Profile* user : users_) {
        files.push_back(user->ntuser);
    }
    if (!OpenAll(files)) {
        return kExitRefused;
    }
    PrintWarnings(session_.Warnings());
    std::string refusal;
    // OpenAll has already opened SOFTWARE, so this Open returns that hive for the finder.
    const ProgramFinder finder(tree_, session_.Open(tree_.software, refusal));

    Print(out_, "LOCATION\tUSER\tNAME\tCOMMAND\tPROGRAM FILE\n");
    std::size_t count = 0;
    // Prints one row per value at the location, with the user column empty for machine locations.
    const auto list = [&](const catalog::Location& location, const Profile* user) {
        const Place place = PlaceOf(location.root, location.keyPath, user);
        Hive* hive = session_.Open(place.hive, refusal);
        // Locations whose hive the session cannot give are skipped without a row.
        if (hive == nullptr) {
            return;
        }
        for (const Hive::NamedValue& named : hive->Values(hive->FindKey(place.path))) {
            const std::string command = ValueText(named.value);
            // Only string values are handed to the finder; other types always show "(not found)".
            const bool text = named.value.type == kRegSz || named.value.type == kRegExpandSz;
            const std::string program = text ? finder.Find(command, user) : std::string();
            Print(out_, std::string(location.name) + "\t" +
                            (user != nullptr ? Printable(user->user) : "") + "\t" +
                            Printable(named.name) + "\t" + Printable(command) + "\t" +
                            (program.empty() ? "(not found)" : Printable(program)) + "\n");
            ++count;
        }
    };
    // The beginner locations are the same keys as "HKLM - Run" and "HKCU - Run".
    for (const catalog::Location& location : catalog::Locations()) {
        if (location.mode != catalog::Mode::Expert) {
            continue;
        }
        // A per-user location is listed once for each chosen profile.
        if (location.root == Root::CurrentUser) {
            for (const Profile* user : users_) {
                list(location, user);
            }
        } else {
            list(location, nullptr);
        }
    }
    // With 1 value and 2 profiles this prints "1 entry in 2 user profile(s) and the machine."
    Print(out_, std::to_string(count) + (count == 1 ? " entry" : " entries") + " in " +
                    std::to_string(users_.size()) + " user profile(s) and the machine.\n");
    return kExitDone;
}

// ---- autorun-delete ----

int Command::DeleteAutorun() {
    const catalog::Location* location = nullptr;
    std::string names;
    // Collects every location name for the refusal message and keeps the first match, including
    // locations of any mode.
    for (const catalog::Location& candidate : catalog::Locations()) {
        names += (names.empty() ? "\"" : ", \"") + std::string(candidate.name) + "\"";
        if (location == nullptr && SameName(candidate.name, request_.location)) {
            location = &candidate;
        }
    }
    if (location == nullptr) {
        return Refuse(err_, "no location named \"" + request_.location + "\"; the locations are " +
                                names + ".");
    }
    const Profile* user = nullptr;
    if (location->root == Root::CurrentUser) {
        // A per-user location needs --user; ChooseUsers then yields exactly that one profile, so
        // front() is safe to take.
        if (!request_.user) {
            return Refuse(err_, std::string(location->name) +
                                    " belongs to a user: say whose with --user USER (profiles: " +
                                    UserNames(tree_) + ").");
        }
        if (!ChooseUsers()) {
            return kExitRefused;
        }
        user = users_.front();
    } else if (request_.user) {
        return Refuse(err_, std::string(location->name) + " belongs to no user: leave out --user.");
    }

    const Place place = PlaceOf(location->root, location->keyPath, user);
    // The single hive is opened first so an unusable hive is refused before anything is read.
    if (!OpenAll({place.hive})) {
        return kExitRefused;
    }
    PrintWarnings(session_.Warnings());
    std::string error;
    Hive* hive = session_.Open(place.hive, error);
    const std::string where =
        std::string(location->name) + (user != nullptr ? " (" + Printable(user->user) + ")" : "");
    const Hive::Key key = hive->FindKey(place.path);
    // Looks the value up by the requested name; an empty name is the default value.
    const std::optional<RawValue> value = hive->Value(key, request_.name);
    if (!value) {
        Print(err_, "marrowby-rescue: " + where + " has no entry named " + Quoted(request_.name) +
                        ". Nothing was changed.\n");
        return kExitNotChanged;
    }
    const std::string entry = Quoted(request_.name) + " = " + Describe(value);
    // A dry run reports the entry and returns before DeleteValue, so no hive is changed or
    // written.
    if (request_.dryRun) {
        Print(out_, "Would remove from " + where + ": " + entry + "\nNothing was written.\n");
        return kExitDone;
    }
    if (!hive->DeleteValue(key, request_.name, error)) {
        Print(err_, "marrowby-rescue: " + where + ": " + entry + " could not be removed: " + error +
                        ". Nothing was changed.\n");
        return kExitNotChanged;
    }
    Print(out_, "Removed from " + where + ": " + entry + "\n");
    // WriteChanged writes the changed hive with a backup stamped by BackupStamp(); a write failure
    // turns the exit into kExitNotChanged even though the value was removed in memory.
    return PrintWritten(session_.WriteChanged(BackupStamp())) ? kExitDone : kExitNotChanged;
}

// ---- fix-registry ----

int Command::FixRegistry() {
    // Repairs need SYSTEM; an installation without it is refused before any hive is opened.
    if (tree_.system.empty()) {
        return Refuse(err_, tree_.root.string() +
                                " has no Windows/System32/config/SYSTEM: it is not a whole "
                                "Windows installation. Nothing was changed.");
    }
    if (!ChooseUsers()) {
        return kExitRefused;
    }
    std::vector<fs::path> files{tree_.software, tree_.system};
    for (const Profile* user : users_) {
        files.push_back(user->ntuser);
    }
    if (!OpenAll(files)) {
        return kExitRefused;
    }
    // A user's UsrClass.dat is only read, to tell where it overrides the machine's classes.
    HiveSession classes({false, false, false});
    std::vector<std::pair<const Profile*, Hive*>> userClasses;
    for (const Profile* user : users_) {
        std::string problem;
        // Profiles without a UsrClass.dat are skipped quietly, and one that fails to open only
        // costs its notes.
        if (user->usrClass.empty()) {
            continue;
        }
        if (Hive* hive = classes.Open(user->usrClass, problem)) {
            userClasses.emplace_back(user, hive);
        } else {
            PrintWarnings({problem + " Its overrides of the classes are not shown."});
        }
    }
    PrintWarnings(session_.Warnings());
    PrintWarnings(classes.Warnings());

    std::string unused;
    Hive* system = session_.Open(tree_.system, unused);
    // Reads a DWORD from SYSTEM\Select. Bytes are little-endian: 02 00 00 00 builds 0, 0, 0, then
    // 2. A missing value, another type or a size other than 4 gives nullopt.
    const auto selected = [&](const char* name) -> std::optional<std::uint32_t> {
        const std::optional<RawValue> value = system->Value(system->FindKey("Select"), name);
        if (!value || value->type != kRegDword || value->bytes.size() != 4) {
            return std::nullopt;
        }
        std::uint32_t number = 0;
        for (int i = 3; i >= 0; --i) {
            number = (number << 8) |
                     static_cast<unsigned char>(value->bytes[static_cast<std::size_t>(i)]);
        }
        return number;
    };
    // 2 gives "ControlSet002"; the width 3 is a minimum, so 1234 gives "ControlSet1234".
    const auto setName = [](std::uint32_t number) {
        char name[24];
        std::snprintf(name, sizeof name, "ControlSet%03" PRIu32, number);
        return std::string(name);
    };
    if (const auto current = selected("Current")) {
        controlSet_ = setName(*current);
        // A key of 0 counts as not found, so a Select\Current naming an absent set leaves
        // controlSet_ empty with a reason.
        if (system->FindKey(controlSet_) == 0) {
            controlSetProblem_ =
                "SYSTEM's Select\\Current names " + controlSet_ + ", which it lacks";
            controlSet_.clear();
        }
    } else {
        controlSetProblem_ = "SYSTEM has no Select\\Current naming its current control set";
    }
    // Only checked when the current set resolved; a differing Default is warned about but not
    // repaired.
    if (const auto next = selected("Default");
        next && !controlSet_.empty() && setName(*next) != controlSet_) {
        PrintWarnings({"SYSTEM's Select\\Default names " + setName(*next) + ", not " + controlSet_ +
                       " (Select\\Current): Windows starts from that one next time, and only " +
                       controlSet_ + " is repaired."});
    }

    std::string users;
    for (const Profile* user : users_) {
        users += (users.empty() ? "" : ", ") + Printable(user->user);
    }
    Print(out_, "Repairing " + tree_.root.string() + ": SOFTWARE, SYSTEM (" +
                    (controlSet_.empty() ? "no control set" : controlSet_) + ")" +
                    (users.empty() ? ", no user profiles" : ", the NTUSER.DAT of " + users) +
                    (request_.dryRun ? " (dry run: nothing is written)" : "") + "\n");

    std::size_t changed = 0;
    std::size_t already = 0;
    std::size_t failed = 0;
    // Numbers each catalogue step; a per-user step shares one number across all its profiles.
    int number = 0;
    for (const catalog::RepairStep& step : catalog::RepairSteps()) {
        ++number;
        std::optional<RawValue> wanted;
        // Ops other than Dword and String leave `wanted` empty, which means the value is to be
        // removed.
        if (step.op == catalog::RepairOp::Dword) {
            wanted = DwordValue(step.number);
        } else if (step.op == catalog::RepairOp::String) {
            wanted = StringValue(step.text);
        }
        // Machine and class steps run once with a null user; per-user steps run once per profile,
        // so with no profiles they do nothing.
        std::vector<const Profile*> targets{nullptr};
        if (step.root == Root::CurrentUser) {
            targets = users_;
        }
        for (const Profile* user : targets) {
            const Place place = PlaceOf(step.root, step.path, user);
            char head[16];
            // Step 7 gives " 7 ", keeping the step numbers aligned up to 99.
            std::snprintf(head, sizeof head, "%2d ", number);
            const std::string line = head + place.shown + " " + Quoted(step.name) + ": ";
            // A key with no place, such as one under an unresolved control set, counts as failed,
            // and the step goes on to its next target.
            if (!place.problem.empty()) {
                Print(out_, line + "could not be changed: " + place.problem + "\n");
                ++failed;
                continue;
            }
            std::string error;
            Hive* hive = session_.Open(place.hive, error);
            Hive::Key key = hive->FindKey(place.path);
            const std::optional<RawValue> old = hive->Value(key, step.name);
            // A value that is absent and is to be removed also compares equal here, so it counts
            // as already so.
            if (old == wanted) {
                Print(out_, line + "already so\n");
                ++already;
                continue;
            }
            bool done = true;
            // In a dry run `done` stays true, so the step is counted and printed as a change that
            // would be made.
            if (!request_.dryRun) {
                if (!wanted) {
                    done = hive->DeleteValue(key, step.name, error);
                } else {
                    // A missing key is created before a value is set in it; removal is left to
                    // DeleteValue whether or not the key exists.
                    key = key != 0 ? key : hive->CreateKey(place.path, error);
                    done = key != 0 && hive->SetValue(key, step.name, *wanted, error);
                }
            }
            if (done) {
                Print(out_, line + Describe(old) + " \u2192 " + Describe(wanted) + "\n");
                ++changed;
            } else {
                std::string message = line + Describe(old);
                message.append(": could not be changed: ").append(error).append("\n");
                Print(out_, message);
                ++failed;
            }
        }
        // Notes about user overrides are only given for class steps that set a value.
        if (step.root != Root::ClassesRoot || !wanted) {
            continue;
        }
        // Windows shows a user the user's own class keys before the machine's.
        for (const auto& [user, hive] : userClasses) {
            // The user's hive is read at step.path itself, while the machine's copy sits under
            // "Classes" in SOFTWARE.
            const std::optional<RawValue> own = hive->Value(hive->FindKey(step.path), step.name);
            // Only a user value that exists and differs from the repaired one is noted.
            if (own && own != wanted) {
                Print(out_, "   note: " + Printable(user->user) + "'s UsrClass.dat has its own " +
                                step.path + " " + Quoted(step.name) + " = " + Describe(own) +
                                ", which " + Printable(user->user) +
                                " sees instead; it is not changed\n");
            }
        }
    }

    // A dry run writes nothing, so its empty result makes the summary say "Nothing was written."
    const HiveSession::Written written =
        request_.dryRun ? HiveSession::Written{} : session_.WriteChanged(BackupStamp());
    Print(out_, std::string("fix-registry: ") + std::to_string(changed) +
                    (request_.dryRun ? " would change, " : " changed, ") + std::to_string(already) +
                    " already so, " + std::to_string(failed) + " could not be changed.\n");
    if (written.backups.empty()) {
        Print(out_, "Nothing was written.\n");
    }
    // Success needs both every hive written and no step failed.
    return PrintWritten(written) && failed == 0 ? kExitDone : kExitNotChanged;
}

} // namespace

int Run(const Request& request, std::FILE* out, std::FILE* err) {
    std::string error;
    // An installation that cannot be found is refused with the finder's own message.
    std::optional<WindowsTree> tree = FindWindowsTree(request.root, error);
    if (!tree) {
        return Refuse(err, error);
    }
    Command command(request, out, err, std::move(*tree));
    if (request.command == "autoruns") {
        return command.Autoruns();
    }
    if (request.command == "autorun-delete") {
        return command.DeleteAutorun();
    }
    // Any other command name runs fix-registry.
    return command.FixRegistry();
}

} // namespace rescue
