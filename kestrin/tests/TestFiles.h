// Small generated files for the Wine tests: executables and documents made of filler bytes
// with the compound-document signature and markers placed where a case needs them.
#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace testfiles {

namespace fs = std::filesystem;

inline const std::string kSig("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
                              24);

inline std::string Bytes(std::size_t size, bool mz,
                         const std::map<std::size_t, std::string>& inserts) {
    std::string bytes(size, 'q');
    if (mz) {
        bytes.replace(0, 2, "MZ");
    }
    for (const auto& [offset, text] : inserts) {
        bytes.replace(offset, text.size(), text);
    }
    return bytes;
}

inline void Write(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace testfiles
