# The Debian package, made by CPack from the install rules: `cpack` in a build tree, or
# scripts/package for the Release tree. The binaries are stripped and the dependencies
# are found by dpkg-shlibdeps, so they name the run-time libraries the programs link.
set(VEXMO_PACKAGE_MAINTAINER "The Vexmo developers <vexmo@example.org>"
    CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vexmo)
set(CPACK_PACKAGE_VENDOR "The Vexmo developers")
set(CPACK_PACKAGE_CONTACT "${VEXMO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "plan experimental designs with random orders")
# The extended description, under the summary.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Vexmo is a small tool for researchers who plan experiments. A step-by-step
wizard asks which experimental design to build and collects its parameters,
then generates the design with random orders as a plain-text listing that can
be saved, printed or copied:
 - between subjects: participants assigned at random to conditions, with
   equal group sizes;
 - within subjects: every participant takes every condition, in an own
   random order;
 - split plot: between-subject and within-subject variables combined;
 - Latin square: a randomized square of order 2 to 500.
.
The command-line tool vexmo-cli generates the same designs for scripts, as
listings, CSV or JSON, reproduces any design exactly from its seed,
counterbalances orders and checks listings.")

include(CPack)
