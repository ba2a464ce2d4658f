#!/usr/bin/env bash
# Sets the machine up, builds Morvalden in Release and installs the VST3 bundle into ~/.vst3.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${MORVALDEN_BUILD_DIR:-$here/build}"
jobs="$(nproc 2>/dev/null || echo 2)"

# Cache hits across checkouts in other folders: ccache sees paths relative to the checkout.
export CCACHE_BASEDIR="$here"

"$here/tools/setup.sh"

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" --parallel "$jobs" --target Morvalden_VST3 Morvalden_Standalone

artefacts="$build/Morvalden_artefacts/Release"
bundle="$artefacts/VST3/Morvalden.vst3"
app="$artefacts/Standalone/Morvalden"

install_dir="$HOME/.vst3"
mkdir -p "$install_dir"
rm -rf "$install_dir/Morvalden.vst3"
cp -r "$bundle" "$install_dir/"

echo
echo "VST3 bundle:      $bundle"
echo "installed to:     $install_dir/Morvalden.vst3"
echo "stand-alone app:  $app"
