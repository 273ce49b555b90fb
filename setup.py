"""Builds the Python module `tavolen` with the project's CMake, for the interpreter running this.

setuptools has no CMake of its own (and Debian 12 no scikit-build-core), so the one extension's
build is CMake's: configure a tree of the module alone, build its target and the message
catalogues, and lay the shared object, the parameter sets and the catalogues into the package,
where the module looks for its data first (share/ beside it).
"""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


def project_version():
    text = (ROOT / "CMakeLists.txt").read_text(encoding="utf-8")
    return re.search(r"project\(tavolen VERSION ([0-9.]+)", text).group(1)


class CMakeExtension(Extension):
    """The module CMake builds: no sources for setuptools to compile."""

    def __init__(self, name):
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        tree = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = ["cmake", "-S", str(ROOT), "-B", str(tree),
                     "-DCMAKE_BUILD_TYPE=Release",
                     f"-DPython3_EXECUTABLE={sys.executable}",
                     "-DTAVOLEN_TESTS=OFF", "-DTAVOLEN_GUI=OFF", "-DTAVOLEN_EDITOR=OFF"]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        build = ["cmake", "--build", str(tree), "-j", jobs, "--target", "_core"]
        subprocess.run(configure, check=True)
        subprocess.run(build, check=True)
        if (tree / "po").is_dir():
            subprocess.run(["cmake", "--build", str(tree), "--target", "tavolen_catalogues"],
                           check=True)
        module = pathlib.Path(self.get_ext_fullpath(ext.name))
        module.parent.mkdir(parents=True, exist_ok=True)
        built = tree / "python" / "tavolen" / module.name
        if not built.exists():
            sys.exit(f"setup.py: CMake built no {built}: is the Python module configured "
                     "(RDKit, pybind11, the Python headers)? See its output above.")
        shutil.copy2(built, module)
        self.copy_data(tree, module.parent / "share")

    @staticmethod
    def copy_data(tree, share):
        shutil.rmtree(share, ignore_errors=True)
        shutil.copytree(ROOT / "resources" / "params", share / "tavolen" / "params")
        if (tree / "locale").is_dir():
            shutil.copytree(tree / "locale", share / "locale")


# setuptools wants the folder of its package metadata to be there already.
(ROOT / "build-python").mkdir(exist_ok=True)

setup(
    version=project_version(),
    packages=["tavolen"],
    package_dir={"": "python"},
    package_data={"tavolen": ["__init__.pyi", "py.typed"]},
    ext_modules=[CMakeExtension("tavolen._core")],
    cmdclass={"build_ext": CMakeBuild},
    # Beside CMake's own build/ folder, not inside it.
    options={"build": {"build_base": "build-python"}, "egg_info": {"egg_base": "build-python"}},
    zip_safe=False,
)
