# Wine prefix and display handling for scripts and tests. Sourced, not run.
#
# Every Wine process we start runs with HOME and XDG_DATA_HOME inside the build tree:
# a fresh prefix links the Linux home folders into C:\users, and the recycle bin is
# the host's XDG trash, so without this a cleaning test would delete real files.

# wine_scratch_env ROOT: exports the isolated environment under ROOT.
wine_scratch_env() {
    local root="$1"
    mkdir -p "$root/home" "$root/xdg-data" "$root/xdg-config" "$root/xdg-cache"
    export HOME="$root/home"
    export XDG_DATA_HOME="$root/xdg-data"
    export XDG_CONFIG_HOME="$root/xdg-config"
    export XDG_CACHE_HOME="$root/xdg-cache"
    export WINEARCH=win64
    export WINEDEBUG="${WINEDEBUG:--all}"
    # Wine turns Unix file names into Windows ones through the locale's character set: under
    # C or POSIX it cannot open a file below a folder with letters beyond ASCII (c0000135).
    if [ "$(locale charmap 2>/dev/null)" != UTF-8 ]; then
        export LC_ALL=C.UTF-8
    fi
    # No Mono or Gecko installers in a fresh prefix: they would try the network.
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
}

# Fonts a prefix needs to look as Windows does: Marlett draws the caption buttons, Tahoma is
# the controls' font. Debian ships Wine's own in fonts-wine (only a recommended package of
# wine), and Wine 8 does not load them from there by itself: they are copied into each
# prefix's C:\windows\Fonts.
TOOLKIT_WINE_FONTS=/usr/share/wine/fonts
TOOLKIT_REQUIRED_FONTS=(marlett.ttf tahoma.ttf tahomabd.ttf)

# wine_reg_value FILE KEY NAME: the string value NAME of KEY (as in `wine reg`, without the
# root) in a prefix's user.reg or system.reg; empty when missing.
wine_reg_value() {
    local doubled="${2//\\/\\\\}"
    # ENVIRON, not -v: awk would read the backslashes as escapes.
    KEY="[$doubled]" NAME="\"$3\"=" awk '
        BEGIN { key = tolower(ENVIRON["KEY"]); name = tolower(ENVIRON["NAME"]) }
        /^\[/ { inside = tolower(substr($0, 1, length(key) + 1)) == key " "; next }
        inside && tolower(substr($0, 1, length(name))) == name {
            value = substr($0, length(name) + 1)
            gsub(/^"|"$/, "", value)
            print value
            exit
        }' "$1" 2>/dev/null
}

# wine_prefix_problems PREFIX: what the prefix lacks, one line each; nothing when complete.
wine_prefix_problems() {
    local prefix="$1" font
    if [ ! -f "$prefix/system.reg" ] || [ ! -f "$prefix/user.reg" ]; then
        echo "no registry: wineboot did not finish making it"
        return
    fi
    for font in "${TOOLKIT_REQUIRED_FONTS[@]}"; do
        [ -s "$prefix/drive_c/windows/Fonts/$font" ] ||
            echo "font $font is not in C:\\windows\\Fonts ($TOOLKIT_WINE_FONTS/$font comes with the Debian package fonts-wine)"
    done
    [ "$(wine_reg_value "$prefix/user.reg" 'Software\Wine\Explorer' Desktop)" = Default ] ||
        echo "the virtual desktop is not on (HKCU\\Software\\Wine\\Explorer Desktop=Default)"
    [ "$(wine_reg_value "$prefix/user.reg" 'Software\Wine\Explorer\Desktops' Default)" = 1024x768 ] ||
        echo "the virtual desktop has no size (HKCU\\Software\\Wine\\Explorer\\Desktops Default=1024x768)"
}

# wine_check_prefix PREFIX: fails, saying what is missing, when the prefix is incomplete.
wine_check_prefix() {
    local problems
    problems="$(wine_prefix_problems "$1")"
    [ -z "$problems" ] && return 0
    echo "The Wine prefix $1 is incomplete; programs would not look as they do elsewhere:" >&2
    printf '%s\n' "$problems" | sed 's/^/  - /' >&2
    return 1
}

# wine_template WINEROOT: makes WINEROOT/template once (about 10 s), under a lock so
# parallel tests wait for one another. Echoes the template's path; fails, saying what is
# missing, when the prefix cannot be made complete.
wine_template() {
    local root="$1" template="$1/template"
    mkdir -p "$root"
    (
        flock 9
        if [ -f "$template/.ready" ] && [ -n "$(wine_prefix_problems "$template")" ]; then
            # Made by an older set-up, or before fonts-wine was installed.
            echo "Making the template prefix again: $(wine_prefix_problems "$template" | head -n 1)" >&2
            rm -f "$template/.ready"
        fi
        if [ ! -f "$template/.ready" ]; then
            rm -rf "$template"
            wine_scratch_env "$root/scratch-template"
            export WINEPREFIX="$template"
            wineboot -i >/dev/null 2>&1 || true
            wineserver -w
            # Wine's virtual desktop: frames and captions drawn, fast hide/destroy, exit
            # codes passed through.
            wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
            wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f \
                >/dev/null 2>&1
            wineserver -w
            if [ -d "$TOOLKIT_WINE_FONTS" ] && [ -d "$template/drive_c/windows/Fonts" ]; then
                cp "$TOOLKIT_WINE_FONTS"/* "$template/drive_c/windows/Fonts/"
            fi
            # The prefix's user folders must not point into the (scratch) home.
            local link
            while IFS= read -r link; do
                rm -f "$link" && mkdir -p "$link"
            done < <(find "$template/drive_c/users" -maxdepth 3 -type l 2>/dev/null)
            wine_check_prefix "$template" || exit 1
            touch "$template/.ready"
        fi
    ) 9>"$root/template.lock" || return 1
    echo "$template"
}

# wine_fresh_prefix WINEROOT NAME: a fresh copy of the template; echoes its path.
wine_fresh_prefix() {
    local root="$1" name="$2" template
    template="$(wine_template "$root")" || return 1
    local prefix="$root/prefixes/$name"
    rm -rf "$prefix"
    mkdir -p "$root/prefixes"
    cp -a "$template" "$prefix"
    echo "$prefix"
}

# wine_kept_prefix WINEROOT NAME: the prefix WINEROOT/NAME that scripts/run and
# scripts/screenshot keep between runs, copied from the template once. One made by an older
# set-up is made again; echoes its path, or fails saying what is missing.
wine_kept_prefix() {
    local root="$1" prefix="$1/$2" template
    template="$(wine_template "$root")" || return 1
    if [ -d "$prefix" ] && [ -n "$(wine_prefix_problems "$prefix")" ]; then
        echo "Making $prefix again: $(wine_prefix_problems "$prefix" | head -n 1)" >&2
        rm -rf "$prefix"
    fi
    [ -d "$prefix" ] || cp -a "$template" "$prefix"
    wine_check_prefix "$prefix" || return 1
    echo "$prefix"
}

# start_private_display: starts Xvfb on a free display and exports DISPLAY.
# Sets TOOLKIT_XVFB_PID; stop it with stop_private_display.
start_private_display() {
    local fifo
    fifo="$(mktemp -u)"
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
    TOOLKIT_XVFB_PID=$!
    local number
    read -r number <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$number"
}

stop_private_display() {
    if [ -n "${TOOLKIT_XVFB_PID:-}" ]; then
        kill "$TOOLKIT_XVFB_PID" 2>/dev/null || true
        # Xvfb ends at once on TERM; never wait on it for long.
        local tries=0
        while kill -0 "$TOOLKIT_XVFB_PID" 2>/dev/null && [ $tries -lt 50 ]; do
            sleep 0.1
            tries=$((tries + 1))
        done
        kill -9 "$TOOLKIT_XVFB_PID" 2>/dev/null || true
        wait "$TOOLKIT_XVFB_PID" 2>/dev/null || true
        TOOLKIT_XVFB_PID=""
    fi
}
