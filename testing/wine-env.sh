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
    # No Mono or Gecko installers in a fresh prefix: they would try the network.
    export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree=;mshtml=}"
}

# wine_template WINEROOT: makes WINEROOT/template once (about 10 s), under a lock so
# parallel tests wait for one another. Echoes the template's path.
wine_template() {
    local root="$1" template="$1/template"
    mkdir -p "$root"
    (
        flock 9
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
            # Without Marlett the caption buttons draw as letters.
            cp /usr/share/wine/fonts/marlett.ttf "$template/drive_c/windows/Fonts/" 2>/dev/null || true
            # The prefix's user folders must not point into the (scratch) home.
            local link
            while IFS= read -r link; do
                rm -f "$link" && mkdir -p "$link"
            done < <(find "$template/drive_c/users" -maxdepth 3 -type l 2>/dev/null)
            touch "$template/.ready"
        fi
    ) 9>"$root/template.lock"
    echo "$template"
}

# wine_fresh_prefix WINEROOT NAME: a fresh copy of the template; echoes its path.
wine_fresh_prefix() {
    local root="$1" name="$2" template
    template="$(wine_template "$root")"
    local prefix="$root/prefixes/$name"
    rm -rf "$prefix"
    mkdir -p "$root/prefixes"
    cp -a "$template" "$prefix"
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
