/*
 * Finds the processes a given parent started by taking Toolhelp snapshots, opens each match and
 * records its image path and command line, the latter read out of the process's own memory.
 * WaitForChild repeats ChildrenOf through WaitFor until some command line holds a needle. The
 * other helpers register a shell open command under HKEY_CLASSES_ROOT, compare paths, and build a
 * folder where a program sits beside copies of a planted file.
 */
#include "Processes.h"

#include <tlhelp32.h>
#include <winternl.h>

namespace ui {

namespace {

// The command line of another process, read from its process parameters.
std::wstring CommandLineOf(HANDLE process) {
    // Three reads in a chain: the basic information gives the PEB address, the PEB gives the
    // process parameters address, and those give the command line's UNICODE_STRING. Any failed
    // step yields an empty string.
    PROCESS_BASIC_INFORMATION basic{};
    PEB peb{};
    RTL_USER_PROCESS_PARAMETERS parameters{};
    if (!NT_SUCCESS(NtQueryInformationProcess(process, ProcessBasicInformation, &basic,
                                              sizeof basic, nullptr)) ||
        !ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, nullptr) ||
        !ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters,
                           nullptr)) {
        return {};
    }
    // Length is in bytes and excludes any terminator, so 40 bytes make 20 characters.
    std::wstring text(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
    if (!ReadProcessMemory(process, parameters.CommandLine.Buffer, text.data(),
                           text.size() * sizeof(wchar_t), nullptr)) {
        return {};
    }
    return text;
}

std::wstring ImageOf(HANDLE process) {
    // 32768 characters is the longest extended-length path. On return, size holds the characters
    // written without the terminator, which the resize trims to.
    std::wstring path(32768, L'\0');
    auto size = static_cast<DWORD>(path.size());
    if (!QueryFullProcessImageNameW(process, 0, path.data(), &size)) {
        return {};
    }
    path.resize(size);
    return path;
}

} // namespace

std::vector<ChildProcess> ChildrenOf(DWORD parent, const std::wstring& exeName) {
    std::vector<ChildProcess> children;
    // A snapshot sees only processes alive at that instant, so a child started a moment later is
    // missed; WaitForChild covers that by polling.
    win::UniqueHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
         more = Process32NextW(snapshot.Get(), &entry)) {
        // Only the bare file name in szExeFile is compared, ignoring case; an empty exeName lets
        // every child of the parent through.
        if (entry.th32ParentProcessID != parent ||
            (!exeName.empty() && _wcsicmp(entry.szExeFile, exeName.c_str()) != 0)) {
            continue;
        }
        ChildProcess child;
        child.id = entry.th32ProcessID;
        // Query rights serve the image name and NtQueryInformationProcess, VM_READ serves
        // ReadProcessMemory, and terminate and synchronize let a test end or wait on the child.
        child.process.Reset(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ |
                                            PROCESS_TERMINATE | SYNCHRONIZE,
                                        FALSE, entry.th32ProcessID));
        if (!child.process) {
            continue; // ended meanwhile
        }
        child.image = ImageOf(child.process.Get());
        child.commandLine = CommandLineOf(child.process.Get());
        children.push_back(std::move(child));
    }
    return children;
}

ChildProcess WaitForChild(DWORD parent, const std::wstring& exeName, const std::wstring& needle,
                          Duration timeout) {
    // On timeout `found` stays default: id 0 and no handle. Each poll builds a fresh list; the
    // first match is moved out, and the handles of the other children close when that temporary
    // list is destroyed.
    ChildProcess found;
    WaitFor(
        [&] {
            for (ChildProcess& child : ChildrenOf(parent, exeName)) {
                // An empty needle is found at position 0, so the first child matches.
                if (child.commandLine.find(needle) != std::wstring::npos) {
                    found = std::move(child);
                    return true;
                }
            }
            return false;
        },
        timeout);
    return found;
}

bool RegisterOpener(const std::wstring& extension, const std::wstring& program) {
    // The machine's classes: Wine does not merge HKCU\Software\Classes into them.
    const std::wstring type = L"toolkittest" + extension.substr(1);
    const std::wstring command = L"\"" + program + L"\" \"%1\"";
    const auto set = [](const std::wstring& key, const std::wstring& value) {
        return RegSetValueW(HKEY_CLASSES_ROOT, key.c_str(), REG_SZ, value.c_str(),
                            static_cast<DWORD>(value.size() * sizeof(wchar_t))) == ERROR_SUCCESS;
    };
    // The command key is written only when the extension key was set.
    return set(extension, type) && set(type + L"\\shell\\open\\command", command);
}

// An ordinal comparison that ignores case: "C:\A" equals "c:\a", but "C:/a" and "C:\a" differ,
// because separators and relative parts are not normalized.
bool SamePath(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(),
                                static_cast<int>(b.size()), TRUE) == CSTR_EQUAL;
}

// Existing files are overwritten, so a repeated run refreshes the folder; filesystem failures
// throw std::filesystem::filesystem_error.
std::filesystem::path CopyWithPlanted(const std::filesystem::path& program,
                                      const std::filesystem::path& folder,
                                      const std::filesystem::path& plant,
                                      const std::vector<std::wstring>& names) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    fs::path copy = folder / program.filename();
    fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
    for (const std::wstring& name : names) {
        fs::copy_file(plant, folder / name, fs::copy_options::overwrite_existing);
    }
    return copy;
}

} // namespace ui
