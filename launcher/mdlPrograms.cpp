/*
 * Locates the launcher's own folder, checks whether each program in the fixed table is there,
 * starts the one chosen and turns Windows error codes into text. Check returns an Availability of
 * a ready flag and a reason; the reason is the text the launcher shows. Start first creates the
 * process directly, with the folder as its working directory. When Windows answers that elevation
 * is required, it hands over to the shell's "runas" verb. Both ways return 0 on success, otherwise
 * a Windows error code.
 */
#include "mdlPrograms.h"

#include "win/Process.h"

#include <shellapi.h>

namespace mdlPrograms {

namespace {

// ERROR_ELEVATION_REQUIRED, which MinGW's headers lack.
constexpr DWORD kElevationRequired = 740;

// The table's order is the list's row order; Programs() returns a span over it.
const Program kPrograms[] = {
#include "ProgramTable.inc"
};

std::wstring WithoutTrailingBackslash(const std::wstring& folder) {
    // For example, "C:\Tools\" becomes "C:\Tools" in the reason text. A lone "\" is kept.
    if (folder.size() > 1 && folder.back() == L'\\') {
        return folder.substr(0, folder.size() - 1);
    }
    return folder;
}

} // namespace

std::span<const Program> Programs() {
    return kPrograms;
}

std::wstring OwnFolder() {
    // Paths may be longer than MAX_PATH: grow until the name fits.
    std::wstring path(MAX_PATH, L'\0');
    // GetModuleFileNameW returns the full buffer size when the name was cut short, so the buffer
    // doubles (260, 520, ...) until the length is smaller than the size.
    while (true) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    // Keeps everything through the last backslash: "C:\Tools\launcher.exe" gives "C:\Tools\". With
    // no backslash, npos+1 wraps to 0 and the result is empty.
    return path.substr(0, path.find_last_of(L'\\') + 1);
}

Availability Check(const std::wstring& folder, const Program& program) {
    const std::wstring path = folder + program.fileName;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // This is read at once, before any other call can change it. A missing file or folder gets
        // its own text; any other failure, such as a denied access, gets the system's message.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            return {false, L"Not available: " + std::wstring(program.fileName) +
                               L" is not in the launcher's folder, " +
                               WithoutTrailingBackslash(folder) + L"."};
        }
        return {false, L"Not available: " + std::wstring(program.fileName) + L" cannot be read: " +
                           ErrorText(error)};
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return {false, L"Not available: " + path + L" is a folder, not a program."};
    }
    return {true, {}};
}

DWORD Start(const std::wstring& path, const std::wstring& folder, win::ProcessInfo& started) {
    win::StartOptions options;
    options.directory = folder.c_str();
    started = win::StartProgram(path, {}, options);
    if (started.process) {
        return 0;
    }
    const DWORD error = GetLastError();
    // An administrator's process that asks for more rights than it has cannot be created
    // directly; the shell asks the user and starts it.
    if (error == kElevationRequired) {
        return StartElevated(path, folder, started);
    }
    return error;
}

DWORD StartElevated(const std::wstring& path, const std::wstring& folder,
                    win::ProcessInfo& started) {
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // NOCLOSEPROCESS returns the process handle. FLAG_NO_UI keeps the shell from showing its own
    // error boxes, so failures come back as codes for the caller to word.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"runas";
    info.lpFile = path.c_str();
    info.lpDirectory = folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        return GetLastError();
    }
    started = win::ProcessInfo{};
    started.process.Reset(info.hProcess);
    // The shell may succeed without a process handle, in which case the process id stays 0.
    started.processId = info.hProcess != nullptr ? GetProcessId(info.hProcess) : 0;
    return 0;
}

std::wstring ErrorText(DWORD error) {
    wchar_t* buffer = nullptr;
    // With ALLOCATE_BUFFER the system allocates the text and stores its address in buffer, hence
    // the cast of &buffer and the LocalFree below.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    // Trailing line breaks and spaces are trimmed; an unknown code gives, for example, "Error
    // 1234.".
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ')) {
        text.pop_back();
    }
    if (text.empty()) {
        text = L"Error " + std::to_wstring(error) + L".";
    }
    return text;
}

} // namespace mdlPrograms
