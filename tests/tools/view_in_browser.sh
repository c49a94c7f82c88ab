#!/usr/bin/env bash
# Opens pages of `ovra-model view` in headless Chromium, which draws WebGL on the CPU through
# SwiftShader, and checks that
#   - the pages load without a script error (the page counts them in <html data-errors>);
#   - the screenshot of the example ship differs from that of an empty scene;
#   - the replay of the ship's run reaches its last frame (<html data-replay="done">);
#   - pointing at a scene node names it (the page's #probe keeps the tooltip in data-probe).
# Everything goes to OUT_DIR: the pages, the screenshots (ship.png, empty.png) and the dumped DOMs.
#
#   view_in_browser.sh TOOL ASSETS_DIR OUT_DIR
set -euo pipefail

readonly tool=$1 assets=$2 out=$3

fail() { printf 'FAILED: %s\n' "$*" >&2; exit 1; }

browser=$(command -v chromium || command -v chromium-browser || true)
[[ -n $browser ]] || fail "no chromium on this machine: './ovra.sh browser' installs it"

rm -rf "$out"
mkdir -p "$out"

flags=(--headless --use-angle=swiftshader --enable-unsafe-swiftshader --hide-scrollbars --window-size=1024,640
       --no-first-run --no-default-browser-check --disable-extensions --mute-audio
       "--user-data-dir=$out/profile")
# Chromium's sandbox refuses to run as root; anyone else keeps it.
[[ $(id -u) -eq 0 ]] && flags+=(--no-sandbox)

# chrome <page-url> <flag...>: runs the browser on the page, its own log in $out/chromium.log.
chrome() {
    local url=$1
    shift
    timeout 120 "$browser" "${flags[@]}" "$@" "$url" 2>>"$out/chromium.log"
}

# html_attribute <dom-file> <name>: the value of the attribute on the <html> element.
html_attribute() {
    head -c 4096 "$1" | tr '\n' ' ' | grep -o -m 1 '<html[^>]*>' | grep -o " $2=\"[^\"]*\"" | sed 's/.*="\(.*\)"/\1/'
}

# check_dom <dom-file> <what>: the page is ready and reports no script error.
check_dom() {
    [[ -s $1 ]] || fail "$2: the browser dumped no DOM (see $out/chromium.log)"
    [[ $(html_attribute "$1" data-state) == ready ]] || fail "$2: the page never got ready (see $1)"
    local errors
    errors=$(html_attribute "$1" data-errors)
    [[ $errors == 0 ]] || fail "$2: $errors script errors: $(sed -n '/<pre id="errors"/,/<\/pre>/p' "$1" | head -20)"
}

printf '<?xml version="1.0"?>\n<models><model name="Empty"/></models>\n' >"$out/empty.model"
# From the assets' folder, so that the page names the file as the main job does.
(cd "$assets" && "$tool" view ship.model ship --count 3 --seconds 5 --out "$out/ship.html")
"$tool" view "$out/empty.model" empty --out "$out/empty.html"

# The replay, played four times as fast, until it stops at its last frame.
chrome "file://$out/ship.html#speed=4&probe" --virtual-time-budget=30000 --dump-dom >"$out/ship.dom.html"
check_dom "$out/ship.dom.html" "ship replay"
probe=$(html_attribute "$out/ship.dom.html" data-probe)
[[ $probe == *"scene node ship_1/visual/"* ]] || fail "pointing at the first scene node showed '$probe'"
frames=$(html_attribute "$out/ship.dom.html" data-frames)
[[ $frames -gt 1 ]] || fail "the ship's page holds $frames frames, expected a recording"
[[ $(html_attribute "$out/ship.dom.html" data-replay) == done ]] ||
    fail "the replay did not finish: data-replay=$(html_attribute "$out/ship.dom.html" data-replay)"
[[ $(html_attribute "$out/ship.dom.html" data-frame) == $((frames - 1)) ]] ||
    fail "the replay ended on frame $(html_attribute "$out/ship.dom.html" data-frame) of $frames"

chrome "file://$out/empty.html" --virtual-time-budget=2000 --dump-dom >"$out/empty.dom.html"
check_dom "$out/empty.dom.html" "empty scene"

# The pictures: the ships a moment into their fall, and the empty scene.
(cd "$out" && chrome "file://$out/ship.html#time=0.5" --virtual-time-budget=2000 --screenshot="$out/ship.png")
(cd "$out" && chrome "file://$out/empty.html" --virtual-time-budget=2000 --screenshot="$out/empty.png")
[[ -s $out/ship.png && -s $out/empty.png ]] || fail "the browser took no screenshot (see $out/chromium.log)"
cmp -s "$out/ship.png" "$out/empty.png" && fail "the ship's screenshot is the same as the empty scene's"

printf 'view page: no script error, replay reached frame %s of %s, screenshot %s differs from the empty scene\n' \
    "$((frames - 1))" "$frames" "$out/ship.png"
