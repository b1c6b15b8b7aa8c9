# The X tools a window-manager test needs: without one of them the test says
# which and is skipped (exit 0).
# Usage: source lib/xtools.bash
for tool in Xvfb icewm icesh xwininfo xdotool xprop; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (the test needs Xvfb, icewm and the X tools x11-utils and xdotool)"
        exit 0
    fi
done
