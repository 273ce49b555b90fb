# Debian packages, one per install component: `cpack -G DEB` in the build folder.
#   tavolen          component tavolen: the command-line program and any helper program it runs,
#                    the resources, examples, manual page, completion
#   tavolen-gui      component gui: the desktop program, its menu entry, icon, AppStream metadata
#   python3-tavolen  component python: the Python module, once its install rules name it (its
#                    description goes in CPACK_COMPONENT_PYTHON_DESCRIPTION)
# A rule that names no component puts its files in the command-line package
# (CMAKE_INSTALL_DEFAULT_COMPONENT_NAME, set before the first install rule). A component needs a
# CPACK_DEBIAN_<COMPONENT>_PACKAGE_NAME: debian/prebuild.cmake stops without one.
set(TAVOLEN_PACKAGE_MAINTAINER "TAVOLEN developers <tavolen@users.noreply.example.org>"
    CACHE STRING "Maintainer named in the Debian packages")

set(CPACK_PACKAGE_NAME tavolen)
set(CPACK_PACKAGE_VENDOR "TAVOLEN developers")
set(CPACK_PACKAGE_CONTACT "${TAVOLEN_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TAVOLEN_PACKAGE_MAINTAINER}")
# Library dependencies as dpkg-shlibdeps finds them; packages' dependencies on each other from
# the components' DEPENDS, at the same version.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_DEBIAN_TAVOLEN_PACKAGE_NAME tavolen)
# tavolen itself is static; tavolen-calc, which runs calc and build, links RDKit (and jemalloc),
# so those are this package's dependencies, and `apt-get install ./tavolen_*.deb` alone gives a
# working `tavolen calc`. Large calculations load OpenBLAS when it is there.
# The completion is loaded by bash-completion.
set(CPACK_DEBIAN_TAVOLEN_PACKAGE_RECOMMENDS "libopenblas0, bash-completion")
# librsvg draws the PNG pictures; it is loaded when the first one is drawn, so dpkg-shlibdeps
# cannot see it. Nor MUMPS, loaded by the first sparse calculation.
set(CPACK_DEBIAN_TAVOLEN_PACKAGE_DEPENDS "librsvg2-2, libmumps-seq-5.5")
# Open MPI, and with it MUMPS's parallel build, is loaded only when mpirun starts `tavolen calc`
# on several ranks.
set(CPACK_DEBIAN_TAVOLEN_PACKAGE_SUGGESTS "openmpi-bin, libopenmpi3, libmumps-5.5")
set(CPACK_COMPONENT_TAVOLEN_DESCRIPTION
    "simple Hückel molecular-orbital calculations
TAVOLEN computes the pi molecular orbitals of a conjugated system from its
Hückel matrix: the orbitals sorted into degenerate levels and filled with the
pi electrons, the HOMO and the LUMO, the total pi energy and the reactivity
indices (pi-electron densities, bond orders, free valences, polarizabilities,
squared frontier coefficients), written as a fixed-width report.
.
This package holds the tavolen command: the program in a terminal and in
batch runs, with example inputs, and tavolen calc and tavolen build, which
build the model from a SMILES, a molfile or an SD file.")

set(CPACK_DEBIAN_GUI_PACKAGE_NAME tavolen-gui)
set(CPACK_DEBIAN_GUI_PACKAGE_SECTION science)
# The platform plugins are only recommended by the Qt libraries, but no window opens without
# them.
set(CPACK_DEBIAN_GUI_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_COMPONENT_GUI_DEPENDS tavolen)
set(CPACK_COMPONENT_GUI_DESCRIPTION
    "simple Hückel molecular-orbital calculations - desktop program
TAVOLEN computes the pi molecular orbitals of a conjugated system from its
Hückel matrix and reports the orbital energies, the total pi energy and the
reactivity indices.
.
This package holds tavolen-gui, the program in its own windows, with its menu
entry and icon.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-tavolen)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
# The module is built for one Python version's interpreter.
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3-rdkit, python3-numpy, librsvg2-2")
if(Python3_VERSION_MINOR)
  math(EXPR _tavolen_next_minor "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR}~), python3 (<< ${Python3_VERSION_MAJOR}.${_tavolen_next_minor}), ${CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS}")
endif()
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
    "simple Hückel molecular-orbital calculations - Python 3 module
TAVOLEN computes the pi molecular orbitals of a conjugated system from its
Hückel matrix and reports the orbital energies, the total pi energy and the
reactivity indices.
.
This package holds the Python 3 module tavolen: calculations of SMILES
strings, RDKit molecules, structure files and matrices, with the results as
NumPy arrays, the classic report, JSON and SVG pictures.")

# Debian's own files in each package: copyright, changelog, compressed manual pages, lintian
# overrides (debian/prebuild.cmake). They are not part of an ordinary install.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/prebuild.cmake)
set(TAVOLEN_DEBIAN_FILES ${CMAKE_CURRENT_LIST_DIR}/debian)
set(CPACK_TAVOLEN_DEBIAN_FILES ${TAVOLEN_DEBIAN_FILES})

include(CPack)
