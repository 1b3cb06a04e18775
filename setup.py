"""pip install --no-build-isolation . : the Python module transkit, built by
the project's CMake build (nothing is downloaded), with the kit's libraries,
worker and add-ons packed inside the package (transkit/lib), where the
extension and the roster find them.

TRANSKIT_BUILD_DIR names a configured and built tree to take the files from
instead of building one under build-pip/.
"""

import glob
import os
import shutil
import subprocess
import sys
import sysconfig

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

HERE = os.path.dirname(os.path.abspath(__file__))


class CMakeBuild(build_ext):
    """Builds the whole kit with CMake and stages its install."""

    def build_extension(self, ext):
        build = os.environ.get("TRANSKIT_BUILD_DIR")
        if not build:
            build = os.path.join(os.path.abspath(self.build_temp), "cmake")
            subprocess.check_call(["cmake", "-S", HERE, "-B", build,
                                   "-DCMAKE_BUILD_TYPE=RelWithDebInfo", "-DTRANSKIT_TESTS=OFF",
                                   f"-DPython_EXECUTABLE={sys.executable}"])
            jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
            subprocess.check_call(["cmake", "--build", build, "-j", jobs])
        stage = os.path.join(os.path.abspath(self.build_temp), "stage")
        shutil.rmtree(stage, ignore_errors=True)
        env = dict(os.environ)
        env.pop("DESTDIR", None)
        subprocess.check_call(["cmake", "--install", build, "--prefix", stage], env=env,
                              stdout=subprocess.DEVNULL)
        version = f"{sys.version_info[0]}.{sys.version_info[1]}"
        staged = os.path.join(stage, "lib", f"python{version}", "dist-packages", "transkit")
        target = os.path.dirname(self.get_ext_fullpath(ext.name))
        os.makedirs(target, exist_ok=True)
        suffix = sysconfig.get_config_var("EXT_SUFFIX")
        shutil.copy2(os.path.join(staged, "_transkit" + suffix), self.get_ext_fullpath(ext.name))
        # The libraries as an install lays them out: lib/ with the add-ons in
        # lib/transkit/add-ons; the extension's run path holds $ORIGIN/lib.
        lib = os.path.join(target, "lib")
        shutil.rmtree(lib, ignore_errors=True)
        os.makedirs(lib)
        for library in glob.glob(os.path.join(stage, "lib", "libtranskit-*.so*")):
            shutil.copy2(library, lib, follow_symlinks=False)
        shutil.copytree(os.path.join(stage, "lib", "transkit"), os.path.join(lib, "transkit"),
                        symlinks=True)


setup(
    name="transkit",
    version="1.0",
    description="The translation kit's image add-ons from Python",
    packages=["transkit"],
    package_dir={"transkit": "python/transkit"},
    package_data={"transkit": ["py.typed", "*.pyi"]},
    ext_modules=[Extension("transkit._transkit", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build-pip"}},
    python_requires=">=3.9",
    install_requires=["numpy"],
    zip_safe=False,
)
