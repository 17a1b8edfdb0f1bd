# Read by cpack before it packages: the package installs under /usr, so the
# build must be one for /usr, whose program looks for its vocabulary there.
if(NOT CPACK_VERSIFAX_BUILD_PREFIX STREQUAL CPACK_PACKAGING_INSTALL_PREFIX)
  message(FATAL_ERROR
    "This build is configured for the prefix ${CPACK_VERSIFAX_BUILD_PREFIX}: its program looks for its vocabulary "
    "at ${CPACK_VERSIFAX_INSTALLED_POET}, but the package installs into ${CPACK_PACKAGING_INSTALL_PREFIX}. "
    "Build the package from a build for ${CPACK_PACKAGING_INSTALL_PREFIX}:\n"
    "  cd ${CPACK_VERSIFAX_SOURCE_DIR} && cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DVERSIFAX_TESTS=OFF "
    "-DCMAKE_INSTALL_PREFIX=${CPACK_PACKAGING_INSTALL_PREFIX} && cmake --build build-deb -j && "
    "(cd build-deb && cpack -G DEB)")
endif()
