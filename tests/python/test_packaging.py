"""The package as a Python project: its version is the project's one version,
the backend's metadata is what pip records, and an installed wheel holds the
package and nothing else of the project."""
import importlib.metadata
import os
import pathlib
import re
import sys
import tarfile

import pytest

import vorkel
from conftest import SOURCE

INSTALLED_IN = os.environ.get("VORKEL_INSTALLED_IN")


def project_version():
    text = (SOURCE / "CMakeLists.txt").read_text()
    return re.search(r"project\(\s*vorkel\s+VERSION\s+([0-9.]+)", text).group(1)


@pytest.fixture(scope="module")
def backend():
    sys.path.insert(0, str(SOURCE / "python/build_backend"))
    try:
        import vorkel_build
        yield vorkel_build
    finally:
        sys.path.remove(str(SOURCE / "python/build_backend"))


def test_the_version_is_the_projects():
    assert vorkel.__version__ == project_version()


def test_the_backends_metadata_names_the_version_and_numpy(backend, tmp_path):
    info = tmp_path / backend.prepare_metadata_for_build_wheel(str(tmp_path))
    assert info.name == f"vorkel-{project_version()}.dist-info"
    metadata = (info / "METADATA").read_text()
    head = metadata.split("\n\n", 1)[0].splitlines()
    assert "Name: vorkel" in head and f"Version: {project_version()}" in head
    assert any(line.startswith("Requires-Dist: numpy") for line in head)
    assert 'Requires-Dist: matplotlib; extra == "plot"' in head
    assert "Tag: " + backend._tag() in (info / "WHEEL").read_text().splitlines()
    # This machine has what the build needs (build_packages, python_packages).
    assert backend.get_requires_for_build_wheel() == []


def test_the_source_distribution_holds_the_build_and_its_metadata(backend, tmp_path):
    name = backend.build_sdist(str(tmp_path))
    base = f"vorkel-{project_version()}"
    with tarfile.open(tmp_path / name) as sdist:
        names = set(sdist.getnames())
        pkg_info = sdist.extractfile(f"{base}/PKG-INFO").read().decode()
    assert {f"{base}/{n}" for n in ("pyproject.toml", "CMakeLists.txt", "python/build_backend/vorkel_build.py",
                                     "python/vorkel/__init__.py")} <= names
    assert not any("/build/" in n for n in names)
    assert f"Version: {project_version()}" in pkg_info


@pytest.mark.skipif(not INSTALLED_IN, reason="the package is imported from the build tree (scripts/test-wheel "
                                                 "runs this suite on an installed wheel)")
def test_the_installed_wheel_is_the_package_alone():
    here = pathlib.Path(vorkel.__file__).resolve()
    assert pathlib.Path(INSTALLED_IN).resolve() in here.parents
    dist = importlib.metadata.distribution("vorkel")
    assert dist.version == vorkel.__version__
    files = [str(f) for f in dist.files]
    assert all(f.startswith(("vorkel/", "vorkel-")) for f in files), files
    assert any(f.startswith("vorkel/_vorkel.") for f in files)
    assert not any(f.endswith((".h", ".a", ".1", ".cmake")) for f in files), files
