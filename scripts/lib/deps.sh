# Package checks and the job count shared by the project's scripts. Source it, then call
#   need_packages NAME...       required: installed when root, else named and fatal
#   want_packages NAME...       optional: installed when root, else named; returns 1 if missing
#   job_count                   parallel jobs: VORKEL_JOBS, else CMAKE_BUILD_PARALLEL_LEVEL, else every core
#   python_packages             what the Python package (python/) and its tests need
# apt-get update runs at most once per script run.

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

# Debian's own Python 3 with its headers and numpy, pybind11 (the headers and
# its CMake package) and pytest; never anything from the Python package index.
python_packages=(python3-dev python3-numpy pybind11-dev python3-pybind11 python3-pytest)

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
