# Set-up shared by scripts/run, scripts/test and scripts/screenshot. Sourced, not run.
set -euo pipefail

TOOLKIT_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TOOLKIT_PROGRAMS=(kestrin tollbeck quenwick orvell zandock)
# fonts-wine: Marlett and Tahoma for the prefixes (only recommended by wine, and recommended
# packages are not installed here).
TOOLKIT_PACKAGES=(cmake make g++ googletest python3 clang-format clang-tidy g++-mingw-w64-x86-64-posix
                  wine wine64 fonts-wine xvfb xdotool imagemagick x11-utils)

say() { printf '%s\n' "$*" >&2; }

# Installs the Debian packages the build, run and tests need, when any is missing.
ensure_packages() {
    local missing=() wanted=("${TOOLKIT_PACKAGES[@]}") list
    # A program that needs more lists its packages in its own packages.txt.
    for list in "$TOOLKIT_ROOT"/*/packages.txt; do
        [ -f "$list" ] || continue
        mapfile -t -O "${#wanted[@]}" wanted < <(grep -v '^#' "$list" | tr -s ' ' '\n' | grep .)
    done
    for p in "${wanted[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    say "Installing: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -ne 0 ] && sudo=(sudo)
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
}

# build_dir PRESET: the preset's build tree. TOOLKIT_BUILD_DIR moves the windows tree
# elsewhere (for engineers who keep several trees side by side).
build_dir() {
    if [ "$1" = windows ] && [ -n "${TOOLKIT_BUILD_DIR:-}" ]; then
        echo "$TOOLKIT_BUILD_DIR"
    else
        echo "$TOOLKIT_ROOT/build/$1"
    fi
}

# build_preset NAME [TARGET...]: configures (once) and builds one preset, or only the
# targets named (so one program does not wait for the others to compile).
build_preset() {
    local preset="$1" dir
    shift
    dir="$(build_dir "$preset")"
    cd "$TOOLKIT_ROOT"
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        cmake --preset "$preset" -B "$dir" >/dev/null
    fi
    if [ $# -gt 0 ]; then
        # A tree configured before one of these targets was added knows nothing of it.
        local targets target
        targets="$(cmake --build "$dir" --target help 2>/dev/null)"
        for target in "$@"; do
            if ! grep -qE -- "(^|[ .])$target( |$)" <<<"$targets"; then
                cmake "$dir" >/dev/null
                break
            fi
        done
        cmake --build "$dir" -j "$(nproc)" --target "$@"
    else
        cmake --build "$dir" -j "$(nproc)"
    fi
}

# The CMake target of a program name (kestrin -> Kestrin; abouthost is the test host;
# marrowby, the launcher, runs from the folder that gathers the whole suite).
program_target() {
    case "$1" in
    abouthost) echo AboutHost ;;
    marrowby) echo suite ;;
    *) echo "${1^}" ;;
    esac
}

# Program name (lower case) -> executable base name.
program_exe() {
    local name="$1"
    echo "${name^}"
}

# The folder of the windows tree that holds a program's executable.
program_dir() {
    case "$1" in
    abouthost) echo "$(build_dir windows)/shared/tests" ;;
    marrowby) echo "$(build_dir windows)/suite" ;;
    *) echo "$(build_dir windows)/$1" ;;
    esac
}

# Lists the programs that exist so far.
existing_programs() {
    local p
    for p in "${TOOLKIT_PROGRAMS[@]}"; do
        if [ -f "$TOOLKIT_ROOT/$p/CMakeLists.txt" ]; then
            printf '%s ' "$p"
        fi
    done
}

# The tools under testing/ keep the prefix and display logic in one place.
# shellcheck source=../testing/wine-env.sh
source "$TOOLKIT_ROOT/testing/wine-env.sh"
