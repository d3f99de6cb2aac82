# Package lists, package checks and the job count shared by the project's
# scripts. Source it, then use the lists of what the script does and call
#   need_packages NAME...       required: installed when root, else named and fatal
#   want_packages NAME...       optional: installed when root, else named; returns 1 if missing
#   job_count                   parallel jobs: VORKEL_JOBS, else CMAKE_BUILD_PARALLEL_LEVEL, else every core
# apt-get update runs at most once per script run.

# The Debian packages of each purpose, one list each.
# To configure and build the library with its tests and benchmarks (what the
# linux preset builds: the soak and the fuzz targets need the same).
build_packages=(cmake ninja-build g++ pkg-config binutils libmimalloc-dev)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev)
# The inspector vorkel-grid, which every top-level native build configures,
# with its readers of VPR architecture XML and the iCE40 chip databases it
# is tested on.
inspector_packages=(nlohmann-json3-dev libcli11-dev libpugixml-dev fpga-icestorm-chipdb)
# The inspector's checks: pictures rendered and validated, the manual page
# made and formatted, the page's model run in Node, the Lattice fixtures unpacked,
# the input's opens counted.
inspector_test_packages=(librsvg2-bin libxml2-utils help2man groff-base nodejs xz-utils strace)
# The inspector's page in headless Chromium, through Selenium.
browser_packages=(chromium chromium-driver python3-selenium)
# The Python package (python/) and its tests: Debian's own Python 3 with its
# headers and numpy, pybind11 (the headers and its CMake package) and pytest,
# and venv (with the pip it bundles) for the wheel's test, which installs
# into a virtual environment; never anything from the Python package index.
python_packages=(python3-dev python3-numpy pybind11-dev python3-pybind11 python3-pytest python3-venv)
# What the package uses only when asked (Architecture.plot, frame=True), so
# that their tests run rather than skip.
python_optional_packages=(python3-matplotlib python3-pandas)

job_count() {
  local jobs=${VORKEL_JOBS:-${CMAKE_BUILD_PARALLEL_LEVEL:-}}
  if [ -z "$jobs" ]; then
    nproc
  elif [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
    echo "$jobs"
  else
    echo "error: the job count must be a whole number from 1 (VORKEL_JOBS or CMAKE_BUILD_PARALLEL_LEVEL: '$jobs')" >&2
    exit 1
  fi
}

_vorkel_apt_updated=0

_missing_packages() {
  local missing=() p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
  # Nothing at all when nothing is missing: an empty line would read as one name.
  [ "${#missing[@]}" -eq 0 ] || printf '%s\n' "${missing[@]}"
}

_install_packages() {
  if [ "$(id -u)" -ne 0 ]; then
    return 1
  fi
  if [ "$_vorkel_apt_updated" -eq 0 ]; then
    echo "== apt-get update"
    apt-get update -qq || return 1
    _vorkel_apt_updated=1
  fi
  echo "== apt-get install $*"
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$@" >/dev/null || return 1
}

# Installs what is missing of the packages when it can; answers 1, after
# naming them, when some are still missing.
_ensure_packages() {
  local missing
  mapfile -t missing < <(_missing_packages "$@")
  [ "${#missing[@]}" -eq 0 ] && return 0
  _install_packages "${missing[@]}" && return 0
  echo "missing Debian packages: ${missing[*]} (install them with: sudo apt-get install ${missing[*]})" >&2
  return 1
}

need_packages() {
  _ensure_packages "$@" || { echo "error: the packages above are required" >&2; exit 1; }
}

want_packages() {
  _ensure_packages "$@"
}
