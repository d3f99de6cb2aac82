"""The build backend of the Python package vorkel (PEP 517): the wheel is
made by the project's own CMake build, configured for the package alone, and
installed from its "python" component into the wheel.

It uses the standard library only, so that it needs no package to build a
package: Debian 12 packages no backend that drives CMake, and one from the
package index would not install offline. What the build needs beyond the
standard library (CMake, a generator, pybind11's CMake package) is asked for
by ``get_requires_for_build_wheel`` only when the machine lacks it, which is
how a user with the usual package index gets them.

Settings (``pip install --config-settings NAME=VALUE``, ``-C`` from pip 23.1):
  build-dir   a folder for the CMake build, kept between runs (a temporary
              folder otherwise, removed afterwards)
  build-type  CMake's build type, Release unless given
"""

import base64
import hashlib
import io
import os
import pathlib
import re
import shutil
import subprocess
import sys
import sysconfig
import tarfile
import tempfile
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[2]
CMAKE_LEAST = (3, 25)
# Zip entries carry no time before 1980.
EPOCH = max(int(os.environ.get("SOURCE_DATE_EPOCH", "315532800")), 315532800)


def _toml():
    if sys.version_info >= (3, 11):
        import tomllib
        return tomllib
    import tomli
    return tomli


def _project():
    with open(ROOT / "pyproject.toml", "rb") as f:
        return _toml().load(f)["project"]


def version():
    """The project's one version, from project(... VERSION ...) in CMakeLists.txt."""
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    found = re.search(r"^project\(\s*vorkel\b[^)]*?\bVERSION\s+([0-9][0-9.]*)", text, re.MULTILINE | re.DOTALL)
    if not found:
        raise RuntimeError("CMakeLists.txt: no project(vorkel VERSION ...) found")
    return found.group(1)


def _dist_name():
    return re.sub(r"[-_.]+", "_", _project()["name"]).lower()


def _metadata():
    """The core metadata (METADATA, PKG-INFO) of the [project] table."""
    p = _project()
    lines = ["Metadata-Version: 2.1", f"Name: {p['name']}", f"Version: {version()}"]
    if "description" in p:
        lines.append(f"Summary: {p['description']}")
    if "requires-python" in p:
        lines.append(f"Requires-Python: {p['requires-python']}")
    for requirement in p.get("dependencies", []):
        lines.append(f"Requires-Dist: {requirement}")
    for extra, requirements in p.get("optional-dependencies", {}).items():
        lines.append(f"Provides-Extra: {extra}")
        for requirement in requirements:
            lines.append(f'Requires-Dist: {requirement}; extra == "{extra}"')
    body = ""
    if "readme" in p:
        lines.append("Description-Content-Type: text/markdown")
        body = (ROOT / p["readme"]).read_text(encoding="utf-8")
    return "\n".join(lines) + "\n\n" + body


def _tag():
    """The wheel's tag for this interpreter: cp311-cp311-linux_x86_64."""
    impl = {"cpython": "cp", "pypy": "pp"}.get(sys.implementation.name, sys.implementation.name)
    python = f"{impl}{sys.version_info[0]}{sys.version_info[1]}"
    abi = python + getattr(sys, "abiflags", "")
    platform = re.sub(r"[-.]", "_", sysconfig.get_platform())
    return f"{python}-{abi}-{platform}"


def _wheel_file():
    return f"Wheel-Version: 1.0\nGenerator: vorkel_build {version()}\nRoot-Is-Purelib: false\nTag: {_tag()}\n"


def _write_dist_info(directory):
    info = pathlib.Path(directory) / f"{_dist_name()}-{version()}.dist-info"
    info.mkdir(parents=True, exist_ok=True)
    (info / "METADATA").write_text(_metadata(), encoding="utf-8")
    (info / "WHEEL").write_text(_wheel_file(), encoding="utf-8")
    (info / "top_level.txt").write_text("vorkel\n", encoding="utf-8")
    return info.name


# --- what the build needs -----------------------------------------------------

def _cmake_version():
    cmake = shutil.which("cmake")
    if not cmake:
        return None
    done = subprocess.run([cmake, "--version"], capture_output=True, text=True)
    found = re.search(r"(\d+)\.(\d+)", done.stdout)
    return tuple(map(int, found.groups())) if found else None


def _pybind11_dir():
    """pybind11's CMake package from an importable pybind11 (the package
    index's, or Debian's python3-pybind11), else None: CMake then looks in
    its own places (Debian's pybind11-dev)."""
    try:
        import pybind11
    except ImportError:
        return None
    return pybind11.get_cmake_dir()


def _system_pybind11():
    roots = {sys.prefix, sys.base_prefix, "/usr", "/usr/local"}
    places = ["lib/cmake/pybind11", "share/cmake/pybind11", "lib/*/cmake/pybind11", "lib64/cmake/pybind11"]
    return any(any(pathlib.Path(r).glob(p + "/pybind11Config.cmake")) for r in roots for p in places)


def get_requires_for_build_wheel(config_settings=None):
    needs = []
    cmake = _cmake_version()
    if cmake is None or cmake < CMAKE_LEAST:
        needs.append("cmake>=%d.%d" % CMAKE_LEAST)
    if not shutil.which("ninja") and not shutil.which("make"):
        needs.append("ninja")
    if _pybind11_dir() is None and not _system_pybind11():
        needs.append("pybind11>=2.6")
    if sys.version_info < (3, 11):
        needs.append("tomli")
    return needs


def get_requires_for_build_sdist(config_settings=None):
    return ["tomli"] if sys.version_info < (3, 11) else []


def prepare_metadata_for_build_wheel(metadata_directory, config_settings=None):
    return _write_dist_info(metadata_directory)


# --- the wheel ----------------------------------------------------------------

def _setting(config_settings, name, default=None):
    value = (config_settings or {}).get(name, default)
    return value[-1] if isinstance(value, list) else value


def _jobs():
    if os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL"):
        return []  # CMake reads it itself
    try:
        cores = len(os.sched_getaffinity(0))  # taskset's cores, not the machine's
    except AttributeError:
        cores = os.cpu_count() or 1
    return ["--parallel", str(cores)]


def _run(command):
    print("vorkel_build:", " ".join(map(str, command)), file=sys.stderr, flush=True)
    subprocess.run([str(c) for c in command], check=True)


def _build_into(build_dir, staging, build_type):
    """Configures the package alone (no tests, tools, examples or
    benchmarks), builds its module and installs its component."""
    configure = ["cmake", "-S", ROOT, "-B", build_dir, f"-DCMAKE_BUILD_TYPE={build_type}",
                 "-DVORKEL_BUILD_TESTS=OFF", "-DVORKEL_BUILD_TOOLS=OFF", "-DVORKEL_BUILD_EXAMPLES=OFF",
                 "-DVORKEL_BUILD_BENCHMARKS=OFF", "-DVORKEL_BUILD_PYTHON=ON", "-DVORKEL_PYTHON_REQUIRED=ON",
                 "-DVORKEL_INSTALL=ON", f"-DPython3_EXECUTABLE={sys.executable}",
                 "-DVORKEL_PYTHON_INSTALL_DIR=."]
    if not (pathlib.Path(build_dir) / "CMakeCache.txt").exists() and shutil.which("ninja"):
        configure += ["-G", "Ninja"]
    pybind11_dir = _pybind11_dir()
    if pybind11_dir:
        configure.append(f"-Dpybind11_DIR={pybind11_dir}")
    _run(configure)
    _run(["cmake", "--build", build_dir, "--target", "vorkel_python", *_jobs()])
    _run(["cmake", "--install", build_dir, "--component", "python", "--prefix", staging, "--strip"])


def _digest(data):
    return "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()


def _zip_wheel(path, tree):
    """The wheel of a folder: its files in a stable order, RECORD last."""
    tree = pathlib.Path(tree)
    files = sorted(p for p in tree.rglob("*") if p.is_file())
    info = next(tree.glob("*.dist-info")).name
    record = []
    with zipfile.ZipFile(path, "w", compression=zipfile.ZIP_DEFLATED) as wheel:
        def add(name, data, mode):
            entry = zipfile.ZipInfo(name, date_time=_zip_time())
            entry.external_attr = (0o100000 | mode) << 16
            entry.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(entry, data)

        for p in files:
            name = p.relative_to(tree).as_posix()
            data = p.read_bytes()
            add(name, data, 0o755 if os.access(p, os.X_OK) else 0o644)
            record.append(f"{name},{_digest(data)},{len(data)}")
        record.append(f"{info}/RECORD,,")
        add(f"{info}/RECORD", ("\n".join(record) + "\n").encode(), 0o644)


def _zip_time():
    return time.gmtime(EPOCH)[:6]


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    build_type = _setting(config_settings, "build-type", "Release")
    kept = _setting(config_settings, "build-dir")
    with tempfile.TemporaryDirectory(prefix="vorkel-wheel-") as work:
        build_dir = pathlib.Path(kept).resolve() if kept else pathlib.Path(work) / "build"
        tree = pathlib.Path(work) / "wheel"
        _build_into(build_dir, tree, build_type)
        if not (tree / "vorkel" / "__init__.py").exists():
            raise RuntimeError("the CMake install put no package vorkel into the wheel")
        _write_dist_info(tree)
        name = f"{_dist_name()}-{version()}-{_tag()}.whl"
        _zip_wheel(pathlib.Path(wheel_directory) / name, tree)
    return name


# --- the source distribution --------------------------------------------------

def _source_files():
    """The files git tracks or would (untracked, not ignored), else the tree less build folders and caches."""
    try:
        done = subprocess.run(["git", "-C", ROOT, "ls-files", "-z", "--cached", "--others", "--exclude-standard"], capture_output=True, check=True)
        names = [n for n in done.stdout.decode().split("\0") if n]
        if names:
            return [n for n in names if (ROOT / n).is_file()]
    except (OSError, subprocess.CalledProcessError):
        pass
    skip = {".git", "build", "__pycache__", "dist"}
    out = []
    for folder, dirs, files in os.walk(ROOT):
        dirs[:] = [d for d in dirs if d not in skip]
        out += [os.path.relpath(os.path.join(folder, f), ROOT) for f in files]
    return sorted(out)


def build_sdist(sdist_directory, config_settings=None):
    base = f"{_dist_name()}-{version()}"
    name = base + ".tar.gz"
    pkg_info = _metadata().encode()

    def stamped(info):
        info.mtime = EPOCH
        info.uid = info.gid = 0
        info.uname = info.gname = ""
        return info

    with tarfile.open(pathlib.Path(sdist_directory) / name, "w:gz", format=tarfile.PAX_FORMAT) as sdist:
        for n in _source_files():
            sdist.add(ROOT / n, arcname=f"{base}/{n}", recursive=False, filter=stamped)
        entry = stamped(tarfile.TarInfo(f"{base}/PKG-INFO"))
        entry.size = len(pkg_info)
        entry.mode = 0o644
        sdist.addfile(entry, io.BytesIO(pkg_info))
    return name
