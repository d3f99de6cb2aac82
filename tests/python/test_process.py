"""The package is a guest in the interpreter's process: it brings in neither
the library's shared object nor the memory manager (nor its allocator
engine), exports nothing but its entry point, and takes new and delete from
the C++ runtime the process already shares with numpy."""
import shutil
import subprocess
import sys

import pytest

import vorkel
from vorkel import _vorkel

FOREIGN = ("libvorkel.so", "libshw32.so", "libmimalloc", "libzeptbase")


def test_numpy_first_then_a_build_maps_none_of_the_library_or_the_memory_manager():
    script = """
import numpy, vorkel
a = vorkel.Architecture([("core", [(0, 0, 1, 1, 50, 50)]), ("P", [(60, 0, 1, 1, 1, 1)])])
a.build(); v = a.placement; a.release(); a.build(); del a; v[:] = 1
print(open("/proc/self/maps").read())
"""
    done = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, check=True)
    mapped = {line.split()[-1] for line in done.stdout.splitlines() if "/" in line}
    assert any("_vorkel" in m for m in mapped)
    assert [m for m in mapped if any(f in m for f in FOREIGN)] == []


def dynamic_symbols(*options):
    nm = shutil.which("nm")
    if nm is None:
        pytest.skip("nm (binutils) is missing")
    out = subprocess.run([nm, "-D", *options, _vorkel.__file__], capture_output=True, text=True, check=True).stdout
    return {line.split()[-1].split("@")[0] for line in out.splitlines() if line.strip()}


def test_the_module_exports_its_entry_point_alone():
    assert dynamic_symbols("--defined-only") == {"PyInit__vorkel"}


def test_new_and_delete_come_from_the_process_and_no_allocator_is_brought_in():
    needed = subprocess.run(["objdump", "-p", _vorkel.__file__], capture_output=True, text=True).stdout \
        if shutil.which("objdump") else ""
    assert not any(f in needed for f in FOREIGN)
    undefined = dynamic_symbols("--undefined-only")
    # The tables' array new (the build asks without throwing) and their release.
    assert {"_ZnamRKSt9nothrow_t", "_ZdaPv"} <= undefined
    assert not {"malloc", "free", "_Znwm", "_ZdlPv", "_Znam", "_ZdaPv"} & dynamic_symbols("--defined-only")
