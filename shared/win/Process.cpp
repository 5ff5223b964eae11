#include "Process.h"

namespace win {

namespace {

// A folder from one of the Get...DirectoryW/A calls, which give the length they need when
// the buffer is too small, followed by "\" and `name`; empty when the call fails.
template <typename Char, typename Query>
std::basic_string<Char> InFolder(Query query, std::basic_string_view<Char> name) {
    std::basic_string<Char> path(MAX_PATH, Char{});
    UINT length = query(path.data(), static_cast<UINT>(path.size()));
    if (length >= path.size()) {
        path.resize(length);
        length = query(path.data(), static_cast<UINT>(path.size()));
    }
    if (length == 0 || length >= path.size()) {
        return {};
    }
    path.resize(length);
    if (path.back() != Char('\\')) {
        path += Char('\\');
    }
    return path.append(name);
}

ProcessInfo Start(const wchar_t* application, std::wstring commandLine,
                  const StartOptions& options) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = options.show;
    if (options.input != nullptr || options.output != nullptr || options.error != nullptr) {
        startup.dwFlags |= STARTF_USESTDHANDLES;
        startup.hStdInput = options.input;
        startup.hStdOutput = options.output;
        startup.hStdError = options.error;
    }
    PROCESS_INFORMATION pi{};
    // CreateProcessW may write into the command line, so it gets its own copy.
    if (!CreateProcessW(application, commandLine.data(), nullptr, nullptr,
                        options.inheritHandles ? TRUE : FALSE, options.flags, nullptr,
                        options.directory, &startup, &pi)) {
        return {};
    }
    return ProcessInfo::From(pi);
}

} // namespace

std::wstring InWindowsFolder(std::wstring_view name) {
    return InFolder<wchar_t>(GetWindowsDirectoryW, name);
}

std::wstring InSystemFolder(std::wstring_view name) {
    return InFolder<wchar_t>(GetSystemDirectoryW, name);
}

std::string InWindowsFolder(std::string_view name) {
    return InFolder<char>(GetWindowsDirectoryA, name);
}

std::string InSystemFolder(std::string_view name) {
    return InFolder<char>(GetSystemDirectoryA, name);
}

std::wstring Widen(std::string_view text, UINT codePage) {
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(codePage, 0, text.data(), size, wide.data(), length);
    return wide;
}

std::string Narrow(std::wstring_view wide, UINT codePage) {
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(codePage, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length > 0 ? length : 0), '\0');
    WideCharToMultiByte(codePage, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

ProcessInfo StartProgram(const std::wstring& program, std::wstring_view arguments,
                         const StartOptions& options) {
    if (program.empty()) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    std::wstring commandLine = L"\"" + program + L"\"";
    if (!arguments.empty()) {
        commandLine.append(L" ").append(arguments);
    }
    // The program is named twice: as the image to run, so nothing is searched for, and as the
    // command line's first word, where programs look for their own name.
    return Start(program.c_str(), std::move(commandLine), options);
}

ProcessInfo StartCommandLine(std::wstring_view commandLine, const StartOptions& options) {
    return Start(nullptr, std::wstring(commandLine), options);
}

ProcessInfo SelectInExplorer(std::wstring_view path) {
    // Quoted: unquoted, a comma in the path would end the /select argument early.
    std::wstring arguments = L"/select,";
    if (!path.empty()) {
        arguments.append(L"\"").append(path).append(L"\"");
    }
    return StartProgram(InWindowsFolder(L"explorer.exe"), arguments);
}

} // namespace win
