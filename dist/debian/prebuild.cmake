# Adds Debian's own files to each package's staging folder before CPack packs it: the copyright
# and changelog in /usr/share/doc/<package>, the manual pages compressed, the programs without
# their compiler notes, and the package's lintian overrides. An ordinary install has none of them.
set(debian_files ${CPACK_TAVOLEN_DEBIAN_FILES})
set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")
file(GLOB components LIST_DIRECTORIES true RELATIVE ${CPACK_TEMPORARY_INSTALL_DIRECTORY}
     ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*)
foreach(component IN LISTS components)
  set(root ${CPACK_TEMPORARY_INSTALL_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX})
  if(NOT IS_DIRECTORY ${root})
    continue()
  endif()
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  if(NOT package)
    message(FATAL_ERROR "component ${component} has no CPACK_DEBIAN_${upper}_PACKAGE_NAME")
  endif()

  set(doc ${root}/share/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  file(COPY_FILE ${debian_files}/copyright ${doc}/copyright)
  file(READ ${debian_files}/changelog changelog)
  string(REPLACE "@VERSION@" "${version}" changelog "${changelog}")
  string(REPLACE "@MAINTAINER@" "${CPACK_DEBIAN_PACKAGE_MAINTAINER}" changelog "${changelog}")
  file(WRITE ${doc}/changelog.Debian "${changelog}")

  file(GLOB_RECURSE pages ${root}/share/man/*)
  foreach(file IN ITEMS ${doc}/changelog.Debian ${pages})
    execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "gzip ${file} failed")
    endif()
  endforeach()

  # CPack strips the programs; the compiler's version notes go as well, as in Debian's own
  # packages.
  file(GLOB programs ${root}/bin/*)
  find_program(strip_program strip)
  if(strip_program AND programs)
    execute_process(COMMAND ${strip_program} --remove-section=.comment --remove-section=.note
                            ${programs})
  endif()

  if(EXISTS ${debian_files}/${package}.lintian-overrides)
    file(MAKE_DIRECTORY ${root}/share/lintian/overrides)
    file(COPY_FILE ${debian_files}/${package}.lintian-overrides
         ${root}/share/lintian/overrides/${package})
  endif()
endforeach()
