// A child for the console tests and the benchmark, writing and reading its standard
// handles directly (no runtime buffering in between).
//   child sleep          prints "pid=N", then sleeps a minute
//   child burst N        writes N bytes of numbered lines and ends at once
//   child tick           writes a numbered line every 50 ms for a minute
//   child echo           writes back every line it reads until "quit"
//   child window         shows a top-level window that closes on request
//   child nul            writes a line with a NUL byte in the middle
//   child bytes [CP]     sets its console to code page CP, prints "cp=N" (its input code
//                        page), then for every line it reads prints "hex=" and the line's
//                        bytes in hex, and "text=" and the line itself one byte per write,
//                        until "quit"
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

namespace {

void Write(const std::string& text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
              &written, nullptr);
}

int Burst(size_t total) {
    std::string data;
    data.reserve(total);
    for (unsigned line = 0; data.size() < total; ++line) {
        data += "line " + std::to_string(line) + " ........................................\r\n";
    }
    data.resize(total);
    Write(data);
    return 0;
}

// Calls `take` with every line read from standard input (without its line end) until it
// gives false or the input ends.
void ForEachLine(const std::function<bool(const std::string&)>& take) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(in, buffer, sizeof buffer, &got, nullptr) && got > 0) {
        pending.append(buffer, got);
        for (size_t end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (!take(line)) {
                return;
            }
        }
    }
}

int Echo() {
    ForEachLine([](const std::string& line) {
        if (line.rfind("quit", 0) == 0) {
            return false;
        }
        Write(line + "\r\n");
        return true;
    });
    return 0;
}

// Writes one byte at a time, with pauses, so that reads end inside multi-byte characters.
void WriteByteByByte(const std::string& text) {
    for (const char byte : text) {
        Write(std::string(1, byte));
        Sleep(3);
    }
}

int Bytes(UINT codePage) {
    if (codePage != 0) {
        SetConsoleCP(codePage);
        SetConsoleOutputCP(codePage);
    }
    Write("cp=" + std::to_string(GetConsoleCP()) + "\r\n");
    ForEachLine([](const std::string& line) {
        if (line == "quit") {
            return false;
        }
        std::string hex;
        for (const unsigned char byte : line) {
            static const char kDigits[] = "0123456789ABCDEF";
            hex += kDigits[byte >> 4];
            hex += kDigits[byte & 15];
        }
        Write("hex=" + hex + "\r\n");
        WriteByteByByte("text=" + line + "\r\n");
        return true;
    });
    return 0;
}

int ShowWindowUntilClosed() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = [](HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) -> LRESULT {
        if (msg == WM_DESTROY) {
            PostQuitMessage(0);
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wp, lp);
    };
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "ZandockTestChild";
    RegisterClassA(&wc);
    HWND window = CreateWindowA("ZandockTestChild", "Zandock test child", WS_OVERLAPPEDWINDOW, 10,
                                10, 200, 100, nullptr, nullptr, wc.hInstance, nullptr);
    ShowWindow(window, SW_SHOWNOACTIVATE);
    Write("ready\r\n");
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        DispatchMessageA(&msg);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "sleep") {
        Write("pid=" + std::to_string(GetCurrentProcessId()) + "\r\n");
        Sleep(60000);
        return 0;
    }
    if (mode == "burst" && argc > 2) {
        return Burst(static_cast<size_t>(std::strtoul(argv[2], nullptr, 10)));
    }
    if (mode == "tick") {
        for (int tick = 0; tick < 1200; ++tick) {
            Write("tick " + std::to_string(tick) + "\r\n");
            Sleep(50);
        }
        return 0;
    }
    if (mode == "echo") {
        return Echo();
    }
    if (mode == "window") {
        return ShowWindowUntilClosed();
    }
    if (mode == "nul") {
        Write(std::string("before\0after\r\n", 14));
        return 0;
    }
    if (mode == "bytes") {
        return Bytes(argc > 2 ? static_cast<UINT>(std::strtoul(argv[2], nullptr, 10)) : 0);
    }
    return 2;
}
