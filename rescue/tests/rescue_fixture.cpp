// rescue-fixture DIR: writes a fake Windows installation into DIR to try marrowby-rescue on:
// the tests' installation, locked as a virus leaves it, with the virus starting itself from
// the machine's Run key and from alice's.
#include "HiveMaker.h"

#include <cstdio>

using namespace rescue::testing;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: rescue-fixture DIR (a folder that does not exist yet)\n", stderr);
        return 2;
    }
    const fs::path root = argv[1];
    std::error_code ec;
    if (fs::exists(root, ec)) {
        std::fprintf(stderr, "rescue-fixture: %s exists already; name a new folder\n", argv[1]);
        return 2;
    }
    const FakeInstall tree(root);
    LockLikeAVirus(tree);
    WriteFile(root / "Windows/system32/svch0st.exe", "MZ");
    HiveWriter(tree.software)
        .Set("Microsoft\\Windows\\CurrentVersion\\Run", "Vendor",
             Sz(u"\"C:\\Program Files\\Vendor\\app.exe\" /background"))
        .Set("Microsoft\\Windows\\CurrentVersion\\Run", "Windows Host",
             Sz(u"C:\\WINDOWS\\System32\\svch0st.exe -k"));
    HiveWriter(tree.alice)
        .Set("Software\\Microsoft\\Windows\\CurrentVersion\\Run", "Helper",
             ExpandSz(u"%APPDATA%\\evil.exe --quiet"));
    std::printf("A fake Windows installation is in %s\n", argv[1]);
    return 0;
}
