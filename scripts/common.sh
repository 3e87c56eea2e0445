# Shared by the top-level scripts: installs missing Debian packages, then configures builds.
set -euo pipefail

QL_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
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

QL_BUILD_PACKAGES=(cmake ninja-build g++ pkg-config libpng-dev zlib1g-dev libgtest-dev
    libbenchmark-dev libfreetype-dev libfontconfig-dev libx11-dev libxext-dev libxfixes-dev
    libxrandr-dev libsystemd-dev dbus-daemon librsvg2-dev fonts-wqy-microhei)

# ql_configure DIR [cmake args...]: configures DIR with Ninja unless already configured.
ql_configure() {
    local dir=$1
    shift
    cmake -S "$QL_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}
