#!/usr/bin/env bash
# Renders every picture under docs/images with movanta-render, so the README and the user guide
# always show what the current plug-in does: the window during the demo pass, the plot of the demo
# pass, the plot of each worked example in docs/USER-GUIDE.md and the spectrograms of a pass over
# two grounds. Run it after changing the window,
# the engine or the renderer, and commit the pictures it writes. Nothing here is drawn by hand.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

source scripts/ccache-env.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build --target movanta-render

render=build/tools/movanta-render
images=docs/images
mkdir -p "$images"

# The renderer always writes audio; the pictures are what is kept.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

# name, then the pass's settings
pass() {
    local name="$1"
    shift
    "$render" "$@" --output "$scratch/$name.wav" --plot "$images/$name.png"
}

# The demo pass of scripts/build.sh. The window is caught half a second before the closest
# approach, while the source is still coming in: pitch raised, left channel louder, dot left of
# the middle tick.
pass demo-pass --source buzz --speed 60mph \
    --editor-snapshot "$images/window.png" --snapshot-at 4.5

# The worked examples of docs/USER-GUIDE.md, with the settings the guide prints.
pass example-car --source buzz --frequency 90 --speed 30mph --mic-distance 10ft --attenuation 6
pass example-train --source noise --speed 80mph --mic-distance 50ft --time-to-peak 8 --attenuation 3 --mic xy
pass example-aircraft --source buzz --frequency 100 --level -6 --speed 150mph --acceleration 0.5 \
    --mic-distance 400ft --time-to-peak 10 --attenuation 6 --gain 20 --mic mid-side
pass example-insect --source buzz --frequency 220 --speed 3mph --mic-distance 3.3ft --time-to-peak 3 \
    --attenuation 6 --mic ab

# The film pass-by in 5.1 for the guide's surround section: the microphone turned away from the line
# (-90 degrees), so the source comes from the front and leaves behind on the right.
pass example-surround --source buzz --speed 60mph --mic 5.1 --mic-rotation -90

# The guide's ground section: the same white-noise pass over asphalt and over grass, as spectrograms.
for ground in asphalt grass; do
    "$render" --source noise --speed 30mph --mic omni --mic-distance 10ft --time-to-peak 4 --duration 8 \
        --attenuation 6 --ground "$ground" --output "$scratch/ground-$ground.wav"
done
/usr/bin/python3 scripts/plot-ground-spectrograms.py "$images/ground-spectrograms.png" \
    "Over asphalt=$scratch/ground-asphalt.wav" "Over grass=$scratch/ground-grass.wav"

# The binaural entry for the guide's microphone section: its cues over a noise pass, measured from the
# render, and the two ears of a buzz pass as spectrograms (numpy and matplotlib, Debian's).
/usr/bin/python3 scripts/binaural-plot.py "$render" "$images/example-binaural.png"

echo "Pictures in $images: $(cd "$images" && ls -- *.png | tr '\n' ' ')"
