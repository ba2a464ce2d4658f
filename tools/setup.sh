#!/usr/bin/env bash
# Prepares a fresh Debian 12 machine for building and testing Morvalden:
#   - installs the Debian packages the build, the tests and the asset scripts need
#   - fetches JUCE 8.0.6 (Debian source package "juce", trixie) into deps/ with a
#     private apt state, so signatures and checksums are checked and the system's
#     own apt configuration is left alone
#   - applies our small patches to the unpacked JUCE tree
#
# Usage: tools/setup.sh [--assets] [--train] [--ardour] [--jalv]
#   --assets  also install what the asset generators under resources/ need
#   --train   also install what the neural-model training under tools/train/ needs
#   --ardour  also install Debian's Ardour, for the by-hand checks in tools/ardour/
#   --jalv    also install Debian's jalv and JACK, to open the LV2 editor by hand (tools/jalv/)
# Safe to run again: every step is skipped when already done.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="$here/deps"

want_assets=0
want_train=0
want_ardour=0
want_jalv=0
for arg in "$@"; do
    case "$arg" in
        --assets) want_assets=1 ;;
        --train)  want_train=1 ;;
        --ardour) want_ardour=1 ;;
        --jalv)   want_jalv=1 ;;
        *) echo "unknown option: $arg" >&2; exit 2 ;;
    esac
done

build_packages=(
    build-essential cmake ninja-build pkg-config ccache lld git
    libasound2-dev libcurl4-gnutls-dev libfreetype-dev libfontconfig-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev
    libxcomposite-dev libxrender-dev libxtst-dev zlib1g-dev libpng-dev libjpeg-dev
    libgtest-dev xvfb xauth strace
    debian-archive-keyring dpkg-dev xz-utils
    nlohmann-json3-dev libeigen3-dev librubberband-dev libfftw3-dev
    libsuil-dev liblilv-dev lv2-dev
)
asset_packages=(python3 python3-numpy python3-scipy python3-cairo python3-pil fonts-lato fonts-roboto-unhinted fontconfig)
train_packages=(python3 python3-torch python3-numpy python3-scipy)
# Ardour is large (about 100 MB installed with its libraries); only the checks by hand use it.
ardour_packages=(ardour sox)
jalv_packages=(jalv jackd2)

packages=("${build_packages[@]}")
(( want_assets )) && packages+=("${asset_packages[@]}")
(( want_train )) && packages+=("${train_packages[@]}")
(( want_ardour )) && packages+=("${ardour_packages[@]}")
(( want_jalv )) && packages+=("${jalv_packages[@]}")

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"
    elif command -v sudo >/dev/null; then sudo "$@"
    else echo "need root rights to run: $*" >&2; exit 1
    fi
}

missing=()
# The asset scripts fetch one font family from the npm registry; any npm will do.
(( want_assets )) && ! command -v npm >/dev/null && missing+=(npm)
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if (( ${#missing[@]} )); then
    echo "setup: installing ${missing[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get update -q
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# ---------------------------------------------------------------- JUCE
juce_version="8.0.6+ds-2"
juce_dir="$deps/juce"
sources="$deps/juce-source"
patches=("$here"/tools/juce-patches/*.patch)

# The unpacked tree is marked with the version and the patches applied to it; a change of
# either unpacks it again from the downloaded sources.
wanted_stamp="$juce_version $(cat "${patches[@]}" 2>/dev/null | sha256sum | cut -d' ' -f1)"
stamp_file="$juce_dir/.morvalden-stamp"

if [ ! -f "$sources/juce_$juce_version.dsc" ]; then
    # The archive's address comes from this machine's own apt configuration.
    archive=""
    if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
        archive=$(awk '
            /^Types:/    { deb = ($0 ~ /[[:space:]]deb([[:space:]]|$)/) }
            /^URIs:/     { uri = $2 }
            /^Suites:/   { if (deb && uri != "" && $0 !~ /-security/) { print uri; exit } }
            /^$/         { deb = 0; uri = "" }
        ' /etc/apt/sources.list.d/*.sources)
    fi
    if [ -z "$archive" ] && [ -f /etc/apt/sources.list ]; then
        archive=$(awk '$1 == "deb" && $0 !~ /security/ {
                         for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' /etc/apt/sources.list)
    fi
    [ -n "$archive" ] || { echo "setup: no Debian archive found in the apt sources" >&2; exit 1; }

    keyring=/usr/share/keyrings/debian-archive-keyring.gpg
    [ -f "$keyring" ] || { echo "setup: $keyring is missing" >&2; exit 1; }

    state="$deps/apt-state"
    rm -rf "$state" "$sources.tmp"
    mkdir -p "$state/lists/partial" "$state/cache/archives/partial" "$sources.tmp"
    echo "deb-src [signed-by=$keyring] $archive trixie main" > "$state/sources.list"
    apt_opts=(
        -o "Dir::Etc::sourcelist=$state/sources.list"
        -o "Dir::Etc::sourceparts=-"
        -o "Dir::State::Lists=$state/lists"
        -o "Dir::Cache=$state/cache"
        -o "APT::Sandbox::User=root"
    )
    echo "setup: fetching juce $juce_version from $archive"
    apt-get -q "${apt_opts[@]}" update
    (cd "$sources.tmp" && apt-get -q "${apt_opts[@]}" source --download-only "juce=$juce_version")
    rm -rf "$sources" "$state"
    mv "$sources.tmp" "$sources"
fi

if [ "$(cat "$stamp_file" 2>/dev/null)" != "$wanted_stamp" ]; then
    rm -rf "$juce_dir" "$juce_dir.tmp"
    # apt has checked the files against the signed release; the maintainer's own signature
    # on the .dsc cannot be checked without Debian's developer keyring, hence the quiet note.
    (cd "$sources" && dpkg-source -q -x "juce_$juce_version.dsc" "$juce_dir.tmp" 2>&1 | grep -v "^gpgv:" || true)
    [ -d "$juce_dir.tmp/modules" ] || { echo "setup: unpacking juce failed" >&2; exit 1; }

    for patch in "${patches[@]}"; do
        [ -e "$patch" ] || continue
        if patch -d "$juce_dir.tmp" -p1 --dry-run -s -f < "$patch" >/dev/null; then
            patch -d "$juce_dir.tmp" -p1 -s -f < "$patch"
            echo "setup: applied $(basename "$patch")"
        else
            echo "setup: $(basename "$patch") no longer applies to JUCE $juce_version" >&2
            exit 1
        fi
    done

    echo "$wanted_stamp" > "$juce_dir.tmp/.morvalden-stamp"
    mv "$juce_dir.tmp" "$juce_dir"
fi

echo "setup: ready (JUCE in $juce_dir)"
