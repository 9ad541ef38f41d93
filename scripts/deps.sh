# Sourced by scripts/run and scripts/test: installs the Debian packages the
# build needs, only those that are missing.
ferrymark_install() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

FERRYMARK_BUILD_PACKAGES=(build-essential cmake qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libsqlite3-dev
                          libgl-dev sqlite3 qt6-svg-dev librsvg2-bin
                          # the PostgreSQL store and its throwaway test cluster
                          libqt6sql6-psql postgresql libpq-dev pkg-config
                          qt6-l10n-tools qt6-tools-dev qt6-translations-l10n
                          # the Debian package and its checks (tests/package)
                          dpkg-dev file desktop-file-utils appstream)
