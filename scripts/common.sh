# Shared by the top-level scripts: installs missing Debian packages, then configures builds.
set -euo pipefail

QL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# The dock under test runs at the scale its settings and the test's display give, not at the
# scale of the desktop the tests were started from.
unset QL_SCALE GDK_SCALE
QL_JOBS=${QL_JOBS:-$(nproc)}

# Installs each named Debian package that is missing (needs root, or passwordless sudo).
ql_require_packages() {
    local missing=()
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" ||
            missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "== installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
        "${missing[@]}"
}

# apt-get source needs a deb-src entry. It is derived from the Debian archive entries the
# machine already uses (the main archive only: the security archive's mirror here serves no
# sources), so the sources are those of the release installed here.
ql_ensure_deb_src() {
    local wanted list
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        list=/etc/apt/sources.list.d/quenlow-deb-src.sources
        wanted=$(awk 'BEGIN { RS = ""; ORS = "\n\n" }
            !/security/ { sub(/Types:[^\n]*/, "Types: deb-src"); print }' \
            /etc/apt/sources.list.d/debian.sources)
    elif [ -f /etc/apt/sources.list ]; then
        list=/etc/apt/sources.list.d/quenlow-deb-src.list
        wanted=$(grep -E '^deb ' /etc/apt/sources.list | grep -v security | sed 's/^deb /deb-src /')
    else
        echo "no Debian archive entry to derive a deb-src entry from" >&2
        return 1
    fi
    [ -f "$list" ] && [ "$(cat "$list")" = "$wanted" ] && return 0
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    printf '%s\n' "$wanted" | $sudo tee "$list" >/dev/null
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
}

QL_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev libgtest-dev
    libbenchmark-dev libfreetype-dev libfontconfig-dev libx11-dev libxext-dev libxfixes-dev
    libxrandr-dev libsystemd-dev dbus-daemon librsvg2-dev libwayland-dev libwayland-bin
    wayland-protocols fonts-wqy-microhei)

# ql_configure DIR [cmake args...]: configures DIR with Ninja unless already configured.
ql_configure() {
    local dir=$1
    shift
    # The Wayland host's protocol definitions, fetched once; without them it is left out.
    "$QL_ROOT/scripts/fetch-wlr-protocols" || true
    cmake -S "$QL_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}
